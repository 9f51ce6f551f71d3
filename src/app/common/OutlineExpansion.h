#pragma once
// What the structure check needs of the designer's outline: whether a node is shown open, opening
// and closing it, and a redraw once the marks have changed. The outline view implements it.

#include "model/tree/TreeNode.h"

namespace tp {

class OutlineExpansion {
public:
    virtual ~OutlineExpansion() = default;

    virtual bool isItemExpanded(const TreeNode::Ptr& node) const = 0;
    virtual void expandItem(const TreeNode::Ptr& node) = 0;
    virtual void collapseItem(const TreeNode::Ptr& node) = 0;
    // The validity marks changed: the outline draws them again.
    virtual void redraw() = 0;
};

}  // namespace tp
