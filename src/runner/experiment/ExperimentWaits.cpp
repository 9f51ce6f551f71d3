/*
 * Finds the keyboards that can end a run and polls them in blocking waits. attachEscapeKeyboards
 * sets up to two watched keyboards, isEscapeDown combines them with the termination request, and
 * the Escape waits and message screens are built on that one test. The key and button waits sleep
 * one poll before they look at a device, so a key already held is noticed after the first poll.
 * attachEscapeKeyboards needs an open window and comes before the waits.
 */
#include "runner/experiment/ExperimentWaits.h"

#include "model/files/Log.h"
#include "model/timing/TerminationRequest.h"
#include "presentation/clock/HostClock.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/experiment/LogoAnimation.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunCodes.h"
#include "runner/session/RunState.h"

namespace tp {
namespace {

constexpr double kPoll = 0.001;

void pollPause()
{
    hostClock().sleep(kPoll);
}
constexpr float kCheckEscapeTimeout = 0.1f;
// The five lowest bits, one for each button.
constexpr long kButtonsOneToFive = 0x1f;
constexpr float kMessageTimeout = 30.0f;

const QString kEscapeKeyboardType = QStringLiteral("Keyboard");

}  // namespace

ExperimentWaits::ExperimentWaits(ExperimentLog& log, const RunState& state, ExperimentDisplay& display,
                                 LogoAnimation& logo)
    : log(log), state(state), display(display), logo(logo)
{
}

ExperimentWaits::~ExperimentWaits() = default;

int ExperimentWaits::attachEscapeKeyboards()
{
    GLWindow* window = display.getGLWindow();
    // Both pointers are cleared before the assignment to escapeKeyboard below, which destroys a
    // keyboard left from an earlier call that escapeHID may still point to.
    escapeHID = nullptr;
    inputHID = nullptr;
    escapeKeyboard = InputOutput::initWith(kEscapeKeyboardType, QString(), -1);
    int keyboard = window->getIOIndexForDeviceType(kEscapeKeyboardType);
    // A negative index means that the window lists no keyboard; one is then added, and only a
    // second negative index makes the run fail.
    if (keyboard < 0) {
        keyboard = window->AddIO(kEscapeKeyboardType, QString(), -1);
        if (keyboard < 0) {
            log.LogError(
                QStringLiteral("No Keyboard device found (Mandatory for Escape): it may have been disconnected or "
                               "disabled,\n\tcheck your connection and go to the Keyboard/Mouse Preferences!"));
            return runcode::deviceNotOpened;
        }
        if (!state.preview)
            log.LogWarning(QStringLiteral("Keyboard device '%1' set as default (Mandatory for Escape) because none has "
                                          "been specified!")
                               .arg(window->GetIOProductAtIndex(unsigned(keyboard))));
    }
    // Without a keyboard of its own the run watches the window's keyboard as escapeHID, and
    // inputHID stays null so that the same device is not read twice.
    if (!escapeKeyboard) {
        escapeHID = window->GetIOAtIndex(unsigned(keyboard));
    } else {
        escapeHID = escapeKeyboard.get();
        inputHID = window->GetIOAtIndex(unsigned(keyboard));
        appLog(QStringLiteral("Keyboard inputHID for ESC: %1").arg(inputHID ? inputHID->getDeviceProduct() : "(null)"));
    }
    appLog(QStringLiteral("Keyboard escapeHID for ESC: %1").arg(escapeHID->getDeviceProduct()));
    return 0;
}

void ExperimentWaits::forgetWindowDevices()
{
    // Only a borrowed pointer is dropped. The keyboard made for the run does not belong to the
    // window, so Escape can still be read from it after the window has closed.
    if (escapeHID != escapeKeyboard.get())
        escapeHID = nullptr;
    inputHID = nullptr;
}

void ExperimentWaits::release()
{
    // Cleared before the reset, since it may point to the keyboard that the reset destroys.
    escapeHID = nullptr;
    escapeKeyboard.reset();
}

bool ExperimentWaits::isEscapeDown()
{
    if (isTerminationRequested())
        return true;
    const bool onEscapeKeyboard = escapeHID && escapeHID->statusKeyboard(KeyGroup::Escape);
    const bool onInputKeyboard = inputHID && inputHID->statusKeyboard(KeyGroup::Escape);
    return onEscapeKeyboard || onInputKeyboard;
}

bool ExperimentWaits::WaitEscape(float timeout)
{
    const MonotonicTime start = hostClock().now();
    do {
        // The time is checked before each sleep, so a time-out of zero answers false without
        // reading a keyboard. A press seen after the last sleep still counts, because the loop
        // ends before the time is checked again.
        if (hostSecsSince(start) >= double(timeout))
            return false;
        if (logo.isRunning())
            logo.update();
        pollPause();
    } while (!isEscapeDown());
    // The time-out covers only the press: a key held down keeps the caller here until it is
    // released, however long that takes.
    WaitEscapeRelease();
    return true;
}

void ExperimentWaits::WaitEscape()
{
    // Without a keyboard nothing could ever end the wait.
    if (!escapeHID && !inputHID) {
        appLog(QStringLiteral("Error in WaitEscape: no keyboard is watched for Escape"));
        return;
    }
    do
        pollPause();
    while (!isEscapeDown());
    WaitEscapeRelease();
}

void ExperimentWaits::WaitEscapeRelease()
{
    // A termination request is a press that is never released.
    do
        pollPause();
    while (isEscapeDown() && !isTerminationRequested());
}

bool ExperimentWaits::checkEscape()
{
    return WaitEscape(kCheckEscapeTimeout);
}

void ExperimentWaits::WaitSpecial()
{
    if (!escapeHID) {
        appLog(QStringLiteral("Error in WaitSpecial: no keyboard is watched for Escape"));
        return;
    }
    // The press and the release are two separate loops, so that one key stroke cannot also satisfy
    // the next wait. A termination request ends both.
    do
        pollPause();
    while (!escapeHID->statusKeyboard(KeyGroup::Special) && !isTerminationRequested());
    do
        pollPause();
    while (escapeHID->statusKeyboard(KeyGroup::Special) && !isTerminationRequested());
}

double ExperimentWaits::WaitUntilEvent(InputOutput* device)
{
    // Taken before the first poll, so the answer includes the sleeps and is not zero even for a
    // button that was already down.
    const MonotonicTime start = hostClock().now();
    if (!device) {
        appLog(QStringLiteral("Error in WaitUntilEvent: no device to wait for"));
        return 0.0;
    }
    do
        pollPause();
    while (!device->statusButton(kButtonsOneToFive));
    return hostSecsSince(start);
}

void ExperimentWaits::WaitDuration(float seconds)
{
    const MonotonicTime start = hostClock().now();
    // The clock is compared with the start at every pass instead of counting sleeps, so late
    // wake-ups do not add up. Zero or negative seconds return at once.
    while (double(seconds) > hostSecsSince(start))
        pollPause();
}

bool ExperimentWaits::InitWithMessage(const char* message)
{
    display.ShowMessage(message);
    // What the subject's screen says while the run waits is in the log as well, before the beep
    // that calls for the Escape.
    appLogf("Waiting for Escape under the message \"%s\"", message);
    x11input::ringBell();
    return WaitEscape(kMessageTimeout);
}

bool ExperimentWaits::CloseWithMessage(const char* message)
{
    // An Escape still held from ending the run would otherwise answer the new message at once,
    // before it could be read.
    WaitEscapeRelease();
    return InitWithMessage(message);
}

void ExperimentWaits::DisplayPatch(int size, const float* backColor, const float* foreColor)
{
    // Waits only if the patch was really shown; otherwise the operator would have to press Escape
    // for nothing.
    if (display.showPatch(size, backColor, foreColor))
        WaitEscape();
}

}  // namespace tp
