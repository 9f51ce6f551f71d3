#pragma once
// The runner's side of its contract with the methods and procedures, which run trials rather than
// present once: what the event factory, the trial loop, the events report and the results collection
// ask of them. The methods and procedures subsystem implements these interfaces beside RunEvent; the
// runner reaches a method or procedure through them only: the event's family (EventTypes.h) says
// which to expect, and the event declares each it implements through RunEvent's capability
// accessors (trialProcedure(), trialMethod(), ...), which answer null for an event that is not one.
//
// Trial information and data are dictionaries or none: the information is what a trial design hands
// to the methods and adjustment procedures directly under it ("ConditionOrder", "TrialOrder"); the
// data is what a method hands to its children for the current trial (its current trial-list entry)
// or a self-managed trial design's current trial variables.

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"

#include <optional>

namespace tp {

// Every method and procedure: it has run all its trials, or is told so.
class FinishableEvent {
public:
    virtual ~FinishableEvent() = default;
    virtual bool isEventFinished() const = 0;
    virtual void setEventFinished() = 0;
};

// A procedure (nAFC, yes/no, discrimination): one trial per pass of the trial loop.
class TrialProcedure : public virtual FinishableEvent {
public:
    // Runs one trial with the data and answers its response code (1 to 14, 255 aborted); 0 has
    // nothing to report.
    virtual long Run(const std::optional<Dictionary>& data) = 0;
    // Whether the last trial's answer was "unsure": a yes/no scored against its signal gives an
    // unsure answer the code of a miss, which alone does not tell it from a "no".
    virtual bool answeredUnsure() const { return false; }
};

// How a run ended before all its events finished.
enum class EarlyEnd { StoppedByUser, StoppedByError };

// What the staircase, constant-stimuli and Bayesian methods and the adjustment procedure share:
// interleaved instances, whose level is chosen before each trial.
class LevelTrials : public virtual FinishableEvent {
public:
    // The run ended before the event finished: each instance that ran trials without finishing
    // states what it has in its last report entry, as a finished one states its result, so that the
    // session's data file keeps it. Nothing by default.
    virtual void runEndedEarly(EarlyEnd how) { (void)how; }

    // The number of interleaved instances (staircases, conditions).
    virtual int nbInstances() const = 0;
    // Chooses the instance and level of the next trial and writes the level into the event's level
    // variable.
    virtual void Prerun(const std::optional<Dictionary>& info) = 0;
    // The data handed to the children for the current trial (the current instance's trial-list
    // entry), or none.
    virtual std::optional<Dictionary> getVariableAtCurrentIndex() = 0;
    // The variables of an instance (its trial-list entry), or none; the results attach them to the
    // records of the report entries that name the instance.
    virtual std::optional<Dictionary> getVariableAtIndex(int index) const = 0;
};

// A staircase, constant-stimuli or Bayesian method: trial after trial at its place in the list
// until it reports itself finished.
class TrialMethod : public LevelTrials {
public:
    // The number of trials the current instance has run (0-based count).
    virtual int getTrialAtCurrentIndex() const = 0;
    // After the children ran: scores their responses, updates, chooses the next instance, adds and
    // writes its report entry and marks itself finished when done. startTime is in seconds since
    // the run's start time.
    virtual void Run(const Array& responses, const std::optional<Dictionary>& withInfo, double withStartTime) = 0;
};

// The adjustment procedure: one adjustment trial per pass, at its place until it is finished.
class AdjustmentTrials : public LevelTrials {
public:
    // Runs one adjustment trial and answers its response code (0: nothing to report).
    virtual long Run(const std::optional<Dictionary>& data, const std::optional<Dictionary>& withInfo) = 0;
};

// The trial design: it is built before its children, which it hands its trial list; self-managed,
// it sets the variables of each trial itself, else the methods under it do.
class TrialDesign : public virtual FinishableEvent {
public:
    // The trial list handed to the direct children when they are built.
    virtual Array getTrialsList() const = 0;
    // The information for the children: "ConditionOrder" and "TrialOrder".
    virtual Dictionary getEventInformation() const = 0;
    virtual bool getSelfManaged() const = 0;
    virtual void setSelfManaged(bool selfManaged) = 0;
    // Takes the child events, built after the design itself.
    virtual void setTheChildrenList(EventList children) = 0;
    // The variables of the current trial, or none past the last one.
    virtual std::optional<Dictionary> getTrialVariable() const = 0;
    // Ends a trial with the children's responses: advances, reports, and marks the design finished
    // after its last trial.
    virtual void Run(const Array& responses, double withStartTime) = 0;
};

}  // namespace tp
