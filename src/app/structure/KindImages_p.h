#pragma once
// The designer images that stand for a node of the experiment tree: its kind's icon and the mark of
// its validity code.

#include "model/tree/TreeNode.h"

#include <QImage>

namespace tp {

// The icon of a node (see kinds::iconNameForNode), "Undefined" when there is no image of the
// computed name or the node has no experiment-tree data.
QImage iconforSelection(const TreeNode::Ptr& node);
// The mark of a validity code; a null image for a code that shows none.
QImage validityMark(int code);

}  // namespace tp
