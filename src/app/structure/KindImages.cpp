#include "app/structure/KindImages_p.h"

#include "app/common/DesignerImages_p.h"
#include "app/structure/KindCatalogue_p.h"
#include "model/tree/SimpleTreeNode.h"

#include <QFileInfo>

namespace tp {

QImage iconforSelection(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    QString name = data ? kinds::iconNameForNode(*data) : QString();
    // Kinds and group names come from files: only a plain name may pick an image of the folder.
    const bool plainName = !name.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.');
    if (!plainName || !QFileInfo::exists(designerImagePath(name)))
        name = QStringLiteral("Undefined");
    return designerImage(name);
}

QImage validityMark(int code)
{
    const char* name = kinds::validityMarkName(code);
    return name ? designerImage(QString::fromLatin1(name)) : QImage();
}

}  // namespace tp
