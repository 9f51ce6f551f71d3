/*
 * Sorts event type codes into families by searching one constant table. holdsChildEvents in the
 * header rests on the same lookup, so a code without a row counts as holding no child events. No
 * state is kept, so calls may come in any order.
 */
#include "runner/events/EventTypes.h"

#include "model/parameters/PresentationRecords.h"

namespace tp {
namespace {

struct TypeFamily {
    std::int32_t type;
    EventFamily family;
};

// A type code needs a row here to get a family. The first match wins, so a code listed twice would
// take the family of its upper row.
constexpr TypeFamily kFamilies[] = {
    {EventType::Text, EventFamily::Stimulus},
    {EventType::Image, EventFamily::Stimulus},
    {EventType::Movie, EventFamily::Stimulus},
    {EventType::Sound, EventFamily::Stimulus},
    {EventType::Plate, EventFamily::Stimulus},
    {EventType::ContrastStimulus, EventFamily::Stimulus},
    {EventType::Shape, EventFamily::Stimulus},
    {EventType::NAFC, EventFamily::Procedure},
    {EventType::YesNo, EventFamily::Procedure},
    {EventType::Adjust, EventFamily::Procedure},
    {EventType::Disc, EventFamily::Procedure},
    {EventType::Staircase, EventFamily::Method},
    {EventType::ConstantStimuli, EventFamily::Method},
    {EventType::TrialDesign, EventFamily::Method},
    {EventType::Bayesian, EventFamily::Method},
    {EventType::StaticComposition, EventFamily::Interval},
    {EventType::DynamicComposition, EventFamily::Interval},
    {EventType::TimelineComposition, EventFamily::Interval},
    {EventType::ConditionalComposition, EventFamily::Interval},
    {EventType::AssociationComposition, EventFamily::Interval},
    {EventType::RandomDotSet, EventFamily::Interval},
    {EventType::MultiElementField, EventFamily::Interval},
    {EventType::SampledShapeField, EventFamily::Interval},
};

}  // namespace

EventFamily eventFamily(long eventType)
{
    for (const TypeFamily& entry : kFamilies)
        if (entry.type == eventType)
            return entry.family;
    return EventFamily::Unknown;
}

}  // namespace tp
