// The display of a run: the settings and geometry through which degrees of visual angle become
// pixels, the stimulus window (full screen on the experiment's display, or framed on the main
// display), the display description with the calibration's colour matrices, the measured frame
// duration, and the restoring of every display when the run ends.

// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/display/GLCaps.h"
#include "presentation/display/PresentationState.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/loop/SingleFrameLoops.h"
#include "presentation/textures/TextureMaking.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/CalibrationSource.h"

#include <QPainter>
#include <QRasterWindow>

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

constexpr int kFramedWidth = 800;
constexpr int kFramedHeight = 600;
constexpr double kInchInCentimetres = 2.54;
constexpr float kMinimumFieldOfView = 3.0f;
constexpr float kMaximumFieldOfView = 90.0f;
// The equal-energy white (x = y = 0.3333, luminance 1) as x/y, 1, (1 - x - y)/y.
constexpr double kEqualEnergyWhite[3] = {1.0, 1.0, 0.3334 / 0.3333};

double degrees(double radians) { return radians * 180.0 / M_PI; }

// The main display as the application describes it; without an application (a calibration run, a
// test) the display list answers.
int mainDisplayIndex()
{
    const int index = appServices().getMainDisplayIndex();
    if (index >= 0)
        return index;
    displays.Init();
    return int(DisplayServices(displays).getMainDisplayIndex());
}

Dictionary mainDisplayInfo()
{
    const Dictionary info = appServices().getMainDisplayInfo();
    if (!info.isEmpty())
        return info;
    displays.Init();
    return DisplayServices(displays).getMainDisplayInfo().toDictionary();
}

// A frameless window of one colour over a display.
class BlankingWindow : public QRasterWindow {
public:
    explicit BlankingWindow(const QColor& colour) : colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), colour); }

private:
    QColor colour;
};

// Which colour matrix of the calibration is missing, for the run-log warning.
struct ColourMatrix {
    const double* (CalibrationSource::*matrix)() const;
    const char* name;
};
constexpr ColourMatrix kColourMatrices[] = {
    {&CalibrationSource::returnLMStoRGB, "LMS to RGB"},
    {&CalibrationSource::returnXYZtoRGB, "XYZ to RGB"},
    {&CalibrationSource::returnRGBtoLMS, "RGB to LMS"},
    {&CalibrationSource::returnRGBtoXYZ, "RGB to XYZ"},
};

}  // namespace

std::optional<Dictionary> Experiment::namedCalibration(const Dictionary& properties)
{
    const QString name = properties.stringValue(QStringLiteral("CalibrationName"));
    if (name.isEmpty() || !calibrationController)
        return std::nullopt;
    return calibrationController->RetrieveCalibration(
        name, DisplayIndex, resolutionString(DisplayWidth, DisplayHeight, DisplayBitsPerPixel, DisplayFrameRate));
}

