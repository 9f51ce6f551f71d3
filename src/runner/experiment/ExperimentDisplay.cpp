// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/experiment/ExperimentDisplay.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/numerics/ViewingGeometry.h"
#include "model/services/AppServices.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/display/GLCaps.h"
#include "presentation/gl/GLXServices.h"
#include "presentation/gl/PresentationState.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/input/X11Input.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/loop/SingleFrameLoops.h"
#include "presentation/textures/HighPrecisionDrawing.h"
#include "presentation/textures/TextureMaking.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/CalibrationSource.h"
#include "runner/session/ExperimentLog.h"
#include "runner/experiment/GammaCalibration.h"
#include "runner/session/RunCodes.h"
#include "runner/session/RunState.h"

#include <QPainter>
#include <QRasterWindow>

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

constexpr int kFramedWidth = 800;
constexpr int kFramedHeight = 600;
// Limits in degrees for checkFieldOfView(), which holds the larger angle to the minimum and the
// smaller angle to the maximum.
constexpr float kMinimumFieldOfView = 3.0f;
// Swaps returned this many times faster than the nominal refresh are held by no retrace.
constexpr double kUnpacedRateFactor = 1.5;
constexpr float kMaximumFieldOfView = 90.0f;
// The equal-energy white (x = y = 0.3333, luminance 1) as x/y, 1, (1 - x - y)/y.
constexpr double kEqualEnergyWhite[3] = {1.0, 1.0, 0.3334 / 0.3333};
// In the order of the guns in a GammaReading, so that the same index serves both.
constexpr const char* kGunNames[3] = {"Red", "Green", "Blue"};

// The main display as the application describes it; without an application (a calibration run, a
// test) the display list answers.
int mainDisplayIndex()
{
    // A negative index means that the application has no answer, and the display list is then
    // initialised and asked.
    const int index = appServices().getMainDisplayIndex();
    if (index >= 0)
        return index;
    displayList().Init();
    return int(DisplayServices(displayList()).getMainDisplayIndex());
}

// Falls back in the same way as mainDisplayIndex(), with an empty dictionary as the sign that the
// application knows nothing.
Dictionary mainDisplayInfo()
{
    const Dictionary info = appServices().getMainDisplayInfo();
    if (!info.isEmpty())
        return info;
    displayList().Init();
    return DisplayServices(displayList()).getMainDisplayInfo().toDictionary();
}

// A frameless window of one colour over a display.
class BlankingWindow : public QRasterWindow {
public:
    explicit BlankingWindow(const QColor& colour) : colour(colour) {}

protected:
    // Paints the whole window on each expose, so the colour returns after anything has covered it.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), colour); }

private:
    QColor colour;
};

// Which colour matrix of the calibration is missing, for the run-log warning.
struct ColourMatrix {
    // A pointer to the getter, so that rebuildDisplayDescription() can fetch the matrices in one
    // loop. The getter returns null when the calibration has no such matrix.
    const double* (CalibrationSource::*matrix)() const;
    // Must match the text in kSpaceNeeds exactly, since colourSpacesNeed() compares the strings.
    const char* name;
};
// The order matters: rebuildDisplayDescription() fills matrices[0] to matrices[3] from these rows
// and passes them to InitPsychDisplay() by position. A row added here needs a larger array there.
constexpr ColourMatrix kColourMatrices[] = {
    {&CalibrationSource::returnLMStoRGB, "LMS to RGB"},
    {&CalibrationSource::returnXYZtoRGB, "XYZ to RGB"},
    {&CalibrationSource::returnRGBtoLMS, "RGB to LMS"},
    {&CalibrationSource::returnRGBtoXYZ, "RGB to XYZ"},
};
constexpr const char* kReferenceWhite = "Reference White";

// The colour spaces that convert through each matrix and the reference white: cone contrasts
// through the LMS matrices, the CIE spaces through the XYZ ones, the uniform spaces also through
// the white. RGB, achromatic and HSB colours need none.
struct SpaceNeed {
    const char* space;
    // Unused places are null and are skipped by colourSpacesNeed().
    const char* needs[3];
};
// A space without a row counts as needing no calibration data, so a new space that converts
// through a matrix needs a row to get its warning.
constexpr SpaceNeed kSpaceNeeds[] = {
    {"LMS", {"LMS to RGB", "RGB to LMS", nullptr}},
    {"XYZ", {"XYZ to RGB", "RGB to XYZ", nullptr}},
    {"xyY", {"XYZ to RGB", "RGB to XYZ", nullptr}},
    {"Yu'v'", {"XYZ to RGB", "RGB to XYZ", nullptr}},
    {"L*a*b*", {"XYZ to RGB", "RGB to XYZ", kReferenceWhite}},
    {"L*u*v*", {"XYZ to RGB", "RGB to XYZ", kReferenceWhite}},
};

// Searches nested properties to any depth. A name is taken from a dictionary stored under a key
// that ends in "ColorSpace", and is added once however often it occurs.
void collectColourSpaces(const Value& value, const QString& key, QStringList& names)
{
    if (value.isDictionary()) {
        const Dictionary dictionary = value.toDictionary();
        if (key.endsWith(QLatin1String("ColorSpace"))) {
            const QString name = dictionary.stringValue(QStringLiteral("Name"));
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        for (const QString& inner : dictionary.keys())
            collectColourSpaces(dictionary.value(inner), inner, names);
    } else if (value.isArray()) {
        // Array items have no key of their own, so a dictionary directly in an array gives no name
        // itself, but the dictionaries inside it still can.
        for (const Value& item : value.toArray())
            collectColourSpaces(item, QString(), names);
    }
}

// Visits a node before its children. A null node ends the branch, while a node without simple data
// adds nothing itself but still has its children searched.
void collectColourSpacesUnder(const std::shared_ptr<TreeNode>& node, QStringList& names)
{
    if (const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr)
        collectColourSpaces(Value(data->properties()), QString(), names);
    if (node)
        for (const std::shared_ptr<TreeNode>& child : node->children())
            collectColourSpacesUnder(child, names);
}

}  // namespace

// The names come in the order of their first occurrence, without duplicates; a null node gives an
// empty list.
QStringList colourSpacesNamedUnder(const std::shared_ptr<TreeNode>& node)
{
    QStringList names;
    collectColourSpacesUnder(node, names);
    return names;
}

