#pragma once
// The trial loop: an event list walked by type. Stimuli and intervals are presented once on the
// default trial, procedures run one trial and answer a response code, and methods and trial designs
// stay at their place, trial after trial, running their children through the same loop, until they
// report themselves finished. The responses of one level go back to the event that owns the level.
// Between trials the loop waits for the next-trial input when the control settings ask for it. The
// loop stops on the run's abort flag and on the first run error.
//
// The loop runs once per trial: its own work allocates nothing but the response records and, at a
// trial's end, the session journal's text of that trial, and its log lines are formatted on the stack.
// Each method, adjustment and trial-design trial, and each procedure outside them, ends with the
// journal's trial mark, made durable before the next trial begins.
//
// Ownership: the default trial (the trial state of the stimuli run outside a procedure) is owned.

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tp {

class AdjustmentTrials;
class ExperimentDisplay;
class ExperimentLog;
class ExperimentReport;
class SessionJournal;
class ExperimentWaits;
class RunEvent;
class RunVariables;
class TrialDesign;
class TrialMethod;
class stimulusTrial;
struct NextTrialSettings;
struct RunState;

class ExperimentTrialLoop {
public:
    ExperimentTrialLoop(RunState& state, ExperimentLog& log, RunVariables& variables, NextTrialSettings& nextTrial,
                        ExperimentWaits& waits, ExperimentDisplay& display, SessionJournal& journal,
                        ExperimentReport& report);
    ~ExperimentTrialLoop();
    ExperimentTrialLoop(const ExperimentTrialLoop&) = delete;
    ExperimentTrialLoop& operator=(const ExperimentTrialLoop&) = delete;

    // Runs the list by event type until its end, an abort or a logged error; answers the response
    // records {"Response", "EventName"} of the procedure trials of this level, in order, with "Unsure"
    // true where the answer was the unsure one.
    Array Run(const EventList& events, const std::optional<Dictionary>& withData,
              const std::optional<Dictionary>& withInfo);
    // The top-level list under real-time scheduling: once, or with options bit 0 again and again
    // until the user aborts.
    void runTrials(const EventList& events, int options);
    // Between the trials of methods and trial designs: nothing ("Automatic"), the next-trial input
    // ("Self-Paced"), or half a second of listening for the pause input ("Pause").
    void WaitNextTrial();

    // The trials that ended without the run being aborted in them: the trial a stop cut short is
    // in the session's data (its answer "Aborted") but was never finished.
    int finishedTrials() const { return finished; }
    // Told once, when the journal's first trial mark is durable: the session has begun.
    void setFirstTrialRecorded(std::function<void()> told) { firstTrialRecorded = std::move(told); }

    stimulusTrial* getDefaultTrial() const { return defaultTrial.get(); }
    void setDefaultTrial(std::unique_ptr<stimulusTrial> trial);
    // The default trial lets go of the window, before the window closes.
    void forgetWindow();

private:
    // Each step answers whether the loop moves past the event.
    bool runStep(RunEvent& event, const std::optional<Dictionary>& data, const std::optional<Dictionary>& info,
                 Array& responses);
    bool runMethodTrial(RunEvent& event, TrialMethod& method, const std::optional<Dictionary>& info);
    bool runAdjustmentTrial(RunEvent& event, AdjustmentTrials& adjustment, const std::optional<Dictionary>& info,
                            Array& responses);
    bool runDesignTrial(RunEvent& event, TrialDesign& design);
    // A trial has ended: its entries and mark go to the session journal, made durable.
    void trialEnded();
    // [TRIAL] + 1, set and logged.
    int countTrial();
    void waitForNextTrialInput(long releaseMode);

    RunState& state;
    ExperimentLog& log;
    RunVariables& variables;
    NextTrialSettings& nextTrial;
    ExperimentWaits& waits;
    ExperimentDisplay& display;
    SessionJournal& journal;
    ExperimentReport& report;
    int depth = 0;  // of the nested lists being run; 1 is the top level
    int finished = 0;
    std::function<void()> firstTrialRecorded;
    std::unique_ptr<stimulusTrial> defaultTrial;
};

}  // namespace tp
