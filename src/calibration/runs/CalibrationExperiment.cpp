// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "calibration/runs/CalibrationExperiment.h"

#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/GammaRecord.h"
#include "calibration/runs/CalibrationRunGuard_p.h"
#include "calibration/runs/GammaRunReadings.h"
#include "calibration/runs/TypedReading_p.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/timing/TerminationRequest.h"
#include "model/values/ValueStrings.h"
#include "presentation/clock/HostClock.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/textures/HighPrecisionDrawing.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/experiment/ExperimentWaits.h"
#include "runner/experiment/LogoAnimation.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

namespace tp {
namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kSettleSeconds = 3.0f;
constexpr double kPoll = 0.001;
constexpr unsigned kSelfCalibrationSquare = 100;
// Escape belongs to the set so that pressing it also ends the wait for a key and lets the abort
// test run.
constexpr long kTypedKeys = KeyGroup::Digits | KeyGroup::Keypad | KeyGroup::Period | KeyGroup::Special
                            | KeyGroup::Escape;
constexpr char kKeypadEnter = '\r';

constexpr const char* kCalibrationFailed = "Calibration failed";
constexpr const char* kDisplayNotValid =
    "The requested display mode is not valid: check that the correct display is connected!";
constexpr const char* kEyeOnePro = "Eye-One Pro";
constexpr const char* kDeviceName = "DeviceName";
constexpr const char* kDeviceOptions = "DeviceOptions";

// The chromatic modes whose window a calibration cannot open.
constexpr long kBitsSharpModes[] = {10, 11};

// The devices whose error text ends without a period.
constexpr const char* kEyeOneNames[] = {"Eye-One Display", "Eye-One Pro", "Eye-One Display 2"};
// For these devices returnedCalibrationError adds the closing period itself.
constexpr const char* kPeriodNames[] = {"Spyder 2", "Spyder 3", "Spyder 4", "ColorCal 2"};
// The devices that calibrate themselves with the sensor covered.
constexpr const char* kSelfCalibratingNames[] = {"Spyder 4", "ColorCal 2"};

struct OnePatch {
    const char* guns;
    float colour[4];
};
// The names are matched exactly against the calibration's guns entry in measureColour; the colour
// is the patch shown for that single reading.
constexpr OnePatch kOnePatchRuns[] = {
    {"White Point", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"Red Phosphor", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"Green Phosphor", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"Blue Phosphor", {0.0f, 0.0f, 1.0f, 1.0f}},
};
struct PhosphorPatch {
    const char* key;
    float colour[4];
};
// The keys become the entries of the result, and the array order is the order in which the patches
// are shown. The last one is where the run stops for the operator.
constexpr PhosphorPatch kAllPhosphors[] = {
    {"White", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"Red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"Green", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"Blue", {0.0f, 0.0f, 1.0f, 1.0f}},
};

template <typename List, typename Item> bool listed(const List& list, const Item& item)
{
    for (const auto& entry : list)
        if (item == entry)
            return true;
    return false;
}

void alertFailure(const char* title, const QString& message)
{
    // An empty message means there is nothing to report, so callers can pass their failure text on
    // without testing it.
    if (!message.isEmpty())
        dialogService().runAlert(QString::fromLatin1(title), message, {QStringLiteral("Abort")});
}

// Serves the gamma part and the colour part alike, as both keep their background and square size
// under the same keys. backColor must have room for four floats.
void readPatch(const Dictionary& part, float backColor[4], unsigned& size)
{
    getRGBAGLfloatfromString(part.stringValue(gamma::kBackgroundColor), backColor);
    size = unsigned(part.intValue(gamma::kSquarePixelSize));
}

// Why a gamma run cannot take so many readings; empty when it can.
QString gammaReadingCountFault(int count, int limit)
{
    // A negative count reads as a very large one.
    if (count < 0 || count > limit)
        return QString::asprintf("The number of readings is too high (no more than %d allowed)", limit);
    // The levels are spaced 1 / (count - 1) apart and normalised between a minimum and a maximum.
    if (count < 2)
        return QStringLiteral("The number of readings is too low (at least 2 needed)");
    return {};
}

}  // namespace

// ---- Set-up and tear-down ----

CalibrationExperiment::CalibrationExperiment()
    : log(std::make_unique<ExperimentLog>()),
      state(std::make_unique<RunState>()),
      display(std::make_unique<ExperimentDisplay>(*log, *state)),
      logo(std::make_unique<LogoAnimation>(*display)),
      waits(std::make_unique<ExperimentWaits>(*log, *state, *display, *logo))
{
}

CalibrationExperiment::~CalibrationExperiment()
{
    // Released by hand while every member still exists, because waits was built on references to
    // the log, state, display and logo.
    waits->release();
}

GLWindow* CalibrationExperiment::getGLWindow() const
{
    return display->getGLWindow();
}

CalibrationSource* CalibrationExperiment::getCalibrationController() const
{
    return display->getCalibrationController();
}

void CalibrationExperiment::setWindowFrameClock(FrameClock* clock)
{
    display->setWindowFrameClock(clock);
}

void CalibrationExperiment::restoreDisplay(bool fullScreen)
{
    // The input devices tied to the window are dropped first, so that waits does not hold on to
    // them once the display is restored.
    waits->forgetWindowDevices();
    display->restoreDisplay(fullScreen);
}

// Returns 0 when the window is open and OpenGL is set up, 10 for a chromatic mode that is refused,
// and otherwise the status of openWindow. In a window the calibration's resolution and mode are
// not read at all.
int CalibrationExperiment::setCalibrationDisplay(const Dictionary& calibration, bool fullScreen)
{
    if (fullScreen) {
        appLog(QStringLiteral("setCalibrationDisplay with calinfo = %1").arg(describe(calibration)));
        int width = 0, height = 0, bits = 0, rate = 0;
        getResolutionDetails(calibration.stringValue(calibration::kResolution), &width, &height, &bits, &rate);
        const Dictionary gammaPart = calibration.dictionaryValue(calibration::kGamma);
        // The application's default mode is used only when the key is absent; a key that is
        // present but empty is looked up as it stands.
        const QString modeName = gammaPart.contains(gamma::kChromaticMode)
                                     ? gammaPart.stringValue(gamma::kChromaticMode)
                                     : appServices().getDefaultChromaticMode();
        const long chromaticMode = getCodeForChromaticMode(modeName);
        display->useDisplayMode(calibration.intValue(calibration::kDisplayIndex), width, height, bits, rate,
                                chromaticMode);
        if (listed(kBitsSharpModes, chromaticMode)) {
            appLog(QStringLiteral("Failed to switch Bits# to '%1' chromatic mode!").arg(modeName));
            return 10;
        }
    }
    const int status = display->openWindow(fullScreen, true);
    // The OpenGL set-up needs the window's context, so it is left out when the window did not
    // open.
    if (status == 0)
        display->initGL();
    return status;
}

// Any result but 0 means that the run must not go on. The order matters: the Escape keyboards are
// attached once the window exists, and the settling time comes last so that the first patch is
// shown on a steady display.
int CalibrationExperiment::initCalibrationSetup(const Dictionary& calibration, bool fullScreen)
{
    if (const int status = setCalibrationDisplay(calibration, fullScreen))
        return status;
    // The window is already open at this point, so it is taken down here before the failure is
    // returned.
    if (waits->attachEscapeKeyboards() != 0) {
        restoreDisplay(fullScreen);
        return 5;
    }
    // Seeds random() from the clock in whole seconds, so runs started in different seconds get
    // different sequences.
    srandom(unsigned(std::time(nullptr)));
    waits->WaitDuration(kSettleSeconds);
    return 0;
}

void CalibrationExperiment::closeCalibrationSetup(bool fullScreen)
{
    // The OpenGL state is put back before restoreDisplay, while there is still a window to apply
    // it to.
    display->initDefaultGL();
    restoreDisplay(fullScreen);
}

// ---- Drawing ----

bool CalibrationExperiment::makeCurrent()
{
    GLWindow* window = display->getGLWindow();
    // False when there is no window or its context cannot be made current. Callers then leave out
    // the drawing but carry on with their waits and measurements.
    return window && window->makeCurrent();
}

void CalibrationExperiment::drawText(const char* text, const float* colour, long placement)
{
    DrawInfoText(text, colour, placement);
}

void CalibrationExperiment::finishFrame(bool identity)
{
    // The control line has to be in the back buffer before the swap, so it is drawn last, over the
    // finished picture. Nothing drawn since makeCurrent is visible until the swap that follows.
    bitspp_drawDefaultFFL(identity ? 1 : 0);
    if (GLWindow* window = display->getGLWindow())
        window->swapBuffers();
}

void CalibrationExperiment::waitForEscapeWithBeep(bool wait)
{
    // The bell rings even when no wait follows, so the operator still hears that a step is
    // complete.
    x11input::ringBell();
    if (wait)
        waits->WaitEscape();
}

// ---- Device start and readings ----

int CalibrationExperiment::InitCalibrationDevice(const std::optional<Dictionary>& device, const float* backColor,
                                                 unsigned size, bool escapeToStart)
{
    appLog(QStringLiteral("InitCalibrationDevice: %1").arg(device ? describe(*device) : QStringLiteral("(null)")));
    const QString name = device ? device->stringValue(kDeviceName) : QString();
    // The Pro goes through two prompts: one before its self-calibration and one to place it on the
    // patch. Without a device the name is empty and the general prompt is used.
    const bool pro = name == QLatin1String(kEyeOnePro);
    if (makeCurrent()) {
        // For the Pro the square takes the background's colour and so cannot be seen, as there is
        // no patch to aim at yet. Other devices get a white square to be centred on.
        DrawSquare(int(size), backColor, pro ? backColor : kWhite);
        drawText(pro ? "Prepare your i1 Pro for self-calibration and press the ESC key to self-calibrate."
                     : "Center the device head onto the patch and press the ESC key to start the reading.",
                 kWhite, InfoTextPlacement::TopLeft);
        finishFrame();
    }
    waitForEscapeWithBeep(escapeToStart);
    // With no device the operator reads an instrument by hand: the prompt stays on the screen and
    // there is no driver to start.
    if (!device)
        return 0;
    Colorimeter* driver = colorimeterNamed(name);
    // The driver is set up only after the wait, when the operator has put the head in place. An
    // unknown name and a refused mode both give 1, which the runs turn into an error text.
    if (!driver || driver->setMode(device->dictionaryValue(kDeviceOptions)) != 0)
        return 1;
    if (pro) {
        if (makeCurrent()) {
            DrawSquare(int(size), backColor, kWhite);
            drawText("Center now the i1 Pro onto the patch on the display and press the ESC key to start the reading.",
                     kWhite, InfoTextPlacement::TopLeft);
            finishFrame();
        }
        // This wait does not depend on escapeToStart: the head has to be moved from its
        // self-calibration position to the patch before anything can be read.
        waitForEscapeWithBeep(true);
    }
    if (makeCurrent()) {
        // Clears the prompt and hides the square in the background, so the first reading starts
        // from a plain screen.
        DrawSquare(int(size), backColor, backColor);
        finishFrame(false);
    }
    return 0;
}

int CalibrationExperiment::CollectTriStimulusFromDevice(float* values, const Dictionary& device,
                                                        const float* backColor, const float* foreColor, unsigned size,
                                                        const char* text)
{
    if (makeCurrent()) {
        DrawSquare(int(size), backColor, foreColor);
        if (text)
            drawText(text, kWhite, InfoTextPlacement::TopLeft);
        finishFrame();
    }
    // The patch is swapped in before the measurement starts. In xyY, values[0] and values[1] are
    // the chromaticity and values[2] the luminance; every driver failure is reduced to -1.
    return measureWithColorimeter(device.stringValue(kDeviceName), QStringLiteral("xyY"), values) == 0 ? 0 : -1;
}

float CalibrationExperiment::CollectNumericValueForGammaCorrection(const char* prompt, const float* backColor,
                                                                    const float* foreColor, unsigned size)
{
    // Without a keyboard there is no way to type a reading, so it counts as aborted, with the same
    // -1 that an abort returns.
    InputOutput* keys = waits->GetKeyboardHID();
    if (!keys)
        return -1.0f;
    TypedReading typed;
    char line[2 * TypedReading::kCapacity];
    bool ended = false;
    // Each round shows the text typed so far, waits for a key, acts on that one key and waits
    // until it is released.
    while (!ended) {
        if (makeCurrent()) {
            DrawSquare(int(size), backColor, foreColor);
            // snprintf cuts the text to the buffer, so a long prompt can shorten what is shown but
            // cannot overrun the line; the typed value itself is unaffected.
            std::snprintf(line, sizeof line, "%s%s", prompt, typed.text());
            drawText(line, kWhite, InfoTextPlacement::BottomCentre);
            finishFrame();
        }
        // Sleeping a millisecond between polls keeps the loop from using a whole processor while
        // the operator reads the instrument.
        while (!keys->statusKeyboard(kTypedKeys) && !isTerminationRequested())
            hostClock().sleep(kPoll);
        // Tested before the key is interpreted, so an abort discards the digits typed so far.
        if (isTerminationRequested() || keys->IsExperimentAborting())
            return -1.0f;
        if (keys->IsReturnPressed()) {
            ended = true;
        } else if (keys->IsDeletePressed()) {
            typed.deleteLast();
        } else if (const char c = keys->GetDigitChar(); c == kKeypadEnter) {
            // The keypad's Enter arrives as a character from GetDigitChar, not through
            // IsReturnPressed, and ends the entry in the same way.
            ended = true;
        } else if (c) {
            typed.append(c);
        }
        // Without waiting for the release, a key held for a tenth of a second would be taken again
        // on every round and enter its digit many times.
        while (keys->statusKeyboard(kTypedKeys) && !isTerminationRequested())
            hostClock().sleep(kPoll);
    }
    return typed.value();
}

QString CalibrationExperiment::returnedCalibrationError(const Dictionary& device)
{
    const QString name = device.stringValue(kDeviceName);
    if (listed(kEyeOneNames, name))
        return QStringLiteral("%1 returned the following error: %2").arg(name, colorimeterErrorText(name));
    if (listed(kPeriodNames, name))
        return QStringLiteral("%1 returned the following error: %2.").arg(name, colorimeterErrorText(name));
    // Reached for any name in neither list, including the empty name of a device that has none.
    return QStringLiteral("Cannot tell what the error is because the device '%1' is not recognized.").arg(name);
}

// ---- Gamma run ----

void CalibrationExperiment::applyOnePair(const double* pair)
{
    GLWindow* window = display->getGLWindow();
    if (!window || !pair)
        return;
    // The window takes the pair in reverse order behind a leading zero: {2.2, 1.0} becomes {0,
    // 1.0, 2.2}. The same triple goes to all three guns.
    const float gun[3] = {0.0f, float(pair[1]), float(pair[0])};
    window->setTransferByFormulaForRed(gun, gun, gun);
}

void CalibrationExperiment::applyGammaTransfer(const double* transfer, int mode)
{
    GLWindow* window = display->getGLWindow();
    if (!window || !transfer)
        return;
    // The display's mode is looked at first, so in a high-precision mode the run's own mode has no
    // influence here.
    if (isHighPrecisionMode(display->getChromaticMode())) {
        window->setDisplayTransfer(transfer, transfer, transfer, 1);
        return;
    }
    // These modes read six numbers from transfer, two for each gun, where the plain case reads
    // two. The caller must pass an array that fits the mode.
    if (mode == GammaRunMode::MonoBitStealing108 || mode == GammaRunMode::MonoBitStealing96) {
        static constexpr const char* kLines[3] = {"Gamma measurement with R Correction: %f %f %f",
                                                  "Gamma measurement with G Correction: %f %f %f",
                                                  "Gamma measurement with B Correction: %f %f %f"};
        float guns[3][3];
        for (int gun = 0; gun < 3; ++gun) {
            // Gun k takes entries 2k and 2k + 1, swapped as in applyOnePair: blue, gun 2, gets {0,
            // transfer[5], transfer[4]}.
            guns[gun][0] = 0.0f;
            guns[gun][1] = float(transfer[2 * gun + 1]);
            guns[gun][2] = float(transfer[2 * gun]);
            appLogf(kLines[gun], 0.0, double(guns[gun][1]), double(guns[gun][2]));
        }
        window->setTransferByFormulaForRed(guns[0], guns[1], guns[2]);
        return;
    }
    appLogf("Gamma measurement with RGB Correction: %f %f %f", 0.0, transfer[1], transfer[0]);
    applyOnePair(transfer);
}

std::optional<Dictionary> CalibrationExperiment::GammaCorrection(const Dictionary& calibration,
                                                                 const double* transfer, bool fullScreen,
                                                                 const std::optional<Dictionary>& device, int mode,
                                                                 bool escapeToStart, bool escapeToFinish,
                                                                 bool doGammaCorrection)
{
    (void)doGammaCorrection;
    QString failure;
    std::optional<Dictionary> result;
    {
        // The block ends the guard before the alert below, so whatever its destructor puts back is
        // done before the dialog comes up. The failure text lives outside the block to survive it.
        CalibrationRunGuard guard(*this, fullScreen);
        result = measureGamma(guard, calibration, transfer, device, mode, escapeToStart, escapeToFinish, failure);
    }
    alertFailure(kCalibrationFailed, failure);
    return result;
}

GammaReadingLimit CalibrationExperiment::writeGammaTableBits(Dictionary& result, int mode)
{
    // The window is used without a test, so this may be called only after initCalibrationSetup has
    // succeeded.
    GLWindow* window = display->getGLWindow();
    const int capacity = window->getGammaTableCapacity();
    // The number of bits needed to index the table: 256 entries give 8, 1024 give 10, and 1000 are
    // rounded up to 10. A capacity of 0 or less is kept away from the logarithm and stored as 0.
    result.setValue(gamma::kGammaBits, capacity > 0 ? int(std::ceil(std::log2(double(capacity)))) : 0);
    result.setValue(gamma::kGunBits, window->getBitsPerSample());
    GammaReadingLimit limit = gammaReadingLimit(display->getChromaticMode(), mode, capacity);
    // The entry is written only when the limit names such bits; otherwise the key is absent from
    // the result.
    if (limit.specialBits)
        result.setValue(gamma::kSpecialBits, *limit.specialBits);
    return limit;
}

bool CalibrationExperiment::readGammaPatches(GammaRunReadings& readings, const std::optional<Dictionary>& device,
                                             const float* backColor, unsigned size)
{
    const int count = readings.count();
    char text[64];
    float patch[4];
    float reading[3] = {0.0f, 0.0f, 0.0f};
    // Readings are numbered from 1, both in the text shown and in the calls to patchColour and
    // store.
    for (int i = 1; i <= count; ++i) {
        readings.patchColour(i, patch);
        // -1 stands for no reading. A failed measurement leaves it in place, and the typed entry
        // returns the same value when it is aborted.
        float value = -1.0f;
        if (device) {
            std::snprintf(text, sizeof text, "Reading #%d/%d", i, count);
            // Only the luminance, the third of the xyY values, is kept for a gamma run.
            if (CollectTriStimulusFromDevice(reading, *device, backColor, patch, size, text) == 0)
                value = reading[2];
            // A measurement is not interrupted by Escape; the key is looked at afterwards and
            // throws away even a good value.
            if (waits->isEscapeDown())
                value = -1.0f;
        } else {
            std::snprintf(text, sizeof text, "Reading #%d/%d : ", i, count);
            value = CollectNumericValueForGammaCorrection(text, backColor, patch, size);
        }
        // Comparing floats for equality works here because -1 is assigned as it stands and never
        // computed.
        if (value == -1.0f) {
            appLog(QStringLiteral("Gamma measurement aborted at reading %1/%2").arg(i).arg(count));
            return false;
        }
        readings.store(i, value);
    }
    return true;
}

void CalibrationExperiment::showGammaReadingsDone(const float* backColor, unsigned size, bool escapeToFinish)
{
    if (makeCurrent()) {
        // A black patch replaces the last level while the operator takes the head away.
        DrawSquare(int(size), backColor, kBlack);
        drawText("The reading is done, remove the device head and press the ESC key to continue.", kWhite,
                 InfoTextPlacement::TopLeft);
        finishFrame();
    }
    waitForEscapeWithBeep(escapeToFinish);
}

std::optional<Dictionary> CalibrationExperiment::measureGamma(CalibrationRunGuard& guard,
                                                              const Dictionary& calibration, const double* transfer,
                                                              const std::optional<Dictionary>& device, int mode,
                                                              bool escapeToStart, bool escapeToFinish,
                                                              QString& failure)
{
    // A run ends in one of three ways: a full result, nothing with a failure text, or nothing with
    // an empty text when the operator aborted, in which case no alert appears.
    if (initCalibrationSetup(calibration, guard.isFullScreen()) != 0) {
        failure = QString::fromLatin1(kDisplayNotValid);
        return std::nullopt;
    }
    Dictionary result;
    const GammaReadingLimit limit = writeGammaTableBits(result, mode);

    // The backup has to come before applyGammaTransfer, or it would hold the run's own transfer
    // instead of the one to go back to.
    guard.backUpTransfer("Backup TransferByFormula:");
    const Dictionary gammaPart = calibration.dictionaryValue(calibration::kGamma);
    const int count = gammaPart.intValue(gamma::kNbReadings);
    // A bad count returns the result with only its bit entries, next to the failure text. It is
    // checked before the transfer is changed and before the operator is asked to place a device.
    if (QString fault = gammaReadingCountFault(count, limit.readings); !fault.isEmpty()) {
        failure = fault;
        return result;
    }
    applyGammaTransfer(transfer, mode);

    GammaRunReadings readings(count, mode, gunFactorsFor(gammaPart.stringValue(gamma::kGuns)));
    float backColor[4];
    unsigned size = 0;
    readPatch(gammaPart, backColor, size);
    // InitCalibrationDevice returns 0 whenever there is no device; the second test guards the
    // dereference in the error text.
    if (InitCalibrationDevice(device, backColor, size, escapeToStart) != 0 && device) {
        appLog(QStringLiteral("Failed Init Calibration Device"));
        failure = returnedCalibrationError(*device);
        return std::nullopt;
    }
    guard.logTransfer("Expected TransferByFormula:");
    // The readings taken so far are dropped, as writeInto runs only after a complete series.
    if (!readGammaPatches(readings, device, backColor, size))
        return std::nullopt;
    readings.writeInto(result);

    showGammaReadingsDone(backColor, size, escapeToFinish);
    appLog(QStringLiteral("Restoring Gamma LUT"));
    // The transfer under test stays in force until the last prompt has been answered, and is put
    // back before the result is returned.
    guard.restoreTransfer();
    return result;
}

// ---- Colour run ----

std::optional<Dictionary> CalibrationExperiment::ColorCalibration(const Dictionary& calibration,
                                                                  const double* transfer, bool fullScreen,
                                                                  const std::optional<Dictionary>& device)
{
    QString failure;
    std::optional<Dictionary> result;
    {
        // As in GammaCorrection, the guard's life ends before the alert is raised.
        CalibrationRunGuard guard(*this, fullScreen);
        result = measureColour(guard, calibration, transfer, device, failure);
    }
    alertFailure(kCalibrationFailed, failure);
    return result;
}

std::optional<Dictionary> CalibrationExperiment::measureColour(CalibrationRunGuard& guard,
                                                               const Dictionary& calibration, const double* transfer,
                                                               const std::optional<Dictionary>& device,
                                                               QString& failure)
{
    if (initCalibrationSetup(calibration, guard.isFullScreen()) != 0) {
        failure = QString::fromLatin1(kDisplayNotValid);
        return std::nullopt;
    }
    // Without a transfer the display keeps the one it has, so there is nothing to back up.
    if (transfer) {
        guard.backUpTransfer("TransferByFormula:");
        applyOnePair(transfer);
    }
    const Dictionary colourPart = calibration.dictionaryValue(calibration::kColor);
    float backColor[4];
    unsigned size = 0;
    readPatch(colourPart, backColor, size);
    // A colour run always waits for Escape before its first reading, unlike a gamma run, where the
    // caller decides.
    if (const int status = InitCalibrationDevice(device, backColor, size, true); status != 0 && device) {
        appLog(QStringLiteral("Failed Init Calibration Device: %1").arg(status));
        failure = returnedCalibrationError(*device);
        return std::nullopt;
    }
    const QString guns = colourPart.stringValue(gamma::kGuns);
    if (guns == QLatin1String("All Phosphors")) {
        Dictionary all;
        // With four patches last is 3, so White, Red and Green run on without a stop and only Blue
        // waits for Escape. When there is no device, each patch waits.
        const int last = int(std::size(kAllPhosphors)) - 1;
        // A patch that fails is left out and the next one is still measured, so the result can
        // lack some of its keys or even be empty.
        for (int k = 0; k <= last; ++k)
            if (auto patch = OneGunColorCalibration(calibration, size, backColor, kAllPhosphors[k].colour, device,
                                                    k == last))
                all.setValue(kAllPhosphors[k].key, *patch);
        return all;
    }
    for (const OnePatch& one : kOnePatchRuns)
        if (guns == QLatin1String(one.guns))
            return OneGunColorCalibration(calibration, size, backColor, one.colour, device, true);
    // A guns entry that matches no run gives no result and no failure text, so no alert is shown
    // for it.
    return std::nullopt;
}

std::optional<Dictionary> CalibrationExperiment::OneGunColorCalibration(const Dictionary& calibration,
                                                                        unsigned size, const float* backColor,
                                                                        const float* gunColor,
                                                                        const std::optional<Dictionary>& device,
                                                                        bool doWait)
{
    (void)calibration;
    // The operator reads the values from an instrument of their own, so there is nothing to
    // return: the patch is just held until Escape.
    if (!device) {
        if (makeCurrent()) {
            DrawSquare(int(size), backColor, gunColor);
            drawText("Center your device onto the patch, press the ESC key when the measurement is done.", kWhite,
                     InfoTextPlacement::TopLeft);
            finishFrame();
        }
        waitForEscapeWithBeep(true);
        return std::nullopt;
    }
    float values[3] = {0.0f, 0.0f, 0.0f};
    std::optional<Dictionary> patch;
    // The values are stored only after a good measurement. A failure is logged and returns
    // nothing, but does not stop a run over all phosphors.
    if (CollectTriStimulusFromDevice(values, *device, backColor, gunColor, size, nullptr) == 0)
        patch = Dictionary{{"x", values[0]}, {"y", values[1]}, {"L", values[2]}};
    else
        logError(QStringLiteral("OneGunColorCalibration"), returnedCalibrationError(*device));
    if (makeCurrent()) {
        // The patch turns black after every reading, good or failed, and the text appears only
        // where a wait follows.
        DrawSquare(int(size), backColor, kBlack);
        if (doWait)
            drawText("The measurement is done, press the ESC key to continue.", kWhite, InfoTextPlacement::TopLeft);
        finishFrame();
    }
    waitForEscapeWithBeep(doWait);
    return patch;
}

// ---- Geometry, self-calibration, timing check ----

void CalibrationExperiment::GeometryCalibration(const Dictionary& calibration, const double* transfer,
                                                bool fullScreen)
{
    QString failure;
    {
        CalibrationRunGuard guard(*this, fullScreen);
        // The drawing runs only after a successful set-up; a failed one leaves its text for the
        // alert raised after the guard has ended.
        if (initCalibrationSetup(calibration, fullScreen) != 0) {
            failure = QString::fromLatin1(kDisplayNotValid);
        } else {
            if (transfer) {
                // Backed up first, as in the other runs, so that the guard holds the earlier
                // transfer when applyOnePair replaces it.
                guard.backUpTransfer("Backup Gamma LUT:");
                appLogf("New Gamma: %f, %f, %f", 0.0, transfer[1], transfer[0]);
                applyOnePair(transfer);
            }
            const Dictionary geometry = calibration.dictionaryValue(calibration::kGeometry);
            float backColor[4], squareColor[4];
            getRGBAGLfloatfromString(geometry.stringValue(QStringLiteral("BackgroundColor")), backColor);
            getRGBAGLfloatfromString(geometry.stringValue(QStringLiteral("SquareColor")), squareColor);
            // Nothing is measured or returned here: the square is shown in its two colours, at the
            // size the calibration gives.
            waits->DisplayPatch(geometry.intValue(QStringLiteral("SquarePixelSize")), backColor, squareColor);
        }
    }
    alertFailure(kCalibrationFailed, failure);
}

bool CalibrationExperiment::SelfCalibration(const Dictionary& device, const Dictionary& calibration,
                                            const float* backColor, const char* startingMessage,
                                            const char* endingMessage, bool fullScreen)
{
    appLog(QStringLiteral("SelfCalibration being performed"));
    bool calibrated = false;
    QString failure;
    {
        CalibrationRunGuard guard(*this, fullScreen);
        if (initCalibrationSetup(calibration, fullScreen) != 0) {
            failure = QString::fromLatin1(kDisplayNotValid);
        } else {
            if (makeCurrent()) {
                // Square and background share one colour, so the screen is uniform behind the
                // message while the sensor is being covered.
                DrawSquare(int(kSelfCalibrationSquare), backColor, backColor);
                drawText(startingMessage, kGrey, InfoTextPlacement::TopLeft);
                finishFrame();
            }
            waitForEscapeWithBeep(true);
            const QString name = device.stringValue(kDeviceName);
            // Only the listed devices are looked up. Any other name leaves the driver null, which
            // counts as a failed self-calibration.
            Colorimeter* driver = listed(kSelfCalibratingNames, name) ? colorimeterNamed(name) : nullptr;
            // The null test comes first, so selfCalibrate is called only on a driver that exists.
            calibrated = driver && driver->selfCalibrate();
            if (!calibrated)
                alertFailure("Self-Calibration failed",
                             QStringLiteral("Some light may be getting to the detector: make sure it is fully "
                                            "covered and retry!"));
            // The ending message and its wait follow in both cases; the return value alone tells
            // the caller whether the calibration succeeded.
            if (makeCurrent()) {
                DrawSquare(int(kSelfCalibrationSquare), backColor, backColor);
                drawText(endingMessage, kGrey, InfoTextPlacement::TopLeft);
                finishFrame();
            }
            waitForEscapeWithBeep(true);
        }
    }
    alertFailure(kCalibrationFailed, failure);
    return calibrated;
}

bool CalibrationExperiment::CheckLightCalibration(const Dictionary& device, const Dictionary& calibration,
                                                  const float* backColor, const char* startingMessage,
                                                  const char* endingMessage, bool fullScreen)
{
    (void)device, (void)calibration, (void)backColor, (void)startingMessage, (void)endingMessage, (void)fullScreen;
    appLog(QStringLiteral("Display Timing Check being performed"));
    return false;
}

bool CalibrationExperiment::showTestPattern(const QString& pattern, const Dictionary& calibration,
                                           const QString& videoMode, bool fullScreen)
{
    (void)calibration, (void)fullScreen;
    appLog(QStringLiteral("Test pattern \"%1\" (video mode \"%2\") not shown: no test pattern is drawn")
               .arg(pattern, videoMode.isNull() ? QStringLiteral("(null)") : videoMode));
    return false;
}

}  // namespace tp
