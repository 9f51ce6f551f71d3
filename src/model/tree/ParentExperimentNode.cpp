/*
 * Climbs the parent links from the given node, passing over nodes without experiment-tree data,
 * until a kind matches exactly or the root is passed.
 */
#include "model/tree/ParentExperimentNode.h"

#include "model/tree/SimpleTreeNode.h"

namespace tp {

TreeNode::Ptr findParentExperimentNode(const TreeNode::Ptr& node)
{
    for (TreeNode::Ptr current = node; current; current = current->nodeParent()) {
        const SimpleNodeData* data = simpleNodeData(current);
        if (data && data->kind() == QLatin1String("Experiment"))
            return current;
    }
    return nullptr;
}

}  // namespace tp
