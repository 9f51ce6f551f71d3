#pragma once
// The families of run-time events by type code (EventType in model/parameters/PresentationRecords.h):
// what the report collection, the results collection and the trial loop need to know of a code.

#include <cstdint>

namespace tp {

enum class EventFamily {
    Unknown,
    Stimulus,   // a single stimulus: text, image, movie, sound, plate, contrast stimulus, shape
    Interval,   // a composed or multi-element interval, which holds child events
    Procedure,  // holds child events; runs one trial and returns a response code
    Method,     // holds child events; runs trial after trial until it reports itself finished
};

EventFamily eventFamily(long eventType);

// Intervals, procedures and methods hold child events (getChildrenEventList).
inline bool holdsChildEvents(long eventType)
{
    const EventFamily family = eventFamily(eventType);
    return family == EventFamily::Interval || family == EventFamily::Procedure || family == EventFamily::Method;
}

}  // namespace tp
