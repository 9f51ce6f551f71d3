#pragma once
// Children of a composed stimulus for the editors' tests: leaf nodes with a name and properties, in
// the list a designer hands the composed-stimuli and timeline editors.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <initializer_list>
#include <utility>

namespace tp::test {

inline std::shared_ptr<SimpleTreeNode> childNode(const QString& name, const Dictionary& properties,
                                                 const QString& kind = QStringLiteral("Visual Stimulus"))
{
    auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, kind, false, 4));
    node->simpleData()->setProperties(properties);
    return node;
}

// Children named A, B, C, ... with the given properties.
inline TreeNode::List namedChildren(std::initializer_list<Dictionary> properties)
{
    TreeNode::List children;
    char name = 'A';
    for (const Dictionary& p : properties)
        children.push_back(childNode(QString(QChar(name++)), p));
    return children;
}

}  // namespace tp::test
