/*
 * Runs the built events of a session in order, under real-time scheduling, until they are done,
 * the run is aborted or an error is logged. Run walks a list and gives each event to runStep,
 * whose answer says whether to move on or to run the same event again. Methods and designs run
 * their child events through Run as well, so lists nest, and the responses of the children go back
 * to the parent. Each finished trial passes through trialEnded, which updates the report before
 * the journal. The run state, the log and the variables are shared by reference.
 */
#include "runner/experiment/ExperimentTrialLoop_p.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/ResponseWaits.h"
#include "runner/events/EventTypes.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"
#include "runner/experiment/ExperimentControlSettings_p.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/ExperimentReport_p.h"
#include "runner/session/SessionJournal.h"
#include "runner/experiment/ExperimentWaits.h"
#include "runner/session/RunState.h"
#include "runner/session/RunVariables_p.h"
#include "runner/trial/ConditionsText.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

// Values of nextTrial.mode, which WaitNextTrial reads after a trial. A value not listed here acts
// like the automatic mode.
constexpr long kNextTrialAutomatic = 0;
constexpr long kNextTrialSelfPaced = 1;
constexpr long kNextTrialPause = 2;
// The release modes of the device waits: a press, or a press and its release.
constexpr long kPress = 1;
constexpr long kPressAndRelease = 5;
// Every trial is followed by this much listening for the pause input.
constexpr double kPauseListening = 0.5;
constexpr int kRepeatUntilAborted = 1;  // options bit 0
constexpr unsigned kComputationTenths = 9;
// Keeps the repeating loop from spinning without a break when a pass has nothing left to present.
constexpr double kPassPoll = 0.001;

// A code of 0 means no response and adds nothing. The "Unsure" key is present only when it is
// true, so a reader has to treat a missing key as false.
void appendResponse(Array& responses, long code, const RunEvent& event, bool unsure = false)
{
    if (code == 0)
        return;
    Dictionary record{{QStringLiteral("Response"), code}, {QStringLiteral("EventName"), event.getEventName()}};
    if (unsure)
        record.setValue(QStringLiteral("Unsure"), true);
    responses.append(record);
}

// The run thread under time-constraint scheduling (one frame, 9/10 of it computing) for its lifetime.
class RealtimeScope {
public:
    // A refused priority is only logged; the run then goes on under the scheduling it had.
    explicit RealtimeScope(double framePeriod)
    {
        if (!setRealtimePriority(1, framePeriod, kComputationTenths))
            appLog(QStringLiteral("Failed to set highest priority!"));
    }
    ~RealtimeScope()
    {
        if (!setRealtimePriority(0, 0.0, kComputationTenths))
            appLog(QStringLiteral("Failed to restore normal priority!"));
    }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;
};

}  // namespace

// The loop keeps references to all of these, so they must outlive it.
ExperimentTrialLoop::ExperimentTrialLoop(RunState& state, ExperimentLog& log, RunVariables& variables,
                                         NextTrialSettings& nextTrial, ExperimentWaits& waits,
                                         ExperimentDisplay& display, SessionJournal& journal,
                                         ExperimentReport& report)
    : state(state), log(log), variables(variables), nextTrial(nextTrial), waits(waits), display(display),
      journal(journal), report(report)
{
}

ExperimentTrialLoop::~ExperimentTrialLoop() = default;

void ExperimentTrialLoop::setDefaultTrial(std::unique_ptr<stimulusTrial> trial)
{
    // The loop owns the trial from here on, and the one it held before is destroyed.
    defaultTrial = std::move(trial);
}

void ExperimentTrialLoop::forgetWindow()
{
    // The trial itself is kept; only its pointer to the window is dropped.
    if (defaultTrial)
        defaultTrial->setWindow(nullptr);
}

// Runs one list and returns the responses gathered on this level only; those of nested lists go to
// the method or design that started them. The abort flag and the log are tested before each step,
// so a running event is not cut off here.
Array ExperimentTrialLoop::Run(const EventList& events, const std::optional<Dictionary>& withData,
                               const std::optional<Dictionary>& withInfo)
{
    Array responses;
    // Is 1 while the outermost list runs and one higher for each nested list. runStep uses it to
    // recognise a procedure that stands outside any method.
    ++depth;
    std::size_t i = 0;
    while (i < events.size() && !state.aborted && !log.IsError()) {
        RunEvent* event = events[i].get();
        if (!event) {
            ++i;
            continue;
        }
        appLogf("Running Event #%d: %s", int(i), Utf8Text(event->getEventName()).c_str());
        // On false the index stays, and the same event is run again for its next trial. A method
        // with 40 trials thus takes 41 steps: 40 that return false and a last one that finds it
        // finished.
        if (runStep(*event, withData, withInfo, responses))
            ++i;
    }
    --depth;
    return responses;
}

