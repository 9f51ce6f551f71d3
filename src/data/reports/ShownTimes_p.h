#pragma once
// How long a run shows an event, read as the runner reads it, so that a report's durations are the
// run's and not the sheet's: a timeline lasts until its last stimulus ends, whatever its own
// duration says; the stimuli that make a multi-element field or a static composition are shown for
// as long as their field or composition, not for their own duration; the stimuli of a dynamic
// sequence, drawn in turns, have no duration of their own; a composition without a duration of its
// own takes the one the runner gives it.

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <optional>

namespace tp {

// The seconds the run shows the event of the node; none when they depend on the trial (a variable,
// an expression) or cannot be known before the run. A timeline's stimuli begin at their onsets,
// followed along their links (SOA from the linked stimulus's onset, ISI from its end).
std::optional<double> shownDuration(const TreeNode::Ptr& node);

// The node's working copy made to tell what the run does with it: "Duration" becomes the time the
// run shows it (removed when that is unknown, or inside a dynamic sequence, where the stored one
// would mislead), and a stimulus of a multi-element interval takes the interval's row for it,
// which is what the run reads, under the interval's kind ("RDK", "MEF" or "SSS").
void addShownTimes(Dictionary& properties, const TreeNode::Ptr& node);

}  // namespace tp
