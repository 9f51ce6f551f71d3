#pragma once
// What an event is made from: the record the event factory hands a family's creator, and that the
// creator hands on to the event's constructor (RunEvent(type, creation)).

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"

#include <QString>

#include <memory>
#include <optional>

namespace tp {

class RunContext;
class TreeNode;

struct EventCreation {
    // The node's properties, kind (its category) and name.
    Dictionary properties;
    QString kind;
    QString name;
    // The child events, built before their parent (intervals, procedures, methods other than the
    // trial design); none for the others.
    std::optional<EventList> children;
    // The run the event belongs to (not owned); null for an event made outside a run.
    RunContext* run = nullptr;
    // The tree node; none for methods, which are built without it.
    std::shared_ptr<TreeNode> node;
    // The trial list of an enclosing trial design, for methods and the adjustment procedure under one.
    std::optional<Array> data;
};

}  // namespace tp