ExperimentDisplay::ExperimentDisplay(ExperimentLog& log, const RunState& state) : log(log), state(state) {}

// Defaulted here, where the types of the windows and the paced clock are complete, which deleting
// them needs.
ExperimentDisplay::~ExperimentDisplay() = default;

// In seconds, and 0 while no window is open, so a caller that divides by it has to check first.
double ExperimentDisplay::getFrameDuration() const
{
    return window ? double(window->getFrameDuration()) : 0.0;
}

// The caller provides room for four floats.
void ExperimentDisplay::getBackColor(float* rgba) const
{
    rgba[0] = R;
    rgba[1] = G;
    rgba[2] = B;
    rgba[3] = A;
}

// The look-up key is built from the current display index and mode, so these must be set before
// the call. openFramedWindow() and useDisplayMode() change them, after which the same properties
// can lead to another calibration or to none.
std::optional<Dictionary> ExperimentDisplay::namedCalibration(const Dictionary& properties)
{
    const QString name = properties.stringValue(QStringLiteral("CalibrationName"));
    if (name.isEmpty() || !calibrationController)
        return std::nullopt;
    return calibrationController->RetrieveCalibration(
        name, DisplayIndex, resolutionString(DisplayWidth, DisplayHeight, DisplayBitsPerPixel, DisplayFrameRate));
}

// Reads the settings into the members that the window, the geometry and the calibration look-ups
// use later. The field of view is checked last, so the run log already holds the refused figures
// when the settings are invalid.
int ExperimentDisplay::setDisplaySettings(const Dictionary& properties)
{
    if (properties.isEmpty()) {
        log.LogError(
            QStringLiteral("The experiment has not been correctly set up: Select the Experiment and press Ctrl+I!"));
        return runcode::displaySettingsInvalid;
    }
    appLog(QStringLiteral("%1 Properties = %2")
               .arg(properties.stringValue(QStringLiteral("SettingsName")), describe(properties)));
    DisplayIndex = properties.intValue(QStringLiteral("DisplayIndex"));
    ResolutionIndex = properties.intValue(QStringLiteral("ResolutionIndex"));
    DisplayWidth = properties.intValue(QStringLiteral("DisplayWidth"));
    DisplayHeight = properties.intValue(QStringLiteral("DisplayHeight"));
    DisplayBitsPerPixel = properties.intValue(QStringLiteral("DisplayBitsPerPixel"));
    DisplayFrameRate = properties.intValue(QStringLiteral("DisplayFrameRate"));
    DisplayViewingDistance = properties.floatValue(QStringLiteral("DisplayViewingDistance"));
    // Has to follow the mode and viewing distance above: the calibration is looked up by the mode,
    // and a measured size is worked out from both.
    readGeometry(properties);
    // One pixel covers atan(size / distance) radians, and the highest frequency shown takes two
    // pixels per cycle, so in cycles per degree it is pi / (360 * atan). Pixels of 0.25 mm at 573
    // mm cover about 0.025 degrees, which gives about 20 cycles per degree.
    const double pixelSize = double(DisplayWidthMM) / DisplayWidth;
    DisplayNyquist = float(M_PI / (360.0 * std::atan(pixelSize / DisplayViewingDistance)));

    // The four colour members are filled by reference; they are the background that
    // initDefaultGL() clears to.
    getComponentsfromString(properties.stringValue(QStringLiteral("DisplayBackgroundColor")), R, G, B, A);
    const QString chromaticName = properties.stringValue(QStringLiteral("DisplayChromaticMode"));
    const QString renderingName = properties.stringValue(QStringLiteral("DisplayRendering"));
    ChromaticMode = getCodeForChromaticMode(chromaticName);
    RenderingMode = renderingModeForName(renderingName);
    IsCursorShown = properties.boolValue(QStringLiteral("DisplayCursor"));

    // A preview writes none of these lines to the run log.
    if (!state.preview) {
        // The display the experiment expects when it names one, else the one the run uses.
        const QString displayName = properties.contains(QStringLiteral("DisplayName"))
                                        ? properties.stringValue(QStringLiteral("DisplayName"))
                                        : displayList().nameForReaders(DisplayIndex);
        log.LogMsg(QStringLiteral("Display: '%1' as Screen #%2").arg(displayName).arg(DisplayIndex));
        log.LogMsg(QStringLiteral("Calibration: %1")
                       .arg(properties.stringValue(QStringLiteral("CalibrationName"), QStringLiteral("none"))));
        // The pixel angle is averaged over the width: 32 degrees on 1920 pixels is 60 * 32 / 1920
        // = 1 arcmin.
        log.LogMsg(QString::asprintf("Resolution: %d x %d pixels, Pixel Size: %.2f mm (%.2f arcmin)", DisplayWidth,
                                     DisplayHeight, double(DisplayWidthMM) / DisplayWidth,
                                     60.0 * double(FOVWidthDeg) / DisplayWidth));
        log.LogMsg(QString::asprintf("Field of View: %.1f x %.1f deg, Viewing distance: %d mm", double(FOVWidthDeg),
                                     double(FOVHeightDeg), int(DisplayViewingDistance)));
        log.LogMsg(QString::asprintf("Nyquist Frequency: %.1f cpd", double(DisplayNyquist)));
        log.LogMsg(QStringLiteral("Display Rendering Mode: %1").arg(renderingName));
        log.LogMsg(QStringLiteral("Chromatic Mode: %1").arg(chromaticName));
    }
    return checkFieldOfView();
}

// Sets the mode without an experiment's properties. The sizes in millimetres, the field of view,
// the viewing distance and the rendering mode keep their previous values.
void ExperimentDisplay::useDisplayMode(int display, int width, int height, int bitsPerPixel, int frameRate,
                                       long chromaticMode)
{
    DisplayIndex = display;
    DisplayWidth = width;
    DisplayHeight = height;
    DisplayBitsPerPixel = bitsPerPixel;
    DisplayFrameRate = frameRate;
    ChromaticMode = chromaticMode;
}

