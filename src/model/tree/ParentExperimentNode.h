#pragma once
// The experiment that encloses a tree node, whose display settings apply to the events below it.

#include "model/tree/TreeNode.h"

namespace tp {

// The nearest node of kind "Experiment" at or above the node, or null.
TreeNode::Ptr findParentExperimentNode(const TreeNode::Ptr& node);

}  // namespace tp