int Experiment::setDisplaySettings(const ExperimentNode& node)
{
    const Dictionary properties = experimentProperties(node);
    if (properties.isEmpty()) {
        LogError(
            QStringLiteral("The experiment has not been correctly set up: Select the Experiment and press Apple-I!"));
        return 1;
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
    readGeometry(properties);
    const double pixelSize = double(DisplayWidthMM) / DisplayWidth;
    DisplayNyquist = float(M_PI / (360.0 * std::atan(pixelSize / DisplayViewingDistance)));

    getComponentsfromString(properties.stringValue(QStringLiteral("DisplayBackgroundColor")), R, G, B, A);
    const QString chromaticName = properties.stringValue(QStringLiteral("DisplayChromaticMode"));
    const QString renderingName = properties.stringValue(QStringLiteral("DisplayRendering"));
    ChromaticMode = getCodeForChromaticMode(chromaticName);
    RenderingMode = renderingModeForName(renderingName);
    IsCursorShown = properties.boolValue(QStringLiteral("DisplayCursor"));

    if (!state.preview) {
        const QString displayName = properties.stringValue(QStringLiteral("DisplayName"), QStringLiteral("undefined"));
        LogMsg(QStringLiteral("Display: '%1' as Screen #%2").arg(displayName).arg(DisplayIndex));
        LogMsg(QStringLiteral("Calibration: %1")
                   .arg(properties.stringValue(QStringLiteral("CalibrationName"), QStringLiteral("(null)"))));
        LogMsg(QString::asprintf("Resolution: %d x %d pixels, Pixel Size: %.2f mm (%.2f arcmin)", DisplayWidth,
                                 DisplayHeight, double(DisplayWidthMM) / DisplayWidth,
                                 60.0 * double(FOVWidthDeg) / DisplayWidth));
        LogMsg(QString::asprintf("Field of View: %.1f x %.1f deg, Viewing distance: %d mm", double(FOVWidthDeg),
                                 double(FOVHeightDeg), int(DisplayViewingDistance)));
        LogMsg(QString::asprintf("Nyquist Frequency: %.1f cpd", double(DisplayNyquist)));
        LogMsg(QStringLiteral("Display Rendering Mode: %1").arg(renderingName));
        LogMsg(QStringLiteral("Chromatic Mode: %1").arg(chromaticName));
    }
    return checkFieldOfView();
}

void Experiment::readGeometry(const Dictionary& properties)
{
    std::optional<Dictionary> calibration;
    if (properties.contains(QStringLiteral("CalibrationName")) && calibrationController) {
        const QString resolution =
            resolutionString(DisplayWidth, DisplayHeight, DisplayBitsPerPixel, DisplayFrameRate);
        appLog(QStringLiteral("LookForCalibrationEntries: %1")
                   .arg(calibrationController->LookForCalibrationEntries(DisplayIndex, resolution).join(", ")));
        calibration = namedCalibration(properties);
        appLog(QStringLiteral("Calibration Information: %1")
                   .arg(calibration ? describe(*calibration) : QStringLiteral("(null)")));
    }
    const Dictionary geometry =
        calibration ? calibration->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary();
    if (geometry.contains(QStringLiteral("SquarePixelSize")) && geometry.contains(QStringLiteral("SquareUnitSize"))
        && geometry.contains(QStringLiteral("Unit"))) {
        double size = geometry.doubleValue(QStringLiteral("SquareUnitSize"));
        if (geometry.stringValue(QStringLiteral("Unit")) == QLatin1String("in"))
            size *= kInchInCentimetres;
        const double millimetresPerPixel = size * 10.0 / geometry.doubleValue(QStringLiteral("SquarePixelSize"));
        DisplayWidthMM = float(DisplayWidth * millimetresPerPixel);
        DisplayHeightMM = float(DisplayHeight * millimetresPerPixel);
        FOVWidthDeg = float(2.0 * degrees(std::atan(DisplayWidthMM / (2.0 * DisplayViewingDistance))));
        FOVHeightDeg = float(2.0 * degrees(std::atan(DisplayHeightMM / (2.0 * DisplayViewingDistance))));
        return;
    }
    appLog(QStringLiteral("Warning: Some calibration information is missing; the geometry calibration may not be "
                          "up-to-date!"));
    DisplayWidthMM = properties.floatValue(QStringLiteral("DisplayWidthMM"));
    DisplayHeightMM = properties.floatValue(QStringLiteral("DisplayHeightMM"));
    FOVWidthDeg = properties.floatValue(QStringLiteral("FOVWidthDeg"));
    FOVHeightDeg = properties.floatValue(QStringLiteral("FOVHeightDeg"));
}

int Experiment::checkFieldOfView()
{
    const float larger = std::max(FOVWidthDeg, FOVHeightDeg);
    const float smaller = std::min(FOVWidthDeg, FOVHeightDeg);
    // A geometry without a number in it (a calibration of zero sizes) is as invalid as a wrong one.
    const bool finite = std::isfinite(FOVWidthDeg) && std::isfinite(FOVHeightDeg);
    if (finite && larger >= kMinimumFieldOfView && smaller <= kMaximumFieldOfView)
        return 0;
    LogError(QStringLiteral(
        "The experiment display settings specify an invalid field of view (3 deg < valid FOV < 90 deg)).\n\tSOLUTION: "
        "review the Display settings, in particular the viewing distance (click on the Experiment event, press "
        "Apple-I, and select the Display tab)."));
    return 1;
}

int Experiment::openWindow(bool fullScreen)
{
    if (const int code = fullScreen ? openFullScreenWindow() : openFramedWindow())
        return code;
    if (windowFrameClock)
        setCurrentFrameClock(windowFrameClock);
    return 0;
}

int Experiment::openFullScreenWindow()
{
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
        LogError(QStringLiteral("Requested display mode not valid: check that the correct display is properly "
                                "connected or change the experiment display settings!"));
        return 6;
    }
    if (DisplayIndex != mainDisplayIndex())
        blankMainDisplay(appServices().getBlankingColor());
    window->setTitle(QString());
    return 0;
}