// Takes the screen size either from the calibration's square or from the stored properties. The
// square is used when it is complete and was really measured, or when one of the four stored
// figures is not positive; otherwise the stored figures hold.
void ExperimentDisplay::readGeometry(const Dictionary& properties)
{
    std::optional<Dictionary> calibration;
    if (properties.contains(QStringLiteral("CalibrationName")) && calibrationController) {
        const QString resolution =
            resolutionString(DisplayWidth, DisplayHeight, DisplayBitsPerPixel, DisplayFrameRate);
        appLog(QStringLiteral("LookForCalibrationEntries: %1")
                   .arg(calibrationController->LookForCalibrationEntries(DisplayIndex, resolution).join(", ")));
        calibration = namedCalibration(properties);
        // A calibration made on another computer or at another resolution is not found here.
        appLog(calibration ? QStringLiteral("Calibration Information: %1").arg(describe(*calibration))
                           : QStringLiteral("Calibration Information: no calibration '%1' for display #%2 at %3")
                                 .arg(properties.stringValue(QStringLiteral("CalibrationName")))
                                 .arg(DisplayIndex)
                                 .arg(resolution));
    }
    // Without a calibration this is an empty dictionary, which fails the test for a complete
    // square and so leads to the stored size.
    const Dictionary geometry =
        calibration ? calibration->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary();
    // The screen's size as the experiment stores it is the one its settings, the preferences and its
    // report show; only a measured square overrides it (and the completed settings then hold it too).
    const bool storedSize = properties.floatValue(QStringLiteral("DisplayWidthMM")) > 0.0f
                            && properties.floatValue(QStringLiteral("DisplayHeightMM")) > 0.0f
                            && properties.floatValue(QStringLiteral("FOVWidthDeg")) > 0.0f
                            && properties.floatValue(QStringLiteral("FOVHeightDeg")) > 0.0f;
    const bool square = geometry.contains(QStringLiteral("SquarePixelSize"))
                        && geometry.contains(QStringLiteral("SquareUnitSize")) && geometry.contains(QStringLiteral("Unit"));
    // With a stored width of 400 mm, a measured square replaces it while an unmeasured one does
    // not. If the stored width is 0, even an unmeasured square is used.
    if (square && (isMeasuredGeometry(geometry) || !storedSize)) {
        // A square of no size gives no size at all, which the field-of-view check refuses.
        const DisplayGeometry measured = displayGeometry(0.0f, 0.0f, DisplayWidth, DisplayHeight,
                                                         DisplayViewingDistance, geometry);
        DisplayWidthMM = measured.widthMM;
        DisplayHeightMM = measured.heightMM;
        // An angle that cannot be worked out becomes 0 here instead of staying unset.
        FOVWidthDeg = measured.widthDegrees().value_or(0.0f);
        FOVHeightDeg = measured.heightDegrees().value_or(0.0f);
        return;
    }
    // Logged only when a key of the square is missing. A complete but unmeasured square that gives
    // way to the stored size passes without this message.
    if (!square)
        appLog(QStringLiteral("Warning: Some calibration information is missing; the geometry calibration may not be "
                              "up-to-date!"));
    DisplayWidthMM = properties.floatValue(QStringLiteral("DisplayWidthMM"));
    DisplayHeightMM = properties.floatValue(QStringLiteral("DisplayHeightMM"));
    FOVWidthDeg = properties.floatValue(QStringLiteral("FOVWidthDeg"));
    FOVHeightDeg = properties.floatValue(QStringLiteral("FOVHeightDeg"));
}

// A field of 40 x 30 degrees passes, and one of 2 x 1.5 degrees is refused because its larger side
// is under 3.
int ExperimentDisplay::checkFieldOfView()
{
    const float larger = std::max(FOVWidthDeg, FOVHeightDeg);
    const float smaller = std::min(FOVWidthDeg, FOVHeightDeg);
    // A geometry without a number in it (a calibration of zero sizes) is as invalid as a wrong one.
    const bool finite = std::isfinite(FOVWidthDeg) && std::isfinite(FOVHeightDeg);
    if (finite && larger >= kMinimumFieldOfView && smaller <= kMaximumFieldOfView)
        return 0;
    log.LogError(QStringLiteral(
        "The experiment display settings specify an invalid field of view (3 deg < valid FOV < 90 deg).\n\tSOLUTION: "
        "review the Display settings, in particular the viewing distance (click on the Experiment event, press "
        "Ctrl+I, and select the Display tab)."));
    return runcode::displaySettingsInvalid;
}

// On success the run's own frame clock, when it has one, is made the current clock; without one
// the current clock is left as it was. On failure the clock is not touched.
int ExperimentDisplay::openWindow(bool fullScreen, bool capturesFrames)
{
    if (const int code = fullScreen ? openFullScreenWindow() : openFramedWindow(capturesFrames))
        return code;
    if (windowFrameClock)
        setCurrentFrameClock(windowFrameClock);
    return 0;
}

int ExperimentDisplay::openFullScreenWindow()
{
    // The old window goes before the new one is made. Without this the assignment below would
    // destroy it only afterwards, with two full-screen windows alive at once.
    window.reset();
    appLog(QStringLiteral("Fullscreen Mode on Display #%1: %2 x %3 %4 bits %5 Hz in %6 mode")
               .arg(DisplayIndex)
               .arg(DisplayWidth)
               .arg(DisplayHeight)
               .arg(DisplayBitsPerPixel)
               .arg(DisplayFrameRate)
               .arg(getChromaticModeForCode(int(ChromaticMode))));
    window = GLWindow::initWithFullScreenAtResolution(QSizeF(DisplayWidth, DisplayHeight), DisplayFrameRate,
                                                      DisplayIndex, DisplayBitsPerPixel, ChromaticMode, RenderingMode);
    if (!window) {
        log.LogError(
            QStringLiteral("Requested display mode not valid: check that the correct display is properly "
                           "connected or change the experiment display settings!"));
        return runcode::displayModeInvalid;
    }
    // The main display is covered only when the stimuli appear on another one; otherwise the
    // blanking window would lie over the stimulus window.
    if (DisplayIndex != mainDisplayIndex())
        blankMainDisplay(appServices().getBlankingColor());
    window->setTitle(QString());
    return 0;
}

