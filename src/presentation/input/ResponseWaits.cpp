/*
 * Waits for a subject's answer by polling a response device, and returns the reaction time,
 * kNoResponse or kEscaped. One family of waits takes a WaitGenericInputEvent record and picks the
 * poll by its device code; the other takes the device directly and shares waitForAnswerOrEscape or
 * firstPressDuring. Loops that look for an answer go through nextPass, so movies keep running
 * while the caller is blocked. Reaction times come from the time the device stamped at the press,
 * set against a reference moment, except that a response box reports its own clock. InitInputTimer
 * and FlushInputEvents prepare the device before a wait.
 */
#include "presentation/input/ResponseWaits.h"

#include "model/files/Log.h"
#include "model/parameters/PresentationRecords.h"
#include "model/timing/TerminationRequest.h"
#include "presentation/clock/HostClock.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/media/Movie.h"

namespace tp {
namespace {

// In seconds. Sleeping between polls keeps a wait from occupying a processor, and it limits how
// finely a press on a polled device can be timed.
constexpr double kPollPeriod = 0.001;

using namespace ResponseDevice;

// One pass of a polling loop: playing movies get their time, then the poll period passes.
void nextPass()
{
    MoviesTask();
    hostClock().sleep(kPollPeriod);
}

// The range test relies on the supported device codes being contiguous, with Mouse the lowest and
// Gaming the highest.
bool supported(int code)
{
    return code >= Mouse && code <= Gaming;
}

// One response poll of the record's device: non-zero when it answered.
int pollResponse(const WaitGenericInputEvent& input)
{
    // A keyboard record without a key set cannot answer; the wait then ends by its duration,
    // Escape or a termination request.
    if (input.theDevice == Keyboard)
        return input.Event.whichKeys
                   ? input.inputHID->statusKeyboardwithAcceptedKeys(*input.Event.whichKeys, true)
                   : 0;
    return input.inputHID->statusButton(input.Event.whichButton);
}

// Same inputs as pollResponse, but with recording off, so watching for the release does not
// overwrite the states that later name the answer.
int pollHeld(const WaitGenericInputEvent& input)
{
    if (input.theDevice == Keyboard)
        return input.Event.whichKeys
                   ? input.inputHID->statusKeyboardwithAcceptedKeys(*input.Event.whichKeys, false)
                   : 0;
    return input.inputHID->statusButton(input.Event.whichButton, false);
}

// The Escape device is polled even when it is the response device: a response poll stops once the
// subject has answered, and the experimenter must still be able to abort.
// A termination request of the run reads as Escape.
bool escapePressed(InputOutput* escape)
{
    // The termination request is tested first, so it works without an Escape device too. The mask
    // 64 equals KeyGroup::Escape.
    return isTerminationRequested() || (escape && escape->statusKeyboard(64) != 0);
}

double reactionTime(int deviceCode, const InputOutput& device, MonotonicTime since)
{
    if (deviceCode == ButtonBox)
        return device.getRT();
    return device.getRT() - GetSecsSinceStartTimeForDate(since);
}

// Sleeps before the first poll, so it takes at least one poll period even if the input is already
// up.
template <typename Poll>
void waitWhileHeld(Poll&& held)
{
    do
        hostClock().sleep(kPollPeriod);
    while (held());
}

}  // namespace

// The flags choose what ends the wait: the first response, the duration, or whichever comes first
// when both are set. With the duration alone, an answer at 0.4 s of a 2 s wait is kept and
// returned after the 2 s. With neither flag, Escape or a termination request ends it.
double WaitEventSince(const WaitGenericInputEvent& input, ReferenceDate since, long flags)
{
    const MonotonicTime start = hostClock().now();
    // The reaction time counts from this reference, while the duration below counts from start,
    // the moment of the call.
    const MonotonicTime reference = since.value_or(start);
    bool responded = false;
    bool escaped = false;
    bool measured = true;
    for (;;) {
        nextPass();
        if (!responded && input.inputHID) {
            if (!supported(input.theDevice)) {
                appLog(QStringLiteral("Device %1 not supported yet by WaitEventSince").arg(input.theDevice));
                // Marking the wait as answered keeps the message from being logged again on each
                // pass; measured then turns the result into kNoResponse.
                responded = true;
                measured = false;
            } else {
                responded = pollResponse(input) != 0;
            }
        }
        escaped = escapePressed(input.escapeHID);
        if (escaped || ((flags & WaitFlags::FirstResponse) && responded)
            || ((flags & WaitFlags::Duration) && hostSecsSince(start) >= input.duration))
            break;
    }
    // Escape outranks an answer, even one seen in the same pass.
    if (escaped)
        return kEscaped;
    if (!responded || !measured)
        return kNoResponse;
    // Taken before the release wait, which goes on polling the same device.
    const double rt = reactionTime(input.theDevice, *input.inputHID, reference);
    if (flags & WaitFlags::Release)
        WaitInputRelease(input);
    return rt;
}

// Lasts for the whole duration even after an answer, unless Escape cuts it short. A duration of
// zero or less makes no poll and gives kNoResponse.
double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate since)
{
    // Without a reference the wait opens its own response window: earlier presses are dropped and
    // time runs from start. With a reference nothing is flushed, as a press made since then may be
    // the answer.
    if (!since)
        FlushInputEvents(input);
    const MonotonicTime start = hostClock().now();
    bool responded = false;
    bool escaped = false;
    bool measured = true;
    double recorded = kNoResponse;
    while (hostSecsSince(start) < input.duration) {
        if (escaped)
            return kEscaped;
        nextPass();
        if (responded)
            continue;
        if (input.inputHID) {
            if (!supported(input.theDevice)) {
                appLog(QStringLiteral("Device %1 not supported yet by WaitEventDurationGetInputSince")
                           .arg(input.theDevice));
                responded = true;
                measured = false;
            } else if (pollResponse(input)) {
                responded = true;
                // Host time of the poll that saw the press, used for a box as well, because its
                // own clock was not reset at start.
                if (!since)
                    recorded = hostSecsSince(start);
            }
        }
        escaped = escapePressed(input.escapeHID);
    }
    // Catches an Escape seen in the last pass, when the duration ran out before the test inside
    // the loop could return.
    if (escaped)
        return kEscaped;
    if (!responded || !measured)
        return kNoResponse;
    return since ? reactionTime(input.theDevice, *input.inputHID, *since) : recorded;
}

