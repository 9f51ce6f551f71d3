#pragma once
// The base of every run-time event made of child events: the composed intervals (static, dynamic,
// timeline, conditional, association) and the multi-element intervals. It holds the children as
// the factory built them (before their parent), reads the interval's duration and onset and its
// control settings, collects the run variables of the interval and its children, and gives the
// static and dynamic intervals their single-record presentation: the record built at onset 0 with
// the settings every record of an interval carries, started at the trial's running onset, or
// presented on its own with its report entry.
//
// Built once when the run is set up, destroyed with the run's event list; the run's thread only.

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"
#include "runner/events/PresentableEvent_p.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tp {

class stimulusTrial;

class IntervalEvent : public PresentableEvent {
public:
    // Logs "dealloc IntervalEvent '<name>'".
    ~IntervalEvent() override;

    // False when the properties could not make an interval (the creator then answers none).
    bool initialised() const { return isInitialised; }

    const EventList* getChildrenEventList() const override { return &childrenEventList; }
    // The interval's own variables, then each child's in order (children that are intervals give
    // their own children's), without repeats; a child's [$name] (its last drawn value) counts as
    // [name], since the interval draws it.
    QStringList getVarsList() const override;

    // Reads "Duration" (a parameter in seconds; absent or "undefined": maxDuration, with a run
    // warning except for an association) and the onset inside a timeline ("Onset", a plain number,
    // counted only with "OnsetMode": 1 selects ISI, any other value SOA; "SOAEvent" names the
    // event it refers to).
    void setTimeInfo(const Dictionary& properties, float withMaxDuration);

    // The single-record start of the static and dynamic intervals: a fresh report entry, the
    // record computed for the trial at onset 0, placed at the trial's running onset (which moves on
    // by its duration) and appended to the trial; answers the entry with "StartTime" and "Prefly".
    std::optional<Dictionary> Start(stimulusTrial* trial) override { return startRecord(trial, false); }
    // Presents the interval on its own with the trial (the run's default trial), sized for the
    // records getNbEvents answers, its report entry closed with the presentation's timing.
    void Run(stimulusTrial* trial) override;
    // The records the interval adds to a trial: one.
    int getNbEvents(stimulusTrial* trial) override;

protected:
    // The base reading of every interval from its creation record: identity, children (moved out of
    // the record, owned from here on) and control settings; a termination device the run has not
    // set up is the error 0x801 and the interval is not made (initialised() false). The duration and
    // onset are read by the subclass (setTimeInfo), which also reads its own properties.
    IntervalEvent(long eventType, EventCreation& creation);

    void setInitialised(bool ok) { isInitialised = ok; }

    // The single-record start, the record computed with the contrast-reversed textures when asked.
    std::optional<Dictionary> startRecord(stimulusTrial* trial, bool negative);
    // The record of one presentation at onset 0; kinds that make contrast-reversed textures take
    // the flag, the others compute their one record.
    virtual GenericEvent computeRecord(stimulusTrial* trial, bool negative);

    // The start of every record the interval computes: the console line, the variables read again
    // when the trial asks for it, the report entry opened when none is, a duration that depends on
    // per-trial variables evaluated for the trial, and the record's eye mask.
    GenericEvent openRecord(stimulusTrial* trial);
    // What every record of the interval carries besides its type, timing and payload: its duration
    // (the interval's), onset 0 and frames 0 to the end of the duration, and the settings of
    // fillRecordSettings.
    void finishRecord(GenericEvent& record, stimulusTrial* trial);

    // What the compositions that stand for one chosen child (conditional, association) do with it.
    // Its record, its duration becoming the interval's; an empty record, which draws nothing and
    // which a containing timeline leaves out, without one.
    GenericEvent computeChosenChild(RunEvent* child, stimulusTrial* trial);
    // A fresh report entry; the child started on the trial (it appends its own records) with its
    // entry as "ChildReport", or the console line undefinedReport when it gives none (or there is no
    // child, when undefinedWithoutChild); answers the entry with "StartTime" and "Prefly".
    std::optional<Dictionary> startChosenChild(RunEvent* child, stimulusTrial* trial, const QString& undefinedReport,
                                               bool undefinedWithoutChild);

    // Hooks of the presentation on its own: what precedes its start, what precedes the frame loop
    // once the trial holds its records, and whether the screen is cleared with the interval's own
    // clear colour (else the run's background).
    virtual void prepareRunAlone() {}
    virtual void beforeFrameLoop(stimulusTrial*) {}
    virtual bool clearsWithOwnColour() const { return true; }
    // The capacity of the trial's list on its own: the records getNbEvents answers.
    virtual unsigned recordsOnItsOwn(stimulusTrial* trial);

    EventList childrenEventList;

private:
    bool isInitialised = true;
};

// The creation function every interval kind offers the factory: the interval when its properties
// made one, else none (it has logged why).
template <typename Interval> std::unique_ptr<Interval> createInterval(EventCreation& creation)
{
    auto interval = std::make_unique<Interval>(creation);
    if (!interval->initialised())
        return nullptr;
    return interval;
}

}  // namespace tp