// Replaces the experiment's display index, depth, rate and chromatic mode with values that suit a
// window on the main display. In a preview it also scales the size in millimetres in place, so
// setDisplaySettings() must run before each call or the scaling adds up.
int ExperimentDisplay::openFramedWindow(bool capturesFrames)
{
    QRect frame(0, 0, kFramedWidth, kFramedHeight);
    if (state.preview) {
        const QRect sheet = appServices().currentPropertiesSheet();
        if (capturesFrames) {
            frame.setSize(QSize(state.previewSize, state.previewSize));
            // Captured frames are rendered at previewSize, not at the size of the sheet, and the
            // ratio makes up for that. A 400 mm width with scaling 0.5, a sheet 600 wide and a
            // preview size of 300 becomes 400 * 0.5 * 600 / 300 = 400 mm.
            DisplayWidthMM *= state.previewScaling * float(sheet.width()) / float(state.previewSize);
            DisplayHeightMM *= state.previewScaling * float(sheet.height()) / float(state.previewSize);
        } else {
            frame = sheet;
            DisplayWidthMM *= state.previewScaling;
            DisplayHeightMM *= state.previewScaling;
        }
    }
    // These values hold for previews; a run in a window replaces the depth and rate below but
    // keeps chromatic mode 0.
    DisplayBitsPerPixel = 32;
    DisplayFrameRate = 60;
    ChromaticMode = 0;
    DisplayIndex = mainDisplayIndex();
    const Dictionary main = mainDisplayInfo();
    const int mainWidth = main.intValue(QStringLiteral("Width"));
    const int mainHeight = main.intValue(QStringLiteral("Height"));
    if (!state.preview) {
        // Multiplied before dividing because this is integer arithmetic: a 1920 x 1080 display
        // gives a window of 1500 x 843.
        frame.setSize(QSize(mainWidth * 100 / 128, mainHeight * 100 / 128));
        DisplayBitsPerPixel = main.intValue(QStringLiteral("BitsPerPixel"));
        const int rate = main.intValue(QStringLiteral("RefreshRate"));
        // A rate of 0 means that the display reports none, and 60 Hz is assumed so that the frame
        // duration can be computed.
        DisplayFrameRate = rate == 0 ? 60 : rate;
        appLog(QStringLiteral("Window Mode on Main Display: %1 x %2 %3 bits %4 Hz")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(DisplayBitsPerPixel)
                   .arg(DisplayFrameRate));
    }
    // Centred on the main display, so 1500 x 843 on 1920 x 1080 starts at (210, 118). A preview
    // that is not captured stays where the properties sheet is.
    if (!state.preview || capturesFrames)
        frame.moveTopLeft(QPoint((mainWidth - frame.width()) / 2, (mainHeight - frame.height()) / 2));
    window = GLWindow::initWithFrameWindow(frame, DisplayIndex, RenderingMode);
    if (!window) {
        log.LogError(
            QStringLiteral("Requested display mode not valid: check that the correct display is properly "
                           "connected or change the experiment display settings!"));
        return runcode::displayModeInvalid;
    }
    window->setTitle(state.preview ? QStringLiteral("Previewing...") : QStringLiteral("Running..."));
    window->raise();
    return 0;
}

// Captures the main display and covers it with one colour. No colour means no blanking, and a
// failure here is not passed on, so the run continues with the main display uncovered.
void ExperimentDisplay::blankMainDisplay(const std::optional<RGBAColor>& colour)
{
    if (!colour)
        return;
    const int main = mainDisplayIndex();
    // An earlier blanking window still holds a capture, which is given back before the display is
    // captured again, so that captures and releases stay paired.
    if (mainScreenWindow) {
        mainScreenWindow.reset();
        displayList().Release(main);
    }
    if (!displayList().Capture(main)) {
        appLog(QStringLiteral("The main display #%1 could not be captured for blanking").arg(main));
        return;
    }
    DisplayBounds bounds;
    // The capture is given back on this path because no blanking window will exist to tell
    // restoreDisplay() to do it.
    if (!displayList().bounds(main, bounds)) {
        displayList().Release(main);
        return;
    }
    auto blanking = std::make_unique<BlankingWindow>(colour->toQColor());
    // Bypassing the window manager keeps it from decorating, moving or restacking the window, so
    // the cover matches the display's bounds.
    blanking->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                       | Qt::WindowStaysOnTopHint);
    blanking->setGeometry(QRect(bounds.x, bounds.y, bounds.width, bounds.height));
    blanking->show();
    blanking->raise();
    // Set last: a window stored here is the sign by which restoreDisplay() knows that the main
    // display must be released.
    mainScreenWindow = std::move(blanking);
}

// Brings the display from settings to a window ready for the first frame, and returns the first
// run code that is not 0. A failure after openWindow() leaves the window open, so restoreDisplay()
// or release() still has to be called.
int ExperimentDisplay::initDisplay(const Dictionary& properties, bool withFullScreen, bool capturesFrames)
{
    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE DISPLAY SETTINGS"));
    appLog(QStringLiteral(" "));
    // The figures of the last run go before anything here can fail.
    clearSkippedFramesReport();
    CheckOpenGLHardware();
    if (const int code = setDisplaySettings(properties))
        return code;
    if (const int code = openWindow(withFullScreen, capturesFrames))
        return code;
    // Done before the timing check, so an unsuited calibration ends the set-up without waiting for
    // the measurement. Framed windows share the desktop's display table and are left uncorrected.
    if (withFullScreen)
        if (const int code = setGammaSettings(properties))
            return code;

    // The controller must hold the new matrices before rebuildDisplayDescription() reads them;
    // otherwise the description would be built from the previous ones.
    if (const std::optional<Dictionary> calibration = namedCalibration(properties))
        if (calibration->contains(QStringLiteral("ColorCalibration")))
            calibrationController->updateColorimetricMatrices(
                calibration->dictionaryValue(QStringLiteral("ColorCalibration")));
    // Follows openWindow() because a preview changes the size in millimetres there, and the pixel
    // size is computed from it.
    rebuildDisplayDescription();
    if (calibrationController)
        calibrationController->syncWithDisplayResolution(false);
    // Must come before the timing decision: initGL() creates pacedClock when the swaps cannot be
    // synchronised, and that clock makes the check pointless.
    initGL();
    // Starts from buffer-swap synchronisation; compareWithNominalRate() switches to 1 when the
    // beam position proves the better source.
    window->setVBLSyncMechanism(0);

    // Zero or a negative number turns the check off.
    const int repetitions = appServices().getCheckVideoTimingSecs();
    const bool checksTiming = repetitions > 0 && window->getRealTimePriority() && withFullScreen;
    if (checksTiming && pacedClock) {
        log.LogMsg(QStringLiteral("The video timing check was skipped: this display has no vertical retrace to "
                                  "measure."));
    } else if (checksTiming) {
        if (const int code = checkVideoTiming(repetitions))
            return code;
    }
    // Without a measurement, or with nothing to measure, the display's nominal rate holds.
    if (!checksTiming || pacedClock) {
        const int rate = DisplayFrameRate == 0 ? 60 : DisplayFrameRate;
        window->setFrameDuration(1.0f / float(rate));
        if (!state.preview)
            log.LogMsg(
                QString::asprintf("Theoretical Frame Rate was used: %d Hz (%.2f ms/frame)", rate, 1000.0 / rate));
    }

    window->setRelativeIOTiming(appServices().getRelativeIOTiming());
    window->setPrecisionFrameDuration(appServices().getPrecisionFrameDuration());
    window->initFrameStatistics();
    window->setUsedTextureMemory(0);
    // The correction is loaded once more as the last step of a full-screen set-up, and its code
    // becomes the result.
    return withFullScreen ? setGammaSettings(properties) : 0;
}

