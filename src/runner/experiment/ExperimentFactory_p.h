#pragma once
// The event factory: the experiment tree turned into run-time events once per run, level by level.
// Each child node is built by the creator registered for its category and sub-kind, after (or, for a
// trial design, before) its own children; every node processed is marked built (4) or faulty (-3)
// so that the designer can show the faulty ones. Any fault discards the level's list, and so the
// run. The events are made for the run they belong to, which they reach through their creation.

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"

#include <memory>
#include <optional>

namespace tp {

class ExperimentLog;
class RunContext;
class RunVariables;
class TreeNode;

class ExperimentFactory {
public:
    ExperimentFactory(RunContext& run, ExperimentLog& log, RunVariables& variables);

    // The events built from the node's children, in their order, each node marked 4 (built) or -3
    // (faulty); none when any child failed or an error has been logged in the run. withData is the
    // trial list of an enclosing trial design, handed to the methods and adjustment procedures
    // directly under it, each of which clears *isSelfManaged.
    std::optional<EventList> processGroupEvent(const std::shared_ptr<TreeNode>& node,
                                               const std::optional<Array>& withData, bool* isSelfManaged);
    // Marks every method and procedure of the list finished, their children first.
    void TerminateEvents(const EventList& events);

private:
    RunContext& run;
    ExperimentLog& log;
    RunVariables& variables;
};

}  // namespace tp