void WaitInputRelease(const WaitGenericInputEvent& input)
{
    if (!supported(input.theDevice)) {
        appLog(QStringLiteral("Device %1 not supported yet by WaitInputRelease").arg(input.theDevice));
        return;
    }
    if (input.inputHID)
        waitWhileHeld([&] { return pollHeld(input) != 0; });
}

void FlushInputEvents(const WaitGenericInputEvent& input)
{
    if (input.inputHID)
        input.inputHID->flushInputEvents();
}

// Returns -1.0 without a device. The trial alarm is set after the timer has been started, and a
// period of 0 means no alarm.
double InitInputTimer(const WaitGenericInputEvent& input)
{
    if (!input.inputHID)
        return -1.0;
    const double origin = input.inputHID->initInputTimer();
    if (input.trialalarmperiod != 0.0)
        input.inputHID->initTrialAlarm(input.trialalarmperiod);
    return origin;
}

double WaitUntilEventSince(const WaitGenericInputEvent& input, ReferenceDate since, long terminate)
{
    // Fixed here, before the dispatch, so the time counts from this call and not from the entry of
    // the chosen wait.
    const MonotonicTime reference = since.value_or(hostClock().now());
    switch (input.theDevice) {
    case Keyboard:
        if (!input.Event.whichKeys)
            return kNoResponse;
        return WaitKeyboardUntilEventSince(input.inputHID, terminate, *input.Event.whichKeys,
                                           input.escapeHID, reference);
    case ButtonBox:
        // A box wait runs on until the button is released, whatever terminate asks for.
        return WaitBBoxUntilEventSince(input.inputHID, kTerminateOnRelease, input.Event.whichButton,
                                       input.escapeHID, reference);
    case Mouse:
    case Gaming:
        return WaitMouseUntilEventSince(input.inputHID, terminate, input.Event.whichButton,
                                        input.escapeHID, reference);
    default:
        appLog(QStringLiteral("Error in WaitUntilEventSince: device tag %1 not recognized!")
                   .arg(input.theDevice));
        return kNoResponse;
    }
}