// Finds the calibration's readings for the chromatic mode, refuses those that are missing,
// unsuited or invalid, and loads the correction into the window. Readings that fail leave the
// window's transfer untouched.
int ExperimentDisplay::setGammaSettings(const Dictionary& properties)
{
    appLog(QStringLiteral("setGammaSettings"));
    const std::optional<Dictionary> calibration = namedCalibration(properties);
    std::optional<Dictionary> gammaCalibration;
    std::optional<Dictionary> readingSets;
    // Each level is checked to be a dictionary, and a part that is absent stays unset, which the
    // log text then shows as "(null)".
    if (calibration && calibration->value(QStringLiteral("GammaCalibration")).isDictionary()) {
        gammaCalibration = calibration->dictionaryValue(QStringLiteral("GammaCalibration"));
        if (gammaCalibration->value(QStringLiteral("ReadingSets")).isDictionary())
            readingSets = gammaCalibration->dictionaryValue(QStringLiteral("ReadingSets"));
    }
    if (gammaCalibration && gammaCalibration->contains(QStringLiteral("ChromaticMode"))) {
        const QString calibrationMode = gammaCalibration->stringValue(QStringLiteral("ChromaticMode"));
        // Names are compared through their codes, and a mismatch only warns. Whether the readings
        // can serve the mode is decided by readGammaReadingSets() below.
        if (getCodeForChromaticMode(calibrationMode) != ChromaticMode)
            log.LogWarning(QStringLiteral("Warning: Mismatch between calibration targeted chromatic mode (%1) and "
                                          "experiment chromatic mode (%2)")
                               .arg(calibrationMode, getChromaticModeForCode(int(ChromaticMode))));
    }

    const GammaReading reading = readGammaReadingSets(readingSets, ChromaticMode);
    const auto text = [](const std::optional<Dictionary>& part) {
        return part ? describe(*part) : QStringLiteral("(null)");
    };
    const QString details =
        QStringLiteral("calName = %1 calinfo = %2 gammacal = %3 ReadingSets = %4")
            .arg(properties.stringValue(QStringLiteral("CalibrationName"), QStringLiteral("(null)")), text(calibration),
                 text(gammaCalibration), text(readingSets));
    if (reading.status == GammaReadingStatus::NotMatching) {
        appLog(QStringLiteral("Error in Gamma Calibration information 2: ") + details);
        log.LogError(
            QStringLiteral("Gamma calibration information does not match the necessary requirements of the "
                           "Chromatic Mode!"));
        return runcode::gammaNotSuited;
    }
    if (reading.status == GammaReadingStatus::Missing) {
        appLog(QStringLiteral("Error in Gamma Calibration information 1: ") + details);
        log.LogError(QStringLiteral("Some Gamma calibration information is missing!"));
        return runcode::gammaNotSuited;
    }
    appLog(QStringLiteral("Gamma Function: Gamma, Gain"));
    // Logged before the validity test, so that the refused figures can be found in the application
    // log.
    for (int gun = 0; gun < 3; ++gun)
        appLog(QString::asprintf("\t%s:\t%f %f", kGunNames[gun], reading.guns[gun].gamma, reading.guns[gun].gain));
    // An infinite or negative exponent would load a display table that shows nothing right.
    if (reading.status == GammaReadingStatus::NotValid) {
        const GunResponse& gun = reading.guns[reading.invalidGun];
        log.LogError(
            QStringLiteral("The gamma calibration of the %1 gun is not valid (gamma %2, gain %3): both must be "
                           "finite and positive!")
                .arg(QLatin1String(kGunNames[reading.invalidGun]))
                .arg(gun.gamma)
                .arg(gun.gain));
        return runcode::gammaNotSuited;
    }
    // Without a window the calibration has still been validated, and 0 says that it is usable.
    if (!window)
        return 0;

    // Here the correction goes to the window as two values per gun. Otherwise it is a formula of
    // three numbers per gun that sets the display's transfer.
    if (reading.correction == GammaCorrection::ProcessorValues) {
        std::array<std::array<double, 2>, 3> pairs;
        for (int gun = 0; gun < 3; ++gun)
            pairs[gun] = processorCorrection(reading.guns[gun]);
        window->setDisplayTransfer(pairs[0].data(), pairs[1].data(), pairs[2].data(), 1);
        return 0;
    }
    std::array<std::array<float, 3>, 3> formulas;
    for (int gun = 0; gun < 3; ++gun)
        formulas[gun] = displayTransferFormula(reading.guns[gun]);
    // Despite its name, this call takes the formulas of all three guns, in the order red, green,
    // blue.
    window->setTransferByFormulaForRed(formulas[0].data(), formulas[1].data(), formulas[2].data());
    for (int gun = 0; gun < 3; ++gun)
        appLog(QString::asprintf("Corrected %s Gamma: %f, %f, %f", kGunNames[gun], double(formulas[gun][0]),
                                 double(formulas[gun][1]), double(formulas[gun][2])));
    return 0;
}

