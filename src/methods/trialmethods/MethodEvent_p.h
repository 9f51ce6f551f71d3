#pragma once
// The base of the psychophysical methods (staircase, constant stimuli, trial design, Bayesian). A
// method controls trials: before each one it chooses the level of its dependent variable and writes
// it into a run variable, the runner runs the procedures under it, and after the trial the method
// scores their response codes, chooses the instance of the next trial, adds a report entry and
// decides whether it has finished. The runner repeats the same method until it says so.
//
// How the runner drives a method:
// - The factory declares the method's level variable, builds its children, then creates the method
//   with the trial list of an enclosing trial design as data (none outside one).
// - Per trial, while the method is not finished: [TRIAL] is numbered (counted up for a method of
//   one instance, else the current instance's trials run plus one, read before Prerun), Prerun with
//   the trial design's information, the children run with getVariableAtCurrentIndex as data, and
//   Run(responses, info, startTime) scores the {"Response", "EventName"} records of the procedures.
// - After the run the results label each report entry with getVariableAtIndex of its
//   "Instance Index".
//
// Methods are built without their tree node and present nothing per frame: their duration is 0 and
// a time-varying parameter is evaluated per trial like any other.

#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"

#include <optional>

namespace tp {

class MethodEvent : public RunEvent, public virtual FinishableEvent {
public:
    // Logs "dealloc MethodEvent '<name>'".
    ~MethodEvent() override;

    float getStimDuration() const final { return 0.0f; }
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) final {}
    const EventList* getChildrenEventList() const override { return childrenEventList ? &*childrenEventList : nullptr; }

    bool isEventFinished() const override { return ismethodfinished; }
    void setEventFinished() override { ismethodfinished = true; }
    FinishableEvent* finishableEvent() override { return this; }

    // The number of interleaved instances; -1 for a method that has none of its own.
    virtual int nbInstances() const { return -1; }
    // The method's trial list (one entry per instance, or per trial of a trial design); none for a
    // method outside any trial design.
    const std::optional<Array>& getTrialsList() const { return TrialsList; }
    // Entry i of the trial list (the variables of instance i); none past its end or without list.
    std::optional<Dictionary> getVariableAtIndex(int i) const;
    // Sets every key of trial-list entry i except "ConditionName" as a run variable, to the number
    // its text reads; an index past the end, or no list, sets nothing.
    void setVariableWithTrialAtIndex(unsigned i);
    // The children that answer a response code per trial: nAFC, yes/no and discrimination
    // procedures (the adjustment procedure and stimuli are not counted).
    unsigned getNbProcedureResponses() const { return NbProcedureResponses; }
    // The names of those children, in child order: the runner's response records name their
    // procedure by it.
    const QStringList& getProcedureResponseNames() const { return procedureResponseNames; }
    // The level variable in bracket form; null for the trial design.
    const QString& getVariableName() const { return variableName; }
    // The level variable's name without its brackets, as the results name it ("Variable Name").
    QString getLevelName() const { return variableName.mid(1, variableName.size() - 2); }

    // Writes the entry, then, when it carries a fit whose estimate the judgement marked or that was
    // not made, its note as a warning of the run log: a reader of the session log meets the reason
    // and the marks without reading the entry.
    void LogReport(const Dictionary& entry) override;

protected:
    // Takes the children out of the record, counts the procedure children and logs "Number of
    // expected responses: %d". The record's run must be given; the children may be absent.
    MethodEvent(long type, EventCreation& creation);

    // Keeps the trial list handed down by an enclosing trial design. An empty list has no instance to
    // run: it is refused with a run error naming the method (false).
    bool setTrialsList(const std::optional<Array>& list);
    // The opening of a method that scores one answer per trial: exactly one procedure response
    // (refused otherwise, with the count as information), then the trial list as setTrialsList takes it.
    bool setUpOneResponseTrials(const std::optional<Array>& list);
    // Records the error code and logs its message with the information on the run log.
    void refuse(long code, const Value& info = Value());
    // Takes the level variable from "NameLevel" in bracket form. Refused with its error: an empty
    // name (0x403), or a variable the run already has (0x406). The factory's declaration of the
    // variable is kept for the run: the level reads without an error before its first value is set,
    // and a second method of that level is refused.
    bool setLevelVariable(const Dictionary& properties);
    // Logs the run error of a setting that keeps the method from running, "Error in <family> event
    // '<name>': <problem>"; false, for the set-up to return.
    bool setUpError(const QString& family, const QString& problem) const;
    // The settings dump's lines of a fitted function's lapse rate, chance level and criterion,
    // proportions written as the percentages they are ("\t\tMiss Rate: 2%").
    static void logFitRates(double missRate, double chanceLevel, double criterion);
    // Children given after creation (the trial design's, built after the design itself).
    void setChildren(EventList children) { childrenEventList = std::move(children); }

    // A new report entry with "Kind", "Name", "StartTime" (startTime, seconds since the run's start)
    // and "EndTime" (now).
    Dictionary reportEntry(double startTime) const;
    // The same with "Instance Index" (the instance that ran the trial) and "Trial Info".
    Dictionary reportEntry(double startTime, unsigned instance, const Dictionary& trialInfo) const;

    std::optional<Array> TrialsList;
    QString variableName;
    bool ismethodfinished = false;
    unsigned NbProcedureResponses = 0;

private:
    std::optional<EventList> childrenEventList;
    QStringList procedureResponseNames;
};

// A method of interleaved instances, answering the runner's trial contract (the staircase, the
// constant-stimuli and the Bayesian methods).
class InstanceMethod : public MethodEvent, public TrialMethod {
public:
    using RunEvent::Run;
    using TrialMethod::Run;

    std::optional<Dictionary> getVariableAtIndex(int index) const override
    {
        return MethodEvent::getVariableAtIndex(index);
    }

    TrialMethod* trialMethod() override { return this; }
    const LevelTrials* levelTrials() const override { return this; }

protected:
    using MethodEvent::MethodEvent;
};

}  // namespace tp
