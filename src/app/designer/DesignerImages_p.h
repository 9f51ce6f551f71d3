#pragma once
// The designer's own images, "resources/images/designer/<name>.tiff": the icon of each kind and of
// the protected groups, the validity marks and the outline's lock and header images.

#include "model/tree/TreeNode.h"

#include <QImage>
#include <QString>

namespace tp {

// The file of a designer image; it may not exist.
QString designerImagePath(const QString& name);
// The image, or a null image when there is none of that name.
QImage designerImage(const QString& name);

// The icon of a node (see kinds::iconNameForNode), "Undefined" when there is no image of the
// computed name or the node has no experiment-tree data.
QImage iconforSelection(const TreeNode::Ptr& node);
// The mark of a validity code; a null image for a code that shows none.
QImage validityMark(int code);

}  // namespace tp
