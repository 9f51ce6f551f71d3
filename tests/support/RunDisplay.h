#pragma once
// The display description a run's events convert degrees with, set for a test and put back after it:
// the 1920 x 1080 display of experimentSettings() (520 mm wide, seen from 570 mm).

#include "model/numerics/PsychDisplay.h"

#include <memory>
#include <utility>

namespace tp::test {

class RunDisplay {
public:
    RunDisplay() : previous(std::move(thePsychDisplay))
    {
        thePsychDisplay = InitPsychDisplay(0, 1920, 1080, 520.0f / 1920.0f, 570.0f, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    }
    ~RunDisplay() { thePsychDisplay = std::move(previous); }
    RunDisplay(const RunDisplay&) = delete;
    RunDisplay& operator=(const RunDisplay&) = delete;

private:
    std::unique_ptr<PsychDisplay> previous;
};

}  // namespace tp::test
