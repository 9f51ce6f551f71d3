#pragma once
// Where dragged nodes may land in the experiment tree, as one pure decision: experiments move only
// to the top level, into "Storage" or into folders, a node never into itself, and nothing onto a
// leaf or onto the root itself.

#include "model/tree/TreeNode.h"

namespace tp::outline {

// A proposed drop: the target (null for the root) and the child index, -1 for a drop onto the
// target itself.
struct DropProposal {
    TreeNode::Ptr target;
    int index = -1;
    // The drag started in this outline and carries its nodes.
    bool fromThisOutline = false;
    TreeNode::List dragged;
};

bool validateDrop(const DropProposal& drop, const TreeNode::Ptr& root, const TreeNode::Ptr& storage);

// A protected node other than "Storage" and "Trash" takes no drop.
bool refusesDropAsProtected(const TreeNode::Ptr& target, const TreeNode::Ptr& storage,
                            const TreeNode::Ptr& trash);

}  // namespace tp::outline
