#pragma once
// The display description a run's events convert degrees with, set for a test and put back after it:
// the 1920 x 1080 display of experimentSettings() (520 mm wide, seen from 570 mm).

#include "model/numerics/PsychDisplay.h"

namespace tp::test {

class RunDisplay {
public:
    RunDisplay() : previous(thePsychDisplay.load())
    {
        thePsychDisplay = InitPsychDisplay(0, 1920, 1080, 520.0f / 1920.0f, 570.0f, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    }
    ~RunDisplay() { thePsychDisplay = previous; }
    RunDisplay(const RunDisplay&) = delete;
    RunDisplay& operator=(const RunDisplay&) = delete;

private:
    CurrentPsychDisplay::Record previous;
};

}  // namespace tp::test
