// The runner's own waits, outside the presentations: for Escape on the keyboards the run watches,
// for the special keys, for a box button and for a duration. Each polls every millisecond on the
// run's thread and sleeps between polls.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"

namespace tp {
namespace {

constexpr double kPoll = 0.001;
constexpr float kCheckEscapeTimeout = 0.1f;
constexpr long kButtonsOneToFive = 0x1f;
constexpr float kMessageTimeout = 30.0f;

}  // namespace

bool Experiment::isEscapeDown()
{
    const bool onEscapeKeyboard = escapeHID && escapeHID->statusKeyboard(KeyGroup::Escape);
    const bool onInputKeyboard = inputHID && inputHID->statusKeyboard(KeyGroup::Escape);
    return onEscapeKeyboard || onInputKeyboard;
}

bool Experiment::WaitEscape(float timeout)
{
    const MonotonicTime start = MonotonicClock::now();
    do {
        if (GetSecsSince(start) >= double(timeout))
            return false;
        if (isLogoAnimationRunning())
            updateLogoAnimation();
        WaitSecs(kPoll);
    } while (!isEscapeDown());
    WaitEscapeRelease();
    return true;
}

void Experiment::WaitEscape()
{
    // Without a keyboard nothing could ever end the wait.
    if (!escapeHID && !inputHID) {
        appLog(QStringLiteral("Error in WaitEscape: no keyboard is watched for Escape"));
        return;
    }
    do
        WaitSecs(kPoll);
    while (!isEscapeDown());
    WaitEscapeRelease();
}

void Experiment::WaitEscapeRelease()
{
    do
        WaitSecs(kPoll);
    while (isEscapeDown());
}

bool Experiment::checkEscape()
{
    return WaitEscape(kCheckEscapeTimeout);
}

void Experiment::WaitSpecial()
{
    if (!escapeHID) {
        appLog(QStringLiteral("Error in WaitSpecial: no keyboard is watched for Escape"));
        return;
    }
    do
        WaitSecs(kPoll);
    while (!escapeHID->statusKeyboard(KeyGroup::Special));
    do
        WaitSecs(kPoll);
    while (escapeHID->statusKeyboard(KeyGroup::Special));
}

double Experiment::WaitUntilEvent(InputOutput* device)
{
    const MonotonicTime start = MonotonicClock::now();
    if (!device) {
        appLog(QStringLiteral("Error in WaitUntilEvent: no device to wait for"));
        return 0.0;
    }
    do
        WaitSecs(kPoll);
    while (!device->statusButton(kButtonsOneToFive));
    return GetSecsSince(start);
}

void Experiment::WaitDuration(float seconds)
{
    const MonotonicTime start = MonotonicClock::now();
    while (double(seconds) > GetSecsSince(start))
        WaitSecs(kPoll);
}

bool Experiment::InitWithMessage(const char* message)
{
    ShowMessage(message);
    x11input::ringBell();
    return WaitEscape(kMessageTimeout);
}

bool Experiment::CloseWithMessage(const char* message)
{
    WaitEscapeRelease();
    return InitWithMessage(message);
}

}  // namespace tp
