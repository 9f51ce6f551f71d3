#pragma once
// The events a timeline, a conditional or an association composition can hold as children: every
// drawable single stimulus and every composed or multi-element interval. Each composition refuses
// its own kind among them (a timeline cannot hold a timeline, a conditional composition cannot map
// a condition to another conditional one); the association holds them all.

#include "model/parameters/PresentationRecords.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tp {

inline constexpr std::int32_t kComposableEvents[] = {
    EventType::ContrastStimulus,       EventType::Shape,
    EventType::Image,                  EventType::Text,
    EventType::Movie,                  EventType::Sound,
    EventType::Plate,                  EventType::StaticComposition,
    EventType::DynamicComposition,     EventType::TimelineComposition,
    EventType::ConditionalComposition, EventType::AssociationComposition,
    EventType::RandomDotSet,           EventType::MultiElementField,
    EventType::SampledShapeField,
};

// True when a composition of the given kind can hold an event of the type; refused is the
// composition's own kind, or EventType::None when it refuses none.
constexpr bool isComposable(long type, long refused)
{
    return type != refused && std::find(std::begin(kComposableEvents), std::end(kComposableEvents), type)
                                  != std::end(kComposableEvents);
}

}  // namespace tp