// Decides whether a missing matrix is worth a warning. If the experiment names only "xyY", a
// missing "XYZ to RGB" is reported while a missing "LMS to RGB" is passed over.
bool ExperimentDisplay::colourSpacesNeed(const char* matrix) const
{
    // When the spaces in use are not known, everything counts as needed, so a warning is given too
    // often rather than left out.
    if (!colourSpaces)
        return true;
    for (const SpaceNeed& row : kSpaceNeeds)
        if (colourSpaces->contains(QLatin1String(row.space)))
            for (const char* need : row.needs)
                if (need && qstrcmp(need, matrix) == 0)
                    return true;
    return false;
}

// Gathers the conversion matrices, the white point and the pixel size into the description used
// for colour and size conversions. Missing data is replaced by a default, so the description is
// always built; a warning appears only outside previews and for data that the colour spaces need.
void ExperimentDisplay::rebuildDisplayDescription()
{
    // Borrowed pointers into the controller or the identity matrix; nothing here is freed.
    const double* matrices[4];
    for (std::size_t i = 0; i < std::size(kColourMatrices); ++i) {
        matrices[i] = calibrationController ? (calibrationController->*kColourMatrices[i].matrix)() : nullptr;
        if (matrices[i])
            continue;
        // The substitute is set whether or not a warning follows, since InitPsychDisplay() is
        // given all four matrices.
        matrices[i] = idMatrix.data();
        if (!state.preview && colourSpacesNeed(kColourMatrices[i].name))
            log.LogWarning(
                QStringLiteral("No color calibration data for the %1 matrix: set to the default Identity matrix!")
                    .arg(QLatin1String(kColourMatrices[i].name)));
    }
    const double* white = calibrationController ? calibrationController->returnXYZref() : nullptr;
    if (!white) {
        white = kEqualEnergyWhite;
        if (!state.preview && colourSpacesNeed(kReferenceWhite))
            log.LogWarning(
                QStringLiteral("No color calibration data for the Reference White: set to Equal Energy white "
                               "point!"));
    }
    // The mean of the horizontal and vertical pixel size in millimetres: 0.25 across and 0.27 down
    // give 0.26.
    const float pixelSize = (DisplayWidthMM / float(DisplayWidth) + DisplayHeightMM / float(DisplayHeight)) / 2.0f;
    // Replaced in one step: a fit on the analysis thread never sees the display missing.
    thePsychDisplay = InitPsychDisplay(DisplayIndex, DisplayWidth, DisplayHeight, pixelSize, DisplayViewingDistance,
                                       matrices[0], matrices[1], matrices[2], matrices[3], white);
}

// The frame duration as measured: through buffer swaps, or the beam position where it is steadier.
struct ExperimentDisplay::FrameTiming {
    double estimate = 0.0;   // seconds
    double variation = 0.0;  // the standard deviation relative to the estimate
    int beamPosition = 1;    // 0 measured, 1 not supported, -1 asked of the wrong display
    // Rounds measured so far; measureFrameDuration() stops when they reach its limit.
    int repetitions = 0;
    bool met = false;        // the variation is under the criterion
};

// Measures the refresh and gives the window its real frame duration. When the swaps turn out to be
// unpaced it changes to a paced clock and returns 0, leaving the duration to initDisplay().
int ExperimentDisplay::checkVideoTiming(int repetitions)
{
    ShowMessage("Checking Video Timing...");
    // The preference is a factor just above 1, and its excess is the relative variation allowed:
    // 1.05 permits 5 percent. A factor of 1 or less could never be met.
    const double criterion = double(appServices().getPrecisionFrameDuration()) - 1.0;
    const FrameTiming timing = measureFrameDuration(repetitions, criterion);
    logFrameTiming(timing, criterion);

    const int rate = DisplayFrameRate == 0 ? 60 : DisplayFrameRate;
    // Swaps that come back far faster than the display's refresh wait for no retrace at all (a
    // virtual or remote display): there is nothing to measure, and the run is paced instead. A run
    // given a clock of its own is paced by it already and measured as it is.
    if (!windowFrameClock && OpenGL_framerate > kUnpacedRateFactor * rate) {
        appLog(QString::asprintf("Swaps returned at %0.1f Hz on a display of %d Hz", OpenGL_framerate, rate));
        paceWithoutRetrace(QStringLiteral("buffer swaps are not held by a vertical retrace"));
        return 0;
    }
    compareWithNominalRate(timing, rate);
    // Linux has no beam position at all: saying so on every run would turn every run's result
    // into a warning, so it stays in the application log.
    if (timing.beamPosition == 1)
        appLog(QStringLiteral("Could not use beam position to estimate the display frame rate, your setup may not "
                              "support this feature"));
    // Tested before the criterion, so a reading from the wrong display ends the set-up even when
    // the swap timing was steady enough.
    if (timing.beamPosition == -1) {
        log.LogError(QStringLiteral("Attempt to read beam position on incorrect display"));
        return runcode::frameRateNotMeasured;
    }
    if (!timing.met) {
        log.LogError(QStringLiteral(
            "Could not measure the display frame rate with enough accuracy: it is recommended to quit all unneeded "
            "applications\n\tthat may interfere with OpenGL timing (e.g. network or background activity).\n\tYou may "
            "also uncheck the video timing test in the Timing Preferences."));
        return runcode::frameRateNotMeasured;
    }
    // From here on the measured value, not the nominal one, is the frame duration that trials are
    // given.
    window->setFrameDuration(float(timing.estimate));
    // Clears the timing message from the screen by drawing the plain background again.
    initDefaultGL();
    return 0;
}