namespace {

// The loop the device-specific waits share: both polls every pass until either answers.
template <typename Respond, typename Abort>
bool waitForAnswerOrEscape(Respond&& respond, Abort&& abort)
{
    for (;;) {
        nextPass();
        // The answer is polled before the abort test, and the abort test runs in the same pass, so
        // Escape wins over a simultaneous answer.
        const bool answered = respond() != 0;
        if (abort())
            return false;
        if (answered)
            return true;
    }
}

double waitButtons(int deviceCode, InputOutput* device, long terminate, long buttons, InputOutput* escape,
                   ReferenceDate since)
{
    if (!device)
        return kNoResponse;
    const MonotonicTime reference = since.value_or(hostClock().now());
    // The recording poll keeps the button states and, unlike the plain one, does not reset the
    // mouse at each pass.
    if (!waitForAnswerOrEscape([&] { return device->statusButton(buttons, true); },
                               [&] { return escapePressed(escape); }))
        return kEscaped;
    const double rt = reactionTime(deviceCode, *device, reference);
    if (terminate == kTerminateOnRelease)
        waitWhileHeld([&] { return device->statusButton(buttons, false) != 0; });
    return rt;
}

}  // namespace

double WaitMouseUntilEventSince(InputOutput* device, long terminate, long buttons, InputOutput* escape,
                                ReferenceDate since)
{
    return waitButtons(Mouse, device, terminate, buttons, escape, since);
}

double WaitBBoxUntilEventSince(InputOutput* device, long terminate, long buttons, InputOutput* escape,
                               ReferenceDate since)
{
    return waitButtons(ButtonBox, device, terminate, buttons, escape, since);
}

double WaitKeyboardUntilEventSince(InputOutput* device, long terminate, const KeyboardEvent& keys,
                                   InputOutput* escape, ReferenceDate since)
{
    if (!device)
        return kNoResponse;
    const MonotonicTime reference = since.value_or(hostClock().now());
    // Without a separate Escape device the answering keyboard's own Escape state is asked instead;
    // a termination request aborts in both cases.
    if (!waitForAnswerOrEscape([&] { return device->statusKeyboardwithAcceptedKeys(keys, true); },
                               [&] { return escape ? escapePressed(escape) : isTerminationRequested() || device->IsExperimentAborting(); }))
        return kEscaped;
    const double rt = reactionTime(Keyboard, *device, reference);
    if (terminate == kTerminateOnRelease)
        waitWhileHeld([&] { return device->statusKeyboardwithAcceptedKeys(keys, false) != 0; });
    return rt;
}

// The three waits without a reference pass none on, so their reaction times count from the call.
double WaitMouseUntilEvent(InputOutput* device, long terminate, long buttons, InputOutput* escape)
{
    return WaitMouseUntilEventSince(device, terminate, buttons, escape, std::nullopt);
}

double WaitKeyboardUntilEvent(InputOutput* device, long terminate, const KeyboardEvent& keys,
                              InputOutput* escape)
{
    return WaitKeyboardUntilEventSince(device, terminate, keys, escape, std::nullopt);
}

double WaitBBoxUntilEvent(InputOutput* device, long terminate, long buttons, InputOutput* escape)
{
    return WaitBBoxUntilEventSince(device, terminate, buttons, escape, std::nullopt);
}

namespace {

// Keeps the caller for the full duration but stops polling at the first press, so the device's
// stamped time stays that of this press. The subtraction puts it on a scale that starts at the
// call.
template <typename Poll>
double firstPressDuring(InputOutput* device, double duration, Poll&& poll)
{
    if (!device)
        return kNoResponse;
    const MonotonicTime start = hostClock().now();
    bool pressed = false;
    while (hostSecsSince(start) < duration) {
        nextPass();
        if (!pressed)
            pressed = poll() != 0;
    }
    return pressed ? device->getRT() - GetSecsSinceStartTimeForDate(start) : kNoResponse;
}

}  // namespace

double WaitEventDurationGetMouse(InputOutput* device, long buttons, double duration)
{
    return firstPressDuring(device, duration, [&] { return device->statusButton(buttons); });
}

double WaitEventDurationGetKeyboard(InputOutput* device, const KeyboardEvent& keys, double duration)
{
    return firstPressDuring(device, duration,
                            [&] { return device->statusKeyboardwithAcceptedKeys(keys, true); });
}

}  // namespace tp