int Experiment::openFramedWindow()
{
    QRect frame(0, 0, kFramedWidth, kFramedHeight);
    const bool capturesFrames = openglImages() != nullptr;
    if (state.preview) {
        const QRect sheet = appServices().currentPropertiesSheet();
        if (capturesFrames) {
            frame.setSize(QSize(state.previewSize, state.previewSize));
            DisplayWidthMM *= state.previewScaling * float(sheet.width()) / float(state.previewSize);
            DisplayHeightMM *= state.previewScaling * float(sheet.height()) / float(state.previewSize);
        } else {
            frame = sheet;
            DisplayWidthMM *= state.previewScaling;
            DisplayHeightMM *= state.previewScaling;
        }
    }
    DisplayBitsPerPixel = 32;
    DisplayFrameRate = 60;
    ChromaticMode = 0;
    DisplayIndex = mainDisplayIndex();
    const Dictionary main = mainDisplayInfo();
    const int mainWidth = main.intValue(QStringLiteral("Width"));
    const int mainHeight = main.intValue(QStringLiteral("Height"));
    if (!state.preview) {
        frame.setSize(QSize(mainWidth * 100 / 128, mainHeight * 100 / 128));
        DisplayBitsPerPixel = main.intValue(QStringLiteral("BitsPerPixel"));
        const int rate = main.intValue(QStringLiteral("RefreshRate"));
        DisplayFrameRate = rate == 0 ? 60 : rate;
        appLog(QStringLiteral("Window Mode on Main Display: %1 x %2 %3 bits %4 Hz")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(DisplayBitsPerPixel)
                   .arg(DisplayFrameRate));
    }
    if (!state.preview || capturesFrames)
        frame.moveTopLeft(QPoint((mainWidth - frame.width()) / 2, (mainHeight - frame.height()) / 2));
    window = GLWindow::initWithFrameWindow(frame, DisplayIndex, RenderingMode);
    if (!window) {
        LogError(QStringLiteral("Requested display mode not valid: check that the correct display is properly "
                                "connected or change the experiment display settings!"));
        return 6;
    }
    window->setTitle(state.preview ? QStringLiteral("Previewing...") : QStringLiteral("Running..."));
    window->raise();
    return 0;
}

void Experiment::blankMainDisplay(const std::optional<RGBAColor>& colour)
{
    if (!colour)
        return;
    const int main = mainDisplayIndex();
    if (mainScreenWindow) {
        mainScreenWindow.reset();
        displays.Release(main);
    }
    if (!displays.Capture(main)) {
        appLog(QStringLiteral("The main display #%1 could not be captured for blanking").arg(main));
        return;
    }
    DisplayBounds bounds;
    if (!displays.bounds(main, bounds)) {
        displays.Release(main);
        return;
    }
    auto blanking = std::make_unique<BlankingWindow>(colour->toQColor());
    blanking->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                       | Qt::WindowStaysOnTopHint);
    blanking->setGeometry(QRect(bounds.x, bounds.y, bounds.width, bounds.height));
    blanking->show();
    blanking->raise();
    mainScreenWindow = std::move(blanking);
}

int Experiment::initDisplay(const ExperimentNode& node, bool withFullScreen)
{
    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE DISPLAY SETTINGS"));
    appLog(QStringLiteral(" "));
    CheckOpenGLHardware();
    if (const int code = setDisplaySettings(node))
        return code;
    if (const int code = openWindow(withFullScreen))
        return code;
    if (withFullScreen)
        if (const int code = setGammaSettings(node))
            return code;

    const Dictionary properties = experimentProperties(node);
    if (const std::optional<Dictionary> calibration = namedCalibration(properties))
        if (calibration->contains(QStringLiteral("ColorCalibration")))
            calibrationController->updateColorimetricMatrices(
                calibration->dictionaryValue(QStringLiteral("ColorCalibration")));
    rebuildDisplayDescription();
    if (calibrationController)
        calibrationController->syncWithDisplayResolution(false);
    initGL();
    window->setVBLSyncMechanism(0);

    const int repetitions = appServices().getCheckVideoTimingSecs();
    if (repetitions > 0 && window->getRealTimePriority() && withFullScreen) {
        if (const int code = checkVideoTiming(repetitions))
            return code;
    } else {
        const int rate = DisplayFrameRate == 0 ? 60 : DisplayFrameRate;
        window->setFrameDuration(1.0f / float(rate));
        if (!state.preview)
            LogMsg(QString::asprintf("Theoretical Frame Rate was used: %d Hz (%.2f ms/frame)", rate, 1000.0 / rate));
    }

    window->setRelativeIOTiming(appServices().getRelativeIOTiming());
    window->setPrecisionFrameDuration(appServices().getPrecisionFrameDuration());
    window->initFrameStatistics();
    window->setUsedTextureMemory(0);
    return withFullScreen ? setGammaSettings(node) : 0;
}