// Repeats the measurement until its variation is under the criterion or the rounds run out, and
// returns the last round, not the best or an average. The OpenGL and beam position members keep
// the figures of that round for the log and the comparison with the nominal rate.
ExperimentDisplay::FrameTiming ExperimentDisplay::measureFrameDuration(int repetitions, double criterion)
{
    // One more sample than the frames in a second, so a round at 60 Hz takes 61 samples and lasts
    // about a second.
    const int samples = DisplayFrameRate + 1;
    double pause = 0.0;
    FrameTiming timing;
    while (timing.repetitions < repetitions && !timing.met) {
        // The first round runs without a pause, the second with 0.001 and later ones with 0.00025
        // more each time: 0.00125, 0.0015 and so on.
        if (timing.repetitions > 0)
            pause = std::max(pause + 0.00025, 0.001);
        getOpenGLRefreshInterval(samples, OpenGL_meanduration, OpenGL_stdduration, window->getVBLSyncing(),
                                 window->getRealTimePriority(), float(pause));
        OpenGL_framerate = 1.0 / OpenGL_meanduration;
        timing.beamPosition = window->getFrameDurationBeamPosition(DisplayIndex, samples, BeamPos_meanduration,
                                                                   BeamPos_stdduration);
        // Clears the figures so that those of an earlier round are not taken for a measurement.
        if (timing.beamPosition != 0)
            BeamPos_meanduration = BeamPos_stdduration = 0.0;
        BeamPos_framerate = timing.beamPosition == 0 ? 1.0 / BeamPos_meanduration : 0.0;
        // A deviation of exactly 0 is treated as no usable reading; otherwise it would always beat
        // the buffer swaps.
        const bool beamIsBetter = timing.beamPosition == 0 && BeamPos_stdduration != 0.0
                                  && BeamPos_stdduration < OpenGL_stdduration;
        timing.estimate = beamIsBetter ? BeamPos_meanduration : OpenGL_meanduration;
        // Relative to the estimate, so one criterion fits all refresh rates: 0.5 ms on 16.67 ms is
        // 0.03, which meets a criterion of 0.05.
        timing.variation = (beamIsBetter ? BeamPos_stdduration : OpenGL_stdduration) / timing.estimate;
        timing.met = timing.variation < criterion;
        ++timing.repetitions;
    }
    return timing;
}

// Writes both methods to the application log but only the chosen estimate to the run log. The
// durations are kept in seconds and multiplied by 1000 for display.
void ExperimentDisplay::logFrameTiming(const FrameTiming& timing, double criterion)
{
    appLog(QString::asprintf("Frame Rate Estimation (repeated %d times to reach a criterion of %2.1f%%)",
                             timing.repetitions, 100.0 * criterion));
    appLog(QString::asprintf("OpenGL:\t%0.2f ± %0.2f ms\t|\t%0.2f Hz", 1000.0 * OpenGL_meanduration,
                             1000.0 * OpenGL_stdduration, OpenGL_framerate));
    if (timing.beamPosition == 0)
        appLog(QString::asprintf("Beam Position:\t%0.2f ± %0.2f ms\t|\t%0.2f Hz", 1000.0 * BeamPos_meanduration,
                                 1000.0 * BeamPos_stdduration, BeamPos_framerate));
    else
        appLog(QStringLiteral("Beam Position:\tNot supported!"));
    // The variation is relative, so multiplying it by the estimate gives back the standard
    // deviation.
    log.LogMsg(QString::asprintf("Frame Duration:\t%0.2f ± %0.2f ms\t|\t%0.2f Hz", 1000.0 * timing.estimate,
                                 1000.0 * timing.variation * timing.estimate, 1.0 / timing.estimate));
}

void ExperimentDisplay::compareWithNominalRate(const FrameTiming& timing, int rate)
{
    if (std::fabs(OpenGL_meanduration - 1.0 / rate) <= OpenGL_stdduration)
        return;
    // With a beam position available the window is told to synchronise by it; without one the
    // difference is only reported.
    if (timing.beamPosition == 0) {
        window->setVBLSyncMechanism(1);
        log.LogMsg(QStringLiteral("OpenGL VBL synchronization is not reliable on your setup: beam position will be "
                                  "used instead!"));
    } else {
        log.LogMsg(QString::asprintf("Frame rate measured using OpenGL VBL synchronization (%0.2f Hz) differs "
                                     "somewhat from the frame rate reported by the system (%0.2f Hz)!",
                                     1.0 / timing.estimate, double(DisplayFrameRate)));
    }
}

// Undoes the set-up in the order its parts depend on each other: GL objects while the context is
// current, then the clocks, then the windows. It also works when no window was opened, and then
// reports 0 MB of video memory.
void ExperimentDisplay::restoreDisplay(bool fullScreen)
{
    std::uint64_t maximumVRAM = 0;
    if (window && window->makeCurrent()) {
        for (const FixationMark& mark : {window->getPreFixationMark(), window->getFixationMark(),
                                         window->getSecondFixationMark(), window->getPostFixationMark()})
            if (mark.textureName) {
                // Texture names can be deleted only while the context that owns them is current,
                // hence before the window is closed. A name that two marks share does no harm, as
                // OpenGL ignores names that no longer exist.
                const GLuint texture = mark.textureName;
                glDeleteTextures(1, &texture);
            }
        close2DOpenGL(0);
        // Read while the window still exists, since the report is written after it is gone.
        maximumVRAM = window->getMaxUsedTextureMemory();
        if (!state.preview && !IsCursorShown)
            window->unsetCursor();
    }
    displayList().RestoreColorSettings();

    // Must precede window.reset(): the paced clock was made with the window's context and a
    // pointer to the window.
    withdrawFrameClocks();
    if (mainScreenWindow) {
        displayList().Release(mainDisplayIndex());
        mainScreenWindow.reset();
    }
    if (fullScreen && window) {
        window->hide();
        window->closeFullScreen();
    }
    window.reset();

    preLoadTextureReport(0, &preFetchSuccess, &preFetchFailure);
    // The total is 0 when nothing was prefetched, and the test below then avoids a division by
    // zero.
    const int total = preFetchSuccess + preFetchFailure;
    if (!state.preview && total > 0)
        log.LogMsg(QString::asprintf("Prefetch diagnostics: %.1f percent success (%d/%d)",
                                     100.0 * preFetchSuccess / total, preFetchSuccess, total));
    // Shifting right by 20 bits divides by 1048576, so 52428800 is reported as 50 MB.
    log.LogMsg(QStringLiteral("Maximum VRAM used: %1 MB").arg(maximumVRAM >> 20));
    if (fullScreen)
        writeFrameStatistics();
}

