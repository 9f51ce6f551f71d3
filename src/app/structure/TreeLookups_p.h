#pragma once
// What the property sheets, previews and reports look up in the experiment tree: the top-level
// node above a node, one of its properties, the condition names of the block designs above it,
// the chromatic mode and colour space of the experiment being edited, and where a run starts a
// variable.

#include "editors/base/DesignerServices.h"
#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QStringList>

namespace tp {

// The ancestor of a node (or the node itself) that lies directly under the root "OVRoot"; null for
// the root itself and for a node outside any tree.
TreeNode::Ptr findTopParentNode(const TreeNode::Ptr& node);

// The node's property under the key; null for no node or no such property.
Value getPropertyNode(const TreeNode::Ptr& node, const QString& key);

// The "ConditionName" of every block of the "BlockDesign" of the node and of each ancestor below
// the root, the node's own first. A "BlockDesign" that is not a list, and blocks that are not
// dictionaries, name no conditions.
QStringList retrieveConditionsList(const TreeNode::Ptr& node);

// The value a run starts the user variable with, from the nearest node at or above the node that
// sets it: a staircase or an adjustment whose level it is starts it (at its "InitValue",
// "AdjustMeanInit"); constant stimuli and the Bayesian method give their highest level; a trial
// design its first value; an experiment the value of its control parameters. Names compare without
// regard to letter case, as the expression language reads them. None when no node gives a number.
std::optional<VariableStart> startOfVariable(const TreeNode::Ptr& node, const QString& name);

// The chromatic-mode name of an experiment: its "DisplayChromaticMode", else the given default
// (the preference), also when there is no experiment.
QString chromaticModeNameOf(const TreeNode::Ptr& experiment, const QString& defaultMode);
// The colour space that goes with a chromatic mode: "Achromatic" for the monochrome modes, else
// the given default colour space.
QString colorSpaceForChromaticMode(const QString& modeName, const QString& defaultColorSpace);

}  // namespace tp