void Experiment::rebuildDisplayDescription()
{
    const double* matrices[4];
    for (std::size_t i = 0; i < std::size(kColourMatrices); ++i) {
        matrices[i] = calibrationController ? (calibrationController->*kColourMatrices[i].matrix)() : nullptr;
        if (matrices[i])
            continue;
        matrices[i] = idMatrix.data();
        if (!state.preview)
            LogWarning(
                QStringLiteral("No color calibration data for the %1 matrix: set to the default Identity matrix!")
                    .arg(QLatin1String(kColourMatrices[i].name)));
    }
    const double* white = calibrationController ? calibrationController->returnXYZref() : nullptr;
    if (!white) {
        white = kEqualEnergyWhite;
        if (!state.preview)
            LogWarning(QStringLiteral("No color calibration data for the Reference White: set to Equal Energy white "
                                      "point!"));
    }
    const float pixelSize = (DisplayWidthMM / float(DisplayWidth) + DisplayHeightMM / float(DisplayHeight)) / 2.0f;
    // Replaced in one step: a fit on the analysis thread never sees the display missing.
    thePsychDisplay = InitPsychDisplay(DisplayIndex, DisplayWidth, DisplayHeight, pixelSize, DisplayViewingDistance,
                                       matrices[0], matrices[1], matrices[2], matrices[3], white);
}

int Experiment::checkVideoTiming(int repetitions)
{
    ShowMessage("Checking Video Timing...");
    const int samples = DisplayFrameRate + 1;
    const double criterion = double(appServices().getPrecisionFrameDuration()) - 1.0;
    double pause = 0.0;
    int done = 0;
    int beamPosition = 1;
    double estimate = 0.0;
    double variation = 0.0;
    bool met = false;
    while (done < repetitions && !met) {
        if (done > 0)
            pause = std::max(pause + 0.00025, 0.001);
        getOpenGLRefreshInterval(samples, OpenGL_meanduration, OpenGL_stdduration, window->getVBLSyncing(),
                                 window->getRealTimePriority(), float(pause));
        OpenGL_framerate = 1.0 / OpenGL_meanduration;
        beamPosition = window->getFrameDurationBeamPosition(DisplayIndex, samples, BeamPos_meanduration,
                                                            BeamPos_stdduration);
        if (beamPosition != 0)
            BeamPos_meanduration = BeamPos_stdduration = 0.0;
        BeamPos_framerate = beamPosition == 0 ? 1.0 / BeamPos_meanduration : 0.0;
        const bool beamIsBetter = beamPosition == 0 && BeamPos_stdduration != 0.0
                                  && BeamPos_stdduration < OpenGL_stdduration;
        estimate = beamIsBetter ? BeamPos_meanduration : OpenGL_meanduration;
        variation = (beamIsBetter ? BeamPos_stdduration : OpenGL_stdduration) / estimate;
        met = variation < criterion;
        ++done;
    }
    appLog(QString::asprintf("Frame Rate Estimation (repeated %d times to reach a criterion of %2.1f%%)", done,
                             100.0 * criterion));
    appLog(QString::asprintf("OpenGL:\t%0.2f ± %0.2f ms\t|\t%0.2f Hz", 1000.0 * OpenGL_meanduration,
                             1000.0 * OpenGL_stdduration, OpenGL_framerate));
    if (beamPosition == 0)
        appLog(QString::asprintf("Beam Position:\t%0.2f ± %0.2f ms\t|\t%0.2f Hz", 1000.0 * BeamPos_meanduration,
                                 1000.0 * BeamPos_stdduration, BeamPos_framerate));
    else
        appLog(QStringLiteral("Beam Position:\tNot supported!"));
    LogMsg(QString::asprintf("Frame Duration:\t%0.2f ± %0.2f ms\t|\t%0.2f Hz", 1000.0 * estimate,
                             1000.0 * variation * estimate, 1.0 / estimate));

    const int rate = DisplayFrameRate == 0 ? 60 : DisplayFrameRate;
    if (std::fabs(OpenGL_meanduration - 1.0 / rate) > OpenGL_stdduration) {
        if (beamPosition == 0) {
            window->setVBLSyncMechanism(1);
            LogMsg(QStringLiteral("OpenGL VBL synchronization is not reliable on your setup: beam position will be "
                                  "used instead!"));
        } else {
            LogMsg(QString::asprintf("Frame rate measured using OpenGL VBL synchronization (%0.2f Hz) differs somewhat "
                                     "from the frame rate reported by the system (%0.2f Hz)!",
                                     1.0 / estimate, double(DisplayFrameRate)));
        }
    }
    // Linux has no beam position at all: saying so on every run would turn every run's result
    // into a warning, so it stays in the application log.
    if (beamPosition == 1)
        appLog(QStringLiteral("Could not use beam position to estimate the display frame rate, your setup may not "
                              "support this feature"));
    if (beamPosition == -1) {
        LogError(QStringLiteral("Attempt to read beam position on incorrect display"));
        return 7;
    }
    if (!met) {
        LogError(QStringLiteral(
            "Could not measure the display frame rate with enough accuracy: it is recommended to quit all unneeded "
            "applications\n\tthat may interfere with OpenGL timing (e.g. network or background activity).\n\tYou may "
            "also uncheck the video timing test in the Timing Preferences."));
        return 7;
    }
    window->setFrameDuration(float(estimate));
    initDefaultGL();
    return 0;
}

