#pragma once
// A list of run-time events in the tree's order. The list owns its events: the run call owns the
// top-level list for the run, and an interval, procedure or method owns the list of its children.

#include <memory>
#include <vector>

namespace tp {

class RunEvent;

using EventList = std::vector<std::unique_ptr<RunEvent>>;

}  // namespace tp
