#pragma once
// The interface every run-time event answers: the single stimuli, the composed and multi-element
// intervals, the procedures and the methods. The runner, the events report and the results, and the
// intervals and procedures that present child events rely on these operations only.
//
// The base keeps what all families share and do alike: the identity of the event (type code, kind,
// name, tree node, the run as a RunContext), its report entries, the names of the run variables its
// parameters use and its fatal error. Families answer the rest: the parameter call-backs of
// EventContext that differ (the stimulus duration, time-varying parameters), their settings dump,
// their children, and, for single stimuli and intervals, the presentation operations (whose defaults
// here describe an event that presents nothing). The operations of methods and procedures that
// drive trials are the runner's contract with those families (TrialEvents.h); what else an event is
// (a method, a procedure, a contrast stimulus) it declares through the capability accessors, so the
// runner never casts.
//
// Words of the system that read oddly at first and are kept because logs, reports and stored files
// use them:
//   NSLog     every event's "log your settings": it writes the event's settings to the application
//             log once, after the factory has built it.
//   UNVALID   the word the console lines use for a value outside a parameter's choices
//             ("UNVALID MOTION TYPE!!!").
//   TAG       the kind of a compact per-set parameter of a multi-element set: a constant, or the index
//             of the parameter's text (TaggedValue_p.h).
//   nbframes  a count of frames (of a presentation, a texture sequence or a lifetime); nb is "number of".
//   tags      the run's variables, stored by bracketed name ("[TRIAL]", "[myVar]").

#include "model/parameters/PresentationRecords.h"
#include "model/services/EventContext.h"
#include "model/values/PropertyList.h"
#include "runner/events/EventCreation.h"
#include "runner/events/EventList_p.h"
#include "runner/events/RunContext.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tp {

class AdjustmentTrials;
class ContrastStimulus;
class FinishableEvent;
class LevelTrials;
class StaticInterval;
class TreeNode;
class TrialDesign;
class TrialMethod;
class TrialProcedure;
class stimulusTrial;

class RunEvent : public EventContext {
public:
    ~RunEvent() override;
    RunEvent(const RunEvent&) = delete;
    RunEvent& operator=(const RunEvent&) = delete;

    // Identity.
    long getEventType() const { return eventType; }
    // The kind given by the factory (the node's category); written into every report entry as "Kind".
    QString getEventKind() const { return eventKind; }
    QString getEventName() const override { return eventName; }
    std::shared_ptr<TreeNode> getEventNode() const override { return eventNode; }
    // The run the event belongs to; null for an event made outside a run.
    RunContext* runContext() const override { return run; }

    // Report entries: one dictionary per presentation, trial or method step, in the order added.
    Array getReport() const { return report; }
    // Appends an entry; returns its index (0 for the first).
    virtual int addReport(const Dictionary& entry);
    // Writes one entry to the live events report, or to the application log when the report is not
    // written live (RunServices::LogReport). Writing does not add the entry.
    virtual void LogReport(const Dictionary& entry);

    // The bracketed names of the run variables the event's parameters use, without repeats.
    virtual QStringList getVarsList() const { return varList; }
    void addToVarList(const QString& key) override;
    // Evaluates each variable once (application-log line "\t[name] = value") and marks the event's
    // node invalid when this raised the run's first error.
    virtual void updateVarList();

    void setFatalError(long code) override { fatalError = code; }
    // 0, or the code of the last error the event reported.
    long getFatalError() const { return fatalError; }

    // Writes the event's settings to the application log; the factory sends it once after creation.
    virtual void NSLog() const = 0;

    // The child events in order; null for an event that holds none (or whose list is not set yet).
    virtual const EventList* getChildrenEventList() const { return nullptr; }
    // The bracketed name of the variable an association interval picks its event by; a null string
    // for every other event.
    virtual QString getParamName() const { return {}; }

    // Presentation (single stimuli and intervals).
    // The drawable record of one presentation, with a new pending report entry; trial may be null.
    virtual GenericEvent ComputeStimulus(stimulusTrial* trial);
    // Computes the record, places it at the trial's running onset and appends it to the trial's
    // list, advancing the onset by the event's duration; returns the pending report entry.
    virtual std::optional<Dictionary> Start(stimulusTrial* trial);
    // Presents the event once on its own, with its report entry.
    virtual void Run(stimulusTrial* trial);
    // Closes the pending report entry with the presentation's timing.
    virtual void End(const TimingResult& result);
    // The number of drawable records the event adds to a trial.
    virtual int getNbEvents(stimulusTrial* trial);
    virtual void setStimDuration(float seconds);
    // Onset in seconds inside an enclosing timeline, its kind (0 none, 1 SOA, 2 ISI) and the name of
    // the event it refers to.
    virtual float getStimOnset() const { return 0.0f; }
    virtual long getOnsetType() const { return 0; }
    virtual QString getSoaIsiEvent() const { return {}; }
    // Seconds of the event's share of a dynamic composition's cycle ("DynDuration"; -1 when no
    // duration was set for it): answered by the events a dynamic composition shows.
    virtual float getDynDuration() const { return 0.0f; }
    // The child an association interval presents for the trial; null for every other event (and for
    // an association without a current child).
    virtual RunEvent* getCurrentEvent(stimulusTrial*) { return nullptr; }

    // Capabilities: the interface the event also implements, answered by the families that
    // implement it; null for an event that is not one.
    // Every method and procedure.
    virtual FinishableEvent* finishableEvent() { return nullptr; }
    // A procedure (the adjustment procedure included).
    virtual TrialProcedure* trialProcedure() { return nullptr; }
    // The staircase, constant-stimuli and Bayesian methods.
    virtual TrialMethod* trialMethod() { return nullptr; }
    // The adjustment procedure.
    virtual AdjustmentTrials* adjustmentTrials() { return nullptr; }
    // The methods and the adjustment procedure, whose report entries name interleaved instances.
    virtual const LevelTrials* levelTrials() const { return nullptr; }
    // The trial design.
    virtual TrialDesign* trialDesign() { return nullptr; }
    // A stimulus of the stimulus generation that composed intervals and element sets draw from.
    virtual ContrastStimulus* contrastStimulus() { return nullptr; }
    // A static composition, which a dynamic composition shows with its contrast reversed as a whole.
    virtual StaticInterval* staticComposition() { return nullptr; }

protected:
    // The identity of the event from its creation record: its kind, name, run (not owned) and tree
    // node.
    RunEvent(long type, const EventCreation& creation);

    // Families whose code is known only after the base is made set it here.
    void setEventType(long type) { eventType = type; }
    // What updateVarList does, over the given names.
    void logVariableValues(const QStringList& names);
    long reportIndex() const { return lastReportIndex; }

private:
    long eventType;
    QString eventKind;
    QString eventName;
    RunContext* run;
    std::shared_ptr<TreeNode> eventNode;
    long fatalError = 0;
    QStringList varList;
    Array report;
    int lastReportIndex = -1;
};

}  // namespace tp