void Experiment::restoreDisplay(bool fullScreen)
{
    std::uint64_t maximumVRAM = 0;
    if (window && window->makeCurrent()) {
        for (const FixationMark& mark : {window->getPreFixationMark(), window->getFixationMark(),
                                         window->getSecondFixationMark(), window->getPostFixationMark()})
            if (mark.textureName) {
                const GLuint texture = mark.textureName;
                glDeleteTextures(1, &texture);
            }
        close2DOpenGL(0);
        maximumVRAM = window->getMaxUsedTextureMemory();
        if (!state.preview && !IsCursorShown)
            window->unsetCursor();
    }
    displays.RestoreColorSettings();

    if (windowFrameClock && currentFrameClock() == windowFrameClock)
        setCurrentFrameClock(nullptr);
    if (mainScreenWindow) {
        displays.Release(mainDisplayIndex());
        mainScreenWindow.reset();
    }
    if (fullScreen && window) {
        window->hide();
        window->closeFullScreen();
    }
    forgetWindowDevices();
    window.reset();

    preLoadTextureReport(0, &preFetchSuccess, &preFetchFailure);
    const int total = preFetchSuccess + preFetchFailure;
    if (!state.preview && total > 0)
        LogMsg(QString::asprintf("Prefetch diagnostics: %.1f percent success (%d/%d)", 100.0 * preFetchSuccess / total,
                                 preFetchSuccess, total));
    LogMsg(QStringLiteral("Maximum VRAM used: %1 MB").arg(maximumVRAM >> 20));
    if (fullScreen)
        writeFrameStatistics();
}

void Experiment::writeFrameStatistics()
{
    int frames = 0, late = 0;
    float minimum = 0.0f, maximum = 0.0f, mean = 0.0f, deviation = 0.0f;
    skippedFramesReport(&frames, &late, &minimum, &maximum, &mean, &deviation);
    // A run that presented nothing has no missed frames (rather than a share of none).
    LogMsg(QString::asprintf("Missed frames: %.2f %% (%d/%d)", frames > 0 ? 100.0 * late / frames : 0.0, late, frames));
    if (deviation == 0.0f)
        LogMsg(QString::asprintf("Frame duration: %0.2f ms", 1000.0 * mean));
    else
        LogMsg(QString::asprintf("Frames duration: %0.2f < %0.2f %s %0.2f < %0.2f ms", 1000.0 * minimum, 1000.0 * mean,
                                 "±", 1000.0 * deviation, 1000.0 * maximum));
}

QPointF Experiment::windowOrigin() const
{
    if (!window)
        return QPointF();
    const QRect frame = window->geometry();
    float x = 0.0f, y = 0.0f;
    x11input::toGlobalCoordinates(frame.x(), frame.y() + frame.height(), x, y);
    return QPointF(x, y);
}

}  // namespace tp
