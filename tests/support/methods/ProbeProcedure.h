/*
 * Builds a procedure event from a test's properties, run, services and children, and opens up its
 * inherited members. The public constructor packs these into an EventCreation with a new leaf node
 * and hands it to the private one, which passes it to the base. The using-declarations then let a
 * test call the base's own code and set its fields directly.
 */
#pragma once
// The procedure base on its own, for tests: a procedure that runs no trial of its own and lets the
// test read and set the state the base keeps for its subclasses.

#include "methods/procedures/ProcedureEvent.h"
#include "model/tree/SimpleTreeNode.h"

namespace tp::test {

class ProbeProcedure final : public ProcedureEvent {
public:
    // Without a children argument the creation holds an empty list, not nullopt. The temporary
    // creation lives until the private constructor has returned.
    ProbeProcedure(const Dictionary& properties, RunContext* run, ProcedureServices* services,
                   std::optional<EventList> children = EventList{})
        : ProbeProcedure(EventCreation{properties, QStringLiteral("Procedure"), QStringLiteral("Probe"),
                                       std::move(children), run,
                                       SimpleTreeNode::create(SimpleNodeData::leafDataWithName(
                                           QStringLiteral("Probe"), QStringLiteral("Procedure"), false, 4)),
                                       std::nullopt},
                         services)
    {
    }

    void NSLog() const override { DefaultLog(); }
    // Returns 0 at once and ignores the trial data, so state a test has set is still there after a
    // run.
    long Run(const std::optional<Dictionary>&) override { return 0; }

    // Read anew from the node's data at each call, so a change made after construction shows.
    int validity() const { return simpleNodeData(getEventNode())->isValid(); }
    // Neither the list nor the index is checked: the procedure must have children and i must be
    // below their number. The list keeps ownership.
    RunEvent& child(std::size_t i) const { return *(*getChildrenEventList())[i]; }

    using ProcedureEvent::CollectRT;
    using ProcedureEvent::EndTime;
    using ProcedureEvent::Feedback;
    using ProcedureEvent::FrameDuration;
    using ProcedureEvent::ISI;
    using ProcedureEvent::MultipleResponseCollectionProperties;
    using ProcedureEvent::MultipleResponseCollectionReport;
    using ProcedureEvent::RTdelayMean;
    using ProcedureEvent::RTdelayRange;
    using ProcedureEvent::RTdelayType;
    using ProcedureEvent::ResponseEndStimulus;
    using ProcedureEvent::ResponsePostStimulus;
    using ProcedureEvent::ResponseTime;
    using ProcedureEvent::ResponseTimeLimited;
    using ProcedureEvent::StartTime;
    using ProcedureEvent::inputEventforInterval;
    using ProcedureEvent::lastIntervalInput;
    using ProcedureEvent::poststimulusRT;
    using ProcedureEvent::preRTduration;
    using ProcedureEvent::prestimulusRT;
    using ProcedureEvent::stimulusRT;
    using ProcedureEvent::tagISI;
    using ProcedureEvent::tagResponseTime;
    using ProcedureEvent::theElements;
    using ProcedureEvent::trial;
    using ProcedureEvent::waitBeforePresentation;

private:
    // A named rvalue reference is an lvalue here, so the base receives the caller's temporary
    // itself, not a copy made for this call.
    ProbeProcedure(EventCreation&& creation, ProcedureServices* services)
        : ProcedureEvent(EventType::NAFC, creation, services)
    {
    }
};

}  // namespace tp::test
