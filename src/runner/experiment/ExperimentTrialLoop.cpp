// The trial loop: an event list walked by type. Stimuli and intervals are presented once on the
// default trial, procedures run one trial and answer a response code, and methods and trial designs
// stay at their place, trial after trial, running their children through the same loop, until they
// report themselves finished. The responses of one level go back to the event that owns the level.
// Between trials the loop waits for the next-trial input when the control settings ask for it.
//
// The loop runs once per trial: its own work allocates nothing but the response records, and its log
// lines are formatted on the stack.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/ResponseWaits.h"
#include "runner/events/EventTypes.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"
#include "runner/experiment/ExperimentControlSettings.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

constexpr long kNextTrialAutomatic = 0;
constexpr long kNextTrialSelfPaced = 1;
constexpr long kNextTrialPause = 2;
// The release modes of the device waits: a press, or a press and its release.
constexpr long kPress = 1;
constexpr long kPressAndRelease = 5;
// Every trial is followed by this much listening for the pause input.
constexpr double kPauseListening = 0.5;

void appendResponse(Array& responses, long code, const RunEvent& event)
{
    if (code != 0)
        responses.append(
            Dictionary{{QStringLiteral("Response"), code}, {QStringLiteral("EventName"), event.getEventName()}});
}

}  // namespace

Array Experiment::Run(const EventList& events)
{
    return Run(events, std::nullopt, std::nullopt);
}

Array Experiment::Run(const EventList& events, const std::optional<Dictionary>& withData,
                      const std::optional<Dictionary>& withInfo)
{
    Array responses;
    std::size_t i = 0;
    while (i < events.size() && !state.aborted && !IsError()) {
        RunEvent* event = events[i].get();
        if (!event) {
            ++i;
            continue;
        }
        appLogf("Running Event #%d: %s", int(i), Utf8Text(event->getEventName()).c_str());
        if (runStep(*event, withData, withInfo, responses))
            ++i;
    }
    return responses;
}

bool Experiment::runStep(RunEvent& event, const std::optional<Dictionary>& data,
                         const std::optional<Dictionary>& info, Array& responses)
{
    const long type = event.getEventType();
    switch (eventFamily(type)) {
    case EventFamily::Stimulus:
    case EventFamily::Interval:
        event.Run(defaultTrial.get());
        return true;
    case EventFamily::Procedure:
        if (type == EventType::Adjust) {
            if (auto* adjustment = event.adjustmentTrials())
                return runAdjustmentTrial(event, *adjustment, info, responses);
        } else if (auto* procedure = event.trialProcedure()) {
            appendResponse(responses, procedure->Run(data), event);
            return true;
        }
        break;
    case EventFamily::Method:
        if (type == EventType::TrialDesign) {
            if (auto* design = event.trialDesign())
                return runDesignTrial(event, *design);
        } else if (auto* method = event.trialMethod()) {
            return runMethodTrial(event, *method, info);
        }
        break;
    case EventFamily::Unknown:
        break;
    }
    appLogf("Unknown Event %ld", type);
    return true;
}

int Experiment::countTrial()
{
    const int trial = int(getTrial().toFloat() + 1.0f);
    setTrialWith(Value(trial));
    appLogf("Trial #%d", trial);
    return trial;
}

bool Experiment::runMethodTrial(RunEvent& event, TrialMethod& method, const std::optional<Dictionary>& info)
{
    if (method.isEventFinished())
        return true;
    const double start = GetSecsSinceStartTime();
    if (method.nbInstances() == 1) {
        countTrial();
    } else {
        // The trial of the current instance, read before the method chooses the next one.
        const int trial = method.getTrialAtCurrentIndex() + 1;
        setTrialWith(Value(trial));
        appLogf("Trial #%d", trial);
    }
    method.Prerun(info);
    const EventList* children = event.getChildrenEventList();
    const Array childResponses =
        children ? Run(*children, method.getVariableAtCurrentIndex(), std::nullopt) : Array();
    method.Run(childResponses, info, start);
    WaitNextTrial();
    return false;
}

bool Experiment::runAdjustmentTrial(RunEvent& event, AdjustmentTrials& adjustment,
                                    const std::optional<Dictionary>& info, Array& responses)
{
    if (adjustment.isEventFinished())
        return true;
    if (adjustment.nbInstances() == 1)
        countTrial();
    adjustment.Prerun(info);
    const long code = adjustment.Run(adjustment.getVariableAtCurrentIndex(), info);
    WaitNextTrial();
    appendResponse(responses, code, event);
    return false;
}

bool Experiment::runDesignTrial(RunEvent& event, TrialDesign& design)
{
    if (design.isEventFinished()) {
        if (design.getSelfManaged())
            setTrialWith(Value(0));
        return true;
    }
    const double start = GetSecsSinceStartTime();
    const Dictionary info = design.getEventInformation();
    std::optional<Dictionary> data;
    if (design.getSelfManaged()) {
        countTrial();
        data = design.getTrialVariable();
        appLog(QStringLiteral("Current Variables: %1").arg(data ? describe(*data) : QStringLiteral("(null)")));
        if (defaultTrial)
            defaultTrial->setCondition(data);
    }
    const EventList* children = event.getChildrenEventList();
    const Array childResponses = children ? Run(*children, data, info) : Array();
    design.Run(childResponses, start);
    WaitNextTrial();
    return false;
}

void Experiment::WaitNextTrial()
{
    NextTrialSettings& next = controls->nextTrial();
    switch (next.mode) {
    case kNextTrialAutomatic:
        return;
    case kNextTrialSelfPaced:
        appLog(QStringLiteral("Waiting for next trial start..."));
        waitForNextTrialInput(next.event.waitRelease ? kPressAndRelease : kPress);
        return;
    case kNextTrialPause: {
        next.event.duration = kPauseListening;
        WaitGenericInputEvent listening = next.event;
        // Escape ends the listening at once, like a time-out.
        listening.escapeHID = GetKeyboardHID();
        const double pressed = WaitEventSince(
            listening, std::nullopt, WaitFlags::FirstResponse | WaitFlags::Duration | WaitFlags::Release);
        if (pressed < 0.0)
            return;
        ShowMessage("Press again the 'Pause' key/button to start again");
        appLog(QStringLiteral("Waiting for next trial to start..."));
        waitForNextTrialInput(kPressAndRelease);
        return;
    }
    default:
        return;
    }
}

void Experiment::waitForNextTrialInput(long releaseMode)
{
    const NextTrialSettings& next = controls->nextTrial();
    const WaitGenericInputEvent& input = next.event;
    // Without the device nothing could end the wait; the set-up refuses such a run.
    if (!next.device)
        return;
    switch (input.theDevice) {
    case ResponseDevice::Keyboard:
        if (input.Event.whichKeys)
            WaitKeyboardUntilEvent(next.device, releaseMode, *input.Event.whichKeys, GetKeyboardHID());
        return;
    case ResponseDevice::ButtonBox:
        WaitBBoxUntilEvent(next.device, releaseMode, input.Event.whichButton, GetKeyboardHID());
        return;
    case ResponseDevice::Mouse:
    case ResponseDevice::Gaming:
        WaitMouseUntilEvent(next.device, releaseMode, input.Event.whichButton, GetKeyboardHID());
        return;
    default:
        appLog(QStringLiteral("Device %1 not yet supported in WaitNextTrial").arg(input.theDevice));
    }
}

}  // namespace tp
