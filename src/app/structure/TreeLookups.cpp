#include "app/structure/TreeLookups_p.h"

#include "app/preferences/Preferences_p.h"
#include "model/tree/SimpleTreeNode.h"

namespace tp {

namespace {

bool isRoot(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data && data->name() == QLatin1String(rootGroupName);
}

}  // namespace

TreeNode::Ptr findTopParentNode(const TreeNode::Ptr& node)
{
    for (TreeNode::Ptr current = node; current;) {
        TreeNode::Ptr parent = current->nodeParent();
        if (!parent)
            return nullptr;
        if (isRoot(parent))
            return current;
        current = std::move(parent);
    }
    return nullptr;
}

Value getPropertyNode(const TreeNode::Ptr& node, const QString& key)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data ? data->properties().value(key) : Value();
}

QStringList retrieveConditionsList(const TreeNode::Ptr& node)
{
    QStringList conditions;
    for (TreeNode::Ptr current = node; current && !isRoot(current);
         current = current->nodeParent()) {
        const Value design = getPropertyNode(current, QStringLiteral("BlockDesign"));
        if (!design.isArray())
            continue;
        for (const Value& block : design.toArray()) {
            const Value name = block.toDictionary().value(QStringLiteral("ConditionName"));
            if (!name.isNull())
                conditions.append(name.toString());
        }
    }
    return conditions;
}

QString chromaticModeNameOf(const TreeNode::Ptr& experiment, const QString& defaultMode)
{
    const Value mode = getPropertyNode(experiment, QStringLiteral("DisplayChromaticMode"));
    return mode.isNull() ? defaultMode : mode.toString();
}

QString colorSpaceForChromaticMode(const QString& modeName, const QString& defaultColorSpace)
{
    return Preferences::isMonochromeChromaticMode(modeName) ? QStringLiteral("Achromatic")
                                                            : defaultColorSpace;
}

}  // namespace tp
