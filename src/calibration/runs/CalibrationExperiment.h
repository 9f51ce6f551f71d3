#pragma once
// The full-screen measurement runs of the calibration manager, on the idle runner it keeps: the
// gamma run (luminance at a series of gun levels), the colour run (chromaticity and luminance of
// the primaries and white), the geometry run (one patch measured by hand), a colorimeter's
// self-calibration and the announced timing check, with their shared set-up and tear-down, the
// device start, one instrument reading and one typed reading. Readings come from the colorimeter
// named by a device-information dictionary's "DeviceName" (ColorimeterChoice), or are typed by the
// experimenter when there is none. Each run is one blocking call on the main thread that polls the
// keyboard every millisecond; the display's transfer, its ramps and the texture gamma pairs come
// back on every way out of it (CalibrationRunGuard). Alerts go through the dialog service, each
// with the one button "Abort". A calibration run attaches no calibration source. It holds the
// runner's display, waits and log, not a whole run.

#include "model/values/PropertyList.h"

#include <QString>

#include <memory>
#include <optional>

namespace tp {

class CalibrationRunGuard;
class CalibrationSource;
class ExperimentDisplay;
class ExperimentLog;
class ExperimentWaits;
class FrameClock;
class GLWindow;
class GammaRunReadings;
class InputOutput;
class LogoAnimation;
struct GammaReadingLimit;
struct RunState;

class CalibrationExperiment {
public:
    CalibrationExperiment();
    ~CalibrationExperiment();
    CalibrationExperiment(const CalibrationExperiment&) = delete;
    CalibrationExperiment& operator=(const CalibrationExperiment&) = delete;

    // The window of the run, while one is open.
    GLWindow* getGLWindow() const;
    // The calibration source of the display: none for a calibration run.
    CalibrationSource* getCalibrationController() const;
    // The clock the window's frames are paced by (a test's stepped clock); null for the display's own.
    void setWindowFrameClock(FrameClock* clock);

    // ---- Set-up and tear-down ----
    // Takes display, mode and chromatic mode from the calibration and, full screen, opens the window:
    // 0, 6 when the window cannot be opened, 10 for a Bits# chromatic mode (no window).
    int setCalibrationDisplay(const Dictionary& calibration, bool fullScreen);
    // The display set-up, then the keyboard watched for Escape (5 without one), then 3 s to settle.
    int initCalibrationSetup(const Dictionary& calibration, bool fullScreen);
    void closeCalibrationSetup(bool fullScreen);

    // ---- Device start and readings ----
    // 0 ready, 1 when the device's mode cannot be set or its name is unknown.
    int InitCalibrationDevice(const std::optional<Dictionary>& device, const float* backColor, unsigned size,
                              bool escapeToStart);
    // Measures the patch in "xyY" into values: 0, or -1 when the driver failed or is unknown.
    int CollectTriStimulusFromDevice(float* values, const Dictionary& device, const float* backColor,
                                     const float* foreColor, unsigned size, const char* text);
    // The number typed at the prompt, or -1.0 when Escape was pressed.
    float CollectNumericValueForGammaCorrection(const char* prompt, const float* backColor, const float* foreColor,
                                                unsigned size);
    QString returnedCalibrationError(const Dictionary& device);

    // ---- Runs ----
    // transfer: three (exponent, maximum) pairs, red, green, blue. Run modes: GammaRunMode. The
    // result holds "GammaBits", "GunBits", "SpecialBits" (high-precision modes) and the readings;
    // only the bit counts when the reading count is refused; none when set-up or device failed or
    // the run was aborted.
    std::optional<Dictionary> GammaCorrection(const Dictionary& calibration, const double* transfer, bool fullScreen,
                                              const std::optional<Dictionary>& device, int mode, bool escapeToStart,
                                              bool escapeToFinish, bool doGammaCorrection);
    // transfer: one (exponent, maximum) pair or null. {"x", "y", "L"} of one patch, or per patch
    // under "White", "Red", "Green", "Blue" for "All Phosphors".
    std::optional<Dictionary> ColorCalibration(const Dictionary& calibration, const double* transfer, bool fullScreen,
                                               const std::optional<Dictionary>& device);
    // One patch measured; none without a device (measured outside) or when the reading failed.
    std::optional<Dictionary> OneGunColorCalibration(const Dictionary& calibration, unsigned size,
                                                     const float* backColor, const float* gunColor,
                                                     const std::optional<Dictionary>& device, bool doWait);
    void GeometryCalibration(const Dictionary& calibration, const double* transfer, bool fullScreen);
    bool SelfCalibration(const Dictionary& device, const Dictionary& calibration, const float* backColor,
                         const char* startingMessage, const char* endingMessage, bool fullScreen);
    // Announced only: logs and answers false without opening a window.
    bool CheckLightCalibration(const Dictionary& device, const Dictionary& calibration, const float* backColor,
                               const char* startingMessage, const char* endingMessage, bool fullScreen);
    // No test pattern is drawn: logs the pattern asked for and answers false, so that nobody takes a
    // pattern for shown.
    bool showTestPattern(const QString& pattern, const Dictionary& calibration, const QString& videoMode,
                         bool fullScreen);

private:
    std::optional<Dictionary> measureGamma(CalibrationRunGuard& guard, const Dictionary& calibration,
                                           const double* transfer, const std::optional<Dictionary>& device, int mode,
                                           bool escapeToStart, bool escapeToFinish, QString& failure);
    // The steps of a gamma run: the bits of the gamma table and of the guns written into its result,
    // with the limit on readings the modes set; the patches read in turn (false when the run was
    // aborted); the screen that says the reading is done.
    GammaReadingLimit writeGammaTableBits(Dictionary& result, int mode);
    bool readGammaPatches(GammaRunReadings& readings, const std::optional<Dictionary>& device,
                          const float* backColor, unsigned size);
    void showGammaReadingsDone(const float* backColor, unsigned size, bool escapeToFinish);
    std::optional<Dictionary> measureColour(CalibrationRunGuard& guard, const Dictionary& calibration,
                                            const double* transfer, const std::optional<Dictionary>& device,
                                            QString& failure);
    // Sets (0, maximum, exponent) of one pair on all three guns.
    void applyOnePair(const double* pair);
    void applyGammaTransfer(const double* transfer, int mode);
    // The text of a frame, the default lookup-table line and the buffer flush.
    void drawText(const char* text, const float* colour, long placement);
    void finishFrame(bool identity = true);
    void waitForEscapeWithBeep(bool wait);
    bool makeCurrent();
    // The runner's parts a calibration run uses, in the order they are made.
    void restoreDisplay(bool fullScreen);

    std::unique_ptr<ExperimentLog> log;
    std::unique_ptr<RunState> state;
    std::unique_ptr<ExperimentDisplay> display;
    std::unique_ptr<LogoAnimation> logo;
    std::unique_ptr<ExperimentWaits> waits;
};

}  // namespace tp
