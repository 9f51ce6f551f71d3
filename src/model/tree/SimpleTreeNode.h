#pragma once
// The experiment tree: nodes whose data carry a name, a kind, a protection flag, a validity code and
// the property dictionary, with the dictionary form of the experiments store, export sets and
// session files.

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QImage>

namespace tp {

class SimpleNodeData : public TreeNodeData {
public:
    SimpleNodeData(const QString& name, bool isLeaf, const QString& kind, bool isProtected,
                   int isValid);
    static std::shared_ptr<SimpleNodeData> leafDataWithName(const QString& name, const QString& kind,
                                                            bool isProtected, int isValid);
    static std::shared_ptr<SimpleNodeData> groupDataWithName(const QString& name,
                                                             const QString& kind, bool isProtected,
                                                             int isValid);

    void setName(const QString& name);
    void setKind(const QString& kind);
    void setIconRep(const QImage& icon);
    // Shares the given dictionary (no copy); a null value is ignored.
    void setProperties(const Value& properties);
    void setProperties(const Dictionary& properties) { nodeProperties = properties; }
    void setIsProtected(bool isProtected) { protectedFlag = isProtected; }
    void setIsValid(int isValid) { validity = isValid; }
    void setIsLeaf(bool isLeaf) { leaf = isLeaf; }
    void setIsExpandable(bool isExpandable) { expandable = isExpandable; }

    const QString& name() const { return nodeName; }
    const QString& kind() const { return nodeKind; }
    const QImage& iconRep() const { return icon; }
    Dictionary properties() const { return nodeProperties; }
    bool isProtected() const { return protectedFlag; }
    int isValid() const { return validity; }
    bool isLeaf() const { return leaf; }
    bool isGroup() const { return !leaf; }
    bool isExpandable() const { return expandable; }

    int compare(const TreeNodeData& other) const override;
    QString description() const override { return nodeName; }
    bool isProtectedData() const override { return protectedFlag; }
    QString propertiesDescription() const override;

    QString archiveClassName() const override { return QStringLiteral("SimpleNodeData"); }
    void encodeWithCoder(QDataStream& out) const override;
    static std::shared_ptr<SimpleNodeData> initWithCoder(QDataStream& in);

private:
    QString nodeName;
    QImage icon;
    bool leaf = true;
    bool expandable = false;
    QString nodeKind;
    bool protectedFlag = false;
    int validity = -1;
    Dictionary nodeProperties;
};

class SimpleTreeNode : public TreeNode {
public:
    using TreeNode::TreeNode;

    // A node with its whole subtree, from one node dictionary (or a root form).
    static std::shared_ptr<SimpleTreeNode> treeFromDictionary(const Dictionary& dictionary);
    static std::shared_ptr<SimpleTreeNode> create(std::shared_ptr<SimpleNodeData> data,
                                                  bool deletable = true);

    // The node's data as experiment-tree data (null for foreign data).
    SimpleNodeData* simpleData() const;

protected:
    QString archiveClassName() const override { return QStringLiteral("SimpleTreeNode"); }

private:
    void initFromDictionary(const Dictionary& dictionary);
};

// Experiment-tree data of any node, or null.
SimpleNodeData* simpleNodeData(const TreeNode::Ptr& node);
// The properties of a node's experiment-tree data; empty for a node without such data.
Dictionary propertiesOf(const TreeNode::Ptr& node);

// The node dictionaries of the nodes, in order, each with its subtree.
Array arrayFromItems(const TreeNode::List& nodes);
// {"Entries": ..., "Group": "OVRoot"}: the form of the experiments store and export sets.
Dictionary rootFormFromItems(const TreeNode::List& nodes);

inline constexpr const char* rootGroupName = "OVRoot";

}  // namespace tp