// Returns true when the list may move on and false when this event has to be run again.
bool ExperimentTrialLoop::runStep(RunEvent& event, const std::optional<Dictionary>& data,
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
            const long code = procedure->Run(data);
            // Added before trialEnded, so the response is in the list when the trial is recorded.
            appendResponse(responses, code, event, procedure->answeredUnsure());
            // A procedure outside any method is a trial of its own.
            if (depth == 1)
                trialEnded();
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
    // Also reached when an event of a known family lacks the trial object it needs. Returning true
    // skips it; false would make Run repeat it without end.
    appLogf("Unknown Event %ld", type);
    return true;
}

// Closes a trial on any level, so a trial of a design that contains a method trial passes here
// after the inner one. An aborted trial is not counted as finished, but the report and the journal
// are still brought up to date.
void ExperimentTrialLoop::trialEnded()
{
    if (!state.aborted)
        ++finished;
    // The report is synced first because the journal entry stores the number of live records,
    // which has to include this trial.
    report.syncLiveReport();
    journal.endTrial(int(variables.getTrial().toFloat()), report.liveRecordCount());
    // The callback is taken out before it is called, so it runs once, after the first trial has
    // been entered in the journal.
    if (firstTrialRecorded)
        std::exchange(firstTrialRecorded, nullptr)();
}

// Raises the trial number by one and stores it. The variable is 0 after the reset in
// runDesignTrial, so the next trial counted is number 1.
int ExperimentTrialLoop::countTrial()
{
    const int trial = int(variables.getTrial().toFloat() + 1.0f);
    variables.setTrialWith(Value(trial));
    appLogf("Trial #%d", trial);
    return trial;
}

// Runs one trial of a method and returns false, so that Run comes back to it; the test at the top
// ends the series. The start time is taken before Prerun and therefore covers the choice of the
// stimulus as well as the children.
bool ExperimentTrialLoop::runMethodTrial(RunEvent& event, TrialMethod& method, const std::optional<Dictionary>& info)
{
    if (method.isEventFinished())
        return true;
    const double start = GetSecsSinceStartTime();
    // A single instance continues the common count. With several instances each has its own count,
    // so the number comes from the current one: an index of 4 is shown as trial 5.
    if (method.nbInstances() == 1) {
        countTrial();
    } else {
        // The trial of the current instance, read before the method chooses the next one.
        const int trial = method.getTrialAtCurrentIndex() + 1;
        variables.setTrialWith(Value(trial));
        appLogf("Trial #%d", trial);
    }
    // Has to come before the children run, because they receive the variable that the method holds
    // for its current instance afterwards.
    method.Prerun(info);
    const EventList* children = event.getChildrenEventList();
    const Array childResponses =
        children ? Run(*children, method.getVariableAtCurrentIndex(), std::nullopt) : Array();
    method.Run(childResponses, info, start);
    trialEnded();
    WaitNextTrial();
    return false;
}

bool ExperimentTrialLoop::runAdjustmentTrial(RunEvent& event, AdjustmentTrials& adjustment,
                                             const std::optional<Dictionary>& info, Array& responses)
{
    if (adjustment.isEventFinished())
        return true;
    // With several instances the trial number is not changed here.
    if (adjustment.nbInstances() == 1)
        countTrial();
    adjustment.Prerun(info);
    const long code = adjustment.Run(adjustment.getVariableAtCurrentIndex(), info);
    trialEnded();
    WaitNextTrial();
    // The adjustment's own answer goes into the list of its level, while a method trial keeps its
    // children's responses for itself.
    appendResponse(responses, code, event);
    return false;
}

// Runs one trial of a design. A self-managed design counts the trial itself and gives its children
// the trial's variables; any other design passes only its event information and leaves counting to
// the methods inside it.
bool ExperimentTrialLoop::runDesignTrial(RunEvent& event, TrialDesign& design)
{
    if (design.isEventFinished()) {
        // Sets the count back so that trials counted after this design start again at 1.
        if (design.getSelfManaged())
            variables.setTrialWith(Value(0));
        return true;
    }
    const double start = GetSecsSinceStartTime();
    const Dictionary info = design.getEventInformation();
    std::optional<Dictionary> data;
    if (design.getSelfManaged()) {
        countTrial();
        data = design.getTrialVariable();
        if (data)
            appLog(QStringLiteral("Current Variables: %1").arg(conditionsText(Array{*data})));
        // Stimuli directly under the design run with the default trial, so it needs the condition
        // of this trial too.
        if (defaultTrial)
            defaultTrial->setCondition(data);
    }
    const EventList* children = event.getChildrenEventList();
    const Array childResponses = children ? Run(*children, data, info) : Array();
    design.Run(childResponses, start);
    trialEnded();
    WaitNextTrial();
    return false;
}

