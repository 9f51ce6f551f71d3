#pragma once
// What gives the display back after a calibration run, on every path out of it: made before the
// run's set-up, it keeps the texture gamma pairs of the high-precision encodings and, once asked,
// the display's transfer formula. When it goes it puts the formula back (when it was kept and not
// put back already), then the texture gamma pairs, and tears the run down (closeCalibrationSetup,
// which restores every ramp this process changed and closes the window).

#include "presentation/textures/BitsEncoding.h"

namespace tp {

class CalibrationExperiment;

class CalibrationRunGuard {
public:
    CalibrationRunGuard(CalibrationExperiment& run, bool fullScreen);
    ~CalibrationRunGuard();
    CalibrationRunGuard(const CalibrationRunGuard&) = delete;
    CalibrationRunGuard& operator=(const CalibrationRunGuard&) = delete;

    bool isFullScreen() const { return fullScreen; }
    // Keeps the window's transfer formula and logs it under the heading, one line per gun.
    void backUpTransfer(const char* heading);
    // Logs the formula in force under the heading.
    void logTransfer(const char* heading);
    // Puts the kept formula back now.
    void restoreTransfer();

private:
    CalibrationExperiment& run;
    bool fullScreen;
    BitsGamma textureGamma;
    bool transferKept = false;
    float kept[3][3] = {};  // (minimum, maximum, exponent) per gun
};

}  // namespace tp
