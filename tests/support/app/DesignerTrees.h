#pragma once
// Experiment-tree nodes built in place for designer tests: a group or leaf of a kind with its
// properties and children, and a root "OVRoot" holding top-level nodes.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <initializer_list>

namespace tp::test {

inline TreeNode::Ptr groupNode(const QString& name, const QString& kind,
                               const Dictionary& properties = {},
                               std::initializer_list<TreeNode::Ptr> children = {})
{
    auto data = SimpleNodeData::groupDataWithName(name, kind, false, -1);
    data->setProperties(properties);
    TreeNode::Ptr node = SimpleTreeNode::create(data);
    int index = 0;
    for (const TreeNode::Ptr& child : children)
        node->insertChild(child, index++);
    return node;
}

inline TreeNode::Ptr leafNode(const QString& name, const QString& kind,
                              const Dictionary& properties = {})
{
    auto data = SimpleNodeData::leafDataWithName(name, kind, false, -1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

inline TreeNode::Ptr rootNode(std::initializer_list<TreeNode::Ptr> topLevel)
{
    return groupNode(QString::fromLatin1(rootGroupName), QString(), {}, topLevel);
}

inline SimpleNodeData& dataOf(const TreeNode::Ptr& node)
{
    return *simpleNodeData(node);
}

inline int validityOf(const TreeNode::Ptr& node)
{
    return simpleNodeData(node)->isValid();
}

}  // namespace tp::test
