#pragma once
// Creation records of the run-time events a test builds itself, filled as the run's factory fills
// them: the node's properties, kind and name, the children built before their parent, the run, and a
// tree node of the event's own (a leaf for a single stimulus, a group for an event over children).

#include "model/tree/SimpleTreeNode.h"
#include "runner/events/EventCreation.h"

#include <optional>
#include <utility>

namespace tp::test {

inline EventCreation leafRecord(const Dictionary& properties, const QString& kind, const QString& name,
                                RunContext* run)
{
    return EventCreation{properties, kind, name, std::nullopt, run,
                         SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, kind, false, 4)),
                         std::nullopt};
}

inline EventCreation groupRecord(const Dictionary& properties, const QString& kind, const QString& name,
                                 EventList children, RunContext* run)
{
    return EventCreation{properties, kind, name, std::move(children), run,
                         SimpleTreeNode::create(SimpleNodeData::groupDataWithName(name, kind, false, 4)),
                         std::nullopt};
}

}  // namespace tp::test
