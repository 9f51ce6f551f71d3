#pragma once
// The display of a run: the settings and geometry through which degrees of visual angle become
// pixels, the stimulus window (full screen on the experiment's display, or framed on the main
// display), the gamma correction of the named calibration, the display description with the
// calibration's colour matrices, the measured frame duration, the OpenGL state of the window with
// the background in both buffers and the messages to the experimenter, and the restoring of every
// display when the run ends. Everything runs on the run's thread.
//
// Ownership: the stimulus window and the window covering the main display are owned; the
// calibration source and the window's frame clock are borrowed.

#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <QPointF>
#include <QStringList>

#include <memory>
#include <optional>

class QWindow;

namespace tp {

class CalibrationSource;
class ExperimentLog;
class FrameClock;
class GLWindow;
class PacedFrameClock;
struct RunState;
class TreeNode;

// The names of the colour spaces that the colours of the node and of every node under it name (the
// "Name" of each colour under a key ending in "ColorSpace", at any depth of their properties).
QStringList colourSpacesNamedUnder(const std::shared_ptr<TreeNode>& node);

class ExperimentDisplay {
public:
    ExperimentDisplay(ExperimentLog& log, const RunState& state);
    ~ExperimentDisplay();
    ExperimentDisplay(const ExperimentDisplay&) = delete;
    ExperimentDisplay& operator=(const ExperimentDisplay&) = delete;

    // The calibration manager the geometry, gamma and colour calibrations come from; none in a
    // calibration run.
    void attachCalibrationController(CalibrationSource* controller) { calibrationController = controller; }
    CalibrationSource* getCalibrationController() const { return calibrationController; }

    GLWindow* getGLWindow() const { return window.get(); }
    // The window's frame duration in seconds; 0 without a window.
    double getFrameDuration() const;
    int getDisplayIndex() const { return DisplayIndex; }
    int getDisplayWidth() const { return DisplayWidth; }
    int getDisplayHeight() const { return DisplayHeight; }
    long getRenderingMode() const { return RenderingMode; }
    long getChromaticMode() const { return ChromaticMode; }
    // The experiment's background colour, red, green, blue, alpha from 0 to 1, into rgba[0..3].
    void getBackColor(float* rgba) const;
    // The bottom-left corner of the stimulus window in global coordinates; (0, 0) without a window.
    QPointF windowOrigin() const;

    // The display as the set-up left it: physical size (mm), viewing distance (mm), field of view
    // (degrees), Nyquist frequency (cycles per degree), frame rate (Hz) and bits per pixel.
    float getDisplayWidthMM() const { return DisplayWidthMM; }
    float getDisplayHeightMM() const { return DisplayHeightMM; }
    float getViewingDistance() const { return DisplayViewingDistance; }
    float getFOVWidthDeg() const { return FOVWidthDeg; }
    float getFOVHeightDeg() const { return FOVHeightDeg; }
    float getDisplayNyquist() const { return DisplayNyquist; }
    int getDisplayFrameRate() const { return DisplayFrameRate; }
    int getDisplayBitsPerPixel() const { return DisplayBitsPerPixel; }
    bool isCursorShown() const { return IsCursorShown; }
    // The window covering the main display during a run on another display, or none.
    QWindow* getMainScreenWindow() const { return mainScreenWindow.get(); }
    // The clock the run's window presents through in place of its own (borrowed; null: the
    // window's own): installed when the window opens, withdrawn when it closes. A display without
    // a vertical blank is paced by a fixed-rate clock this way.
    void setWindowFrameClock(FrameClock* clock) { windowFrameClock = clock; }

    // The colour spaces the experiment's stimuli name ("LMS", "xyY", ...; colourSpacesNamedUnder):
    // a colour matrix the calibration lacks is warned of only when one of them converts through it.
    // Until this is given, every missing matrix is warned of.
    void useColourSpaces(const QStringList& names) { colourSpaces = names; }