// Without bit 0 in options the events run once. With it the list is repeated until the run is
// aborted.
void ExperimentTrialLoop::runTrials(const EventList& events, int options)
{
    // Lives until the function returns, so both the single run and the repeated one are covered
    // and normal scheduling is restored on either way out.
    const RealtimeScope realtime(display.getFrameDuration());
    if (!(options & kRepeatUntilAborted)) {
        Run(events, std::nullopt, std::nullopt);
        return;
    }
    // A pass over methods that have all finished presents nothing, so Escape is also watched here.
    while (!state.aborted) {
        Run(events, std::nullopt, std::nullopt);
        WaitSecs(kPassPoll);
        if (waits.isEscapeDown()) {
            // Waits for the key to come up, so that the same press is not read again by whatever
            // listens for Escape next.
            waits.WaitEscapeRelease();
            state.aborted = true;
        }
    }
}

// Called after the trial has been recorded, so a pause of any length cannot delay the entry in the
// journal.
void ExperimentTrialLoop::WaitNextTrial()
{
    // An error ends the session at this trial (a journal that cannot be written among others): the
    // subject is not kept waiting for a trial that will not come.
    if (log.IsError())
        return;
    switch (nextTrial.mode) {
    case kNextTrialAutomatic:
        return;
    case kNextTrialSelfPaced:
        appLog(QStringLiteral("Waiting for next trial start..."));
        waitForNextTrialInput(nextTrial.event.waitRelease ? kPressAndRelease : kPress);
        return;
    case kNextTrialPause: {
        nextTrial.event.duration = kPauseListening;
        // A copy, so that the Escape keyboard is set for this listening only and not in the shared
        // settings.
        WaitGenericInputEvent listening = nextTrial.event;
        // Escape ends the listening at once, like a time-out.
        listening.escapeHID = waits.GetKeyboardHID();
        const double pressed = WaitEventSince(
            listening, std::nullopt, WaitFlags::FirstResponse | WaitFlags::Duration | WaitFlags::Release);
        // A negative result means that the pause input was not pressed in time, and the next trial
        // follows without a pause.
        if (pressed < 0.0)
            return;
        display.ShowMessage("Press again the 'Pause' key/button to start again");
        appLog(QStringLiteral("Waiting for next trial to start..."));
        // Waits for a full press and release, so that the key is up again when the next trial
        // starts.
        waitForNextTrialInput(kPressAndRelease);
        return;
    }
    default:
        return;
    }
}

// Waits without a time limit for the configured input, with the Escape keyboard passed to every
// wait. The release mode comes from the caller: a press alone, or a press and its release.
void ExperimentTrialLoop::waitForNextTrialInput(long releaseMode)
{
    const WaitGenericInputEvent& input = nextTrial.event;
    // Without the device nothing could end the wait; the set-up refuses such a run.
    if (!nextTrial.device)
        return;
    switch (input.theDevice) {
    case ResponseDevice::Keyboard:
        // Without a key event there is nothing to wait for, and the next trial starts at once.
        if (input.Event.whichKeys)
            WaitKeyboardUntilEvent(nextTrial.device, releaseMode, *input.Event.whichKeys, waits.GetKeyboardHID());
        return;
    case ResponseDevice::ButtonBox:
        WaitBBoxUntilEvent(nextTrial.device, releaseMode, input.Event.whichButton, waits.GetKeyboardHID());
        return;
    case ResponseDevice::Mouse:
    // Mice and gaming devices share one wait, since both answer with a button.
    case ResponseDevice::Gaming:
        WaitMouseUntilEvent(nextTrial.device, releaseMode, input.Event.whichButton, waits.GetKeyboardHID());
        return;
    default:
        // No wait takes place for such a device, so the trials follow one another as in the
        // automatic mode.
        appLog(QStringLiteral("Device %1 not yet supported in WaitNextTrial").arg(input.theDevice));
    }
}

}  // namespace tp
