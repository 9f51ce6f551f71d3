#pragma once
// The display description a run's events convert degrees with, set for a test and put back after it:
// the 1920 x 1080 display of experimentSettings() (520 mm wide, seen from 570 mm).

#include "model/numerics/PsychDisplay.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tp::test {

class RunDisplay {
public:
    RunDisplay() : previous(thePsychDisplay.load())
    {
        thePsychDisplay = InitPsychDisplay(0, 1920, 1080, 520.0f / 1920.0f, 570.0f, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    }
    ~RunDisplay() { thePsychDisplay = previous; }

    // Replaces the run's display by one of the same size and distance whose pixels are as large as
    // makes one degree exactly that many pixels (the nearest float pixel size that does).
    static void setPixelsPerDegree(float pixels)
    {
        const auto install = [](float size) {
            thePsychDisplay = InitPsychDisplay(0, 1920, 1080, size, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
            return DegToPix(1.0f, thePsychDisplay.load().get());
        };
        float size = float(2.0 * 570.0 * std::tan(std::numbers::pi / 360.0) / double(pixels));
        for (int step = 0; step < 64; ++step) {
            const float got = install(size);
            if (got == pixels)
                return;
            size = std::nextafter(size, got > pixels ? std::numeric_limits<float>::max() : 0.0f);
        }
    }
    RunDisplay(const RunDisplay&) = delete;
    RunDisplay& operator=(const RunDisplay&) = delete;

private:
    CurrentPsychDisplay::Record previous;
};

}  // namespace tp::test