    // Reads the display settings of the experiment's properties and works out the geometry (from
    // the named calibration, else the settings): 0, or displaySettingsInvalid (RunCodes) after a
    // run error (no settings, or a field of view outside 3 to 90 degrees).
    int setDisplaySettings(const Dictionary& properties);
    // The display and mode of a run without experiment settings (a calibration run): the window
    // then opens on that display, in that mode and chromatic mode.
    void useDisplayMode(int display, int width, int height, int bitsPerPixel, int frameRate, long chromaticMode);
    // Opens the stimulus window full screen in the settings' mode, or framed on the main display
    // (a preview that captures frames in a square of the preview's size): 0, or displayModeInvalid
    // when the display mode cannot be set.
    int openWindow(bool fullScreen, bool capturesFrames);
    // The display set-up of a run: settings, window, gamma (full screen), colour matrices, the
    // display description, OpenGL state and the frame duration (measured when the application
    // asks for it). 0, or the first non-zero code of its steps (frameRateNotMeasured: the video
    // timing check failed).
    int initDisplay(const Dictionary& properties, bool fullScreen, bool capturesFrames);
    // Linearises the display with the named calibration's gamma fits, as the chromatic mode asks:
    // 0, or gammaNotSuited after a run error (no calibration suited to the mode, a gun without parameters, or
    // parameters that are not finite and positive).
    int setGammaSettings(const Dictionary& properties);
    // Closes the window, restores every display's gamma and the captured displays, and writes the
    // texture and frame statistics to the run log. Whatever holds devices of the window's list
    // lets go of them first.
    void restoreDisplay(bool fullScreen);
    // Releases the window over the main display, withdraws the window's clock and releases the
    // stimulus window, without restoring anything.
    void release();
    // Covers the main display with a frameless window of the colour; none does nothing.
    void blankMainDisplay(const std::optional<RGBAColor>& colour);

    // The OpenGL state of a new window, and the background drawn into both buffers.
    void initGL();
    void initDefaultGL();
    // The text near the top-left corner, in the background's complementary tint, then shown.
    void ShowMessage(const char* message);
    // A calibration patch (a centred square of size pixels on the back colour) with the note to
    // press Escape, shown; false without a window to draw in.
    bool showPatch(int size, const float* backColor, const float* foreColor);

private:
    void readGeometry(const Dictionary& properties);
    int checkFieldOfView();
    int openFullScreenWindow();
    int openFramedWindow(bool capturesFrames);
    // The calibration named by the settings for the run's display and mode, when one is attached.
    std::optional<Dictionary> namedCalibration(const Dictionary& properties);
    void rebuildDisplayDescription();
    // Whether a colour space of the experiment converts through the matrix or white (its name in
    // the run-log warning); true when the experiment's colour spaces are not known.
    bool colourSpacesNeed(const char* matrix) const;
    // Measures the frame duration (repeated until steady enough, at most the repetitions) and
    // gives it to the window: 0, or frameRateNotMeasured after a run error; a display without a
    // retrace is paced.
    struct FrameTiming;
    int checkVideoTiming(int repetitions);
    FrameTiming measureFrameDuration(int repetitions, double criterion);
    void logFrameTiming(const FrameTiming& timing, double criterion);
    // The run-log note when the swaps' duration is off the display's nominal rate.
    void compareWithNominalRate(const FrameTiming& timing, int rate);
    // Paces the window's frames at the nominal rate when the display has no vertical retrace to
    // wait for; the reason goes to the run log.
    void paceWithoutRetrace(const QString& reason);
    void withdrawFrameClocks();
    void writeFrameStatistics();

    ExperimentLog& log;
    const RunState& state;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<QWindow> mainScreenWindow;  // covers the main display during a run on another
    FrameClock* windowFrameClock = nullptr;
    std::unique_ptr<PacedFrameClock> pacedClock;
    CalibrationSource* calibrationController = nullptr;
    std::optional<QStringList> colourSpaces;

    int DisplayIndex = 0;
    int ResolutionIndex = 0;
    int DisplayWidth = 0;
    int DisplayHeight = 0;
    int DisplayBitsPerPixel = 0;
    int DisplayFrameRate = 0;
    long ChromaticMode = 0;
    long RenderingMode = 0;
    float DisplayWidthMM = 0.0f;
    float DisplayHeightMM = 0.0f;
    float DisplayViewingDistance = 0.0f;
    float FOVWidthDeg = 0.0f;
    float FOVHeightDeg = 0.0f;
    float DisplayNyquist = 0.0f;
    float R = 0.0f, G = 0.0f, B = 0.0f, A = 0.0f;
    bool IsCursorShown = false;

    // Frame statistics.
    double OpenGL_meanduration = 0.0, OpenGL_stdduration = 0.0, OpenGL_framerate = 0.0;
    double BeamPos_meanduration = 0.0, BeamPos_stdduration = 0.0, BeamPos_framerate = 0.0;
    int preFetchSuccess = 0, preFetchFailure = 0;
};

}  // namespace tp