// Drops the windows and clocks without reports and without the texture and colour clean-up of
// restoreDisplay(). The clocks go before the window they refer to.
void ExperimentDisplay::release()
{
    mainScreenWindow.reset();
    withdrawFrameClocks();
    window.reset();
}

// Must run before the next initDisplay(), which clears the figures. With 3 late frames out of 600
// it reports 0.50 % missed.
void ExperimentDisplay::writeFrameStatistics()
{
    int frames = 0, late = 0;
    float minimum = 0.0f, maximum = 0.0f, mean = 0.0f, deviation = 0.0f;
    skippedFramesReport(&frames, &late, &minimum, &maximum, &mean, &deviation);
    // A run that showed no frame has no frame figures to give.
    if (frames == 0)
        return;
    log.LogMsg(QString::asprintf("Missed frames: %.2f %% (%d/%d)", 100.0 * late / frames, late, frames));
    // Without any spread the minimum, mean and maximum are the same, so a single duration is
    // printed.
    if (deviation == 0.0f)
        log.LogMsg(QString::asprintf("Frame duration: %0.2f ms", 1000.0 * mean));
    else
        log.LogMsg(QString::asprintf("Frames duration: %0.2f < %0.2f %s %0.2f < %0.2f ms", 1000.0 * minimum,
                                     1000.0 * mean, "±", 1000.0 * deviation, 1000.0 * maximum));
}

// Makes a clock at the nominal rate the current one, for displays whose swaps are not held back. A
// clock supplied for the run takes precedence, and without a window there is nothing to pace.
void ExperimentDisplay::paceWithoutRetrace(const QString& reason)
{
    if (!window || windowFrameClock)
        return;
    const int rate = DisplayFrameRate == 0 ? 60 : DisplayFrameRate;
    pacedClock = std::make_unique<PacedFrameClock>(window->OpenGLContext(), window.get(), double(rate));
    setCurrentFrameClock(pacedClock.get());
    if (!state.preview)
        log.LogMsg(QStringLiteral("No vertical retrace on this display (%1): frames are paced at the theoretical "
                                  "frame rate of %2 Hz.")
                       .arg(reason)
                       .arg(rate));
}

// Removes the current clock only when it is one of this display's, so a clock installed by other
// code stays in place. The paced clock is destroyed after it has been withdrawn; the other order
// would leave the current clock pointing at a deleted object.
void ExperimentDisplay::withdrawFrameClocks()
{
    if ((windowFrameClock && currentFrameClock() == windowFrameClock)
        || (pacedClock && currentFrameClock() == pacedClock.get()))
        setCurrentFrameClock(nullptr);
    pacedClock.reset();
}

// Prepares the window's context for drawing. Does nothing when there is no window or its context
// cannot be made current, so no paced clock is set up in that case either.
void ExperimentDisplay::initGL()
{
    if (!window || !window->makeCurrent())
        return;
    // The window's size is in logical units while the viewport takes pixels: 800 x 600 at a ratio
    // of 2 needs 1600 x 1200.
    const qreal ratio = window->devicePixelRatio();
    glViewport(0, 0, GLsizei(window->width() * ratio), GLsizei(window->height() * ratio));
    glShadeModel(GL_FLAT);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    preLoadTextureReport(0, nullptr, nullptr);
    preFetchSuccess = 0;
    preFetchFailure = 0;
    // A run paced by a clock of its own (a display without a vertical blank) has no retrace to
    // synchronise the window's swaps with.
    if (!windowFrameClock && !setSwapInterval(window->getVBLSyncing() ? 1 : 0))
        paceWithoutRetrace(QStringLiteral("the display offers no synchronization with its vertical retrace"));
    initDefaultGL();
    // restoreDisplay() tests the same condition to bring the cursor back, so the two must be
    // changed together.
    if (!state.preview && !IsCursorShown)
        window->setCursor(Qt::BlankCursor);
    init2DOpenGL(0);
}

// Shows the plain background in R, G, B and A. Also used after the timing check to remove its
// message.
void ExperimentDisplay::initDefaultGL()
{
    if (!window || !window->makeCurrent())
        return;
    // Two passes with a swap after each, so that both buffers of a double-buffered window hold the
    // background. The last pass draws with identity 0.
    for (const signed char identity : {1, 0}) {
        glClearColor(R, G, B, A);
        glClear(GL_COLOR_BUFFER_BIT);
        bitspp_drawDefaultFFL(identity);
        window->swapBuffers();
    }
}

// The text stays on screen until something else is drawn and swapped. Without a usable window the
// call does nothing.
void ExperimentDisplay::ShowMessage(const char* message)
{
    if (!window || !window->makeCurrent())
        return;
    // Each component falls from 1 to 0.5 as the background rises from 0 to 1, so the text is white
    // on black and mid grey on white.
    const float colour[4] = {1.0f - 0.5f * R, 1.0f - 0.5f * G, 1.0f - 0.5f * B, 1.0f};
    DrawInfoText(message, colour, InfoTextPlacement::TopLeft);
    bitspp_drawDefaultFFL(1);
    window->swapBuffers();
}

// Returns false when no patch could be shown, so that a caller does not wait for a reading from an
// empty screen. The arrays are passed on to DrawSquare() and must hold valid colours.
bool ExperimentDisplay::showPatch(int size, const float* backColor, const float* foreColor)
{
    if (!window || !window->makeCurrent())
        return false;
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawSquare(size, backColor, foreColor);
    DrawInfoText("Press the ESC key when the measurement is done.", white, InfoTextPlacement::TopLeft);
    bitspp_drawDefaultFFL(1);
    window->swapBuffers();
    return true;
}

QPointF ExperimentDisplay::windowOrigin() const
{
    // Without a window the result is (0, 0), which cannot be told apart from a real origin there.
    if (!window)
        return QPointF();
    const QRect frame = window->geometry();
    float x = 0.0f, y = 0.0f;
    // Qt measures y downwards, so adding the height gives the bottom edge: a window at (100, 50)
    // of 800 x 600 passes in its lower left corner, (100, 650).
    x11input::toGlobalCoordinates(frame.x(), frame.y() + frame.height(), x, y);
    return QPointF(x, y);
}

}  // namespace tp
