#pragma once
// A shape child whose record is a small white square (a fixed shape payload): the element of the
// multi-element runs, drawn from its own record at every element.

#include "presentation/payloads/EventPayloads.h"
#include "support/runs/StandInEvent.h"

namespace tp::test {

class StandInShape final : public StandInEvent {
public:
    explicit StandInShape(const QString& name) : StandInEvent(EventType::Shape, name) {}
    GenericEvent ComputeStimulus(stimulusTrial*) override
    {
        GenericEvent record;
        record.eventype = EventType::Shape;
        record.timing = PayloadTiming::Fixed;
        ShapeStimulusInfo shape;
        shape.radius = 1.0f;
        shape.nbSides = 4;
        shape.envOrientation = 45.0f;
        record.descriptor = makePayload(shape);
        return record;
    }
};

}  // namespace tp::test
