#pragma once
// The generic tree: nodes with a parent link, ordered children and a data object. Nodes are shared
// (a designer, a pasteboard copy and a run may hold one); the parent link does not keep the parent
// alive.

#include <QString>

#include <memory>
#include <vector>

class QDataStream;

namespace tp {

class TreeNodeData {
public:
    virtual ~TreeNodeData() = default;

    // The base data has nothing to compare: every order answers "ascending".
    virtual int compare(const TreeNodeData& other) const;
    virtual QString description() const;
    // Data the tree may not remove (see TreeNode::removeChild).
    virtual bool isProtectedData() const { return false; }
    // What the log shows of the data's properties when a removal is refused.
    virtual QString propertiesDescription() const { return QStringLiteral("(null)"); }

    // Archived form: a class tag, then the fields of the class in their fixed order.
    virtual QString archiveClassName() const { return QStringLiteral("TreeNodeData"); }
    virtual void encodeWithCoder(QDataStream& out) const;
    static std::shared_ptr<TreeNodeData> initWithCoder(QDataStream& in);
};

class TreeNode : public std::enable_shared_from_this<TreeNode> {
public:
    using Ptr = std::shared_ptr<TreeNode>;
    using List = std::vector<Ptr>;
    // The index answered for a node that is not a child.
    static constexpr int notFound = 2147483647;

    virtual ~TreeNode() = default;

    static Ptr treeNodeWithData(std::shared_ptr<TreeNodeData> data);
    // Takes the data, links the parent (not owning) and copies the children array without touching
    // the given children's parent links.
    static Ptr initWithData(std::shared_ptr<TreeNodeData> data, const Ptr& parent,
                            const List& children, bool canbedelete);

    void setNodeData(std::shared_ptr<TreeNodeData> data);
    const std::shared_ptr<TreeNodeData>& nodeData() const { return data; }

    void setNodeParent(const Ptr& parent);
    Ptr nodeParent() const { return parent.lock(); }

    void setIsDeletable(bool deletable) { isDeletableFlag = deletable; }
    bool isDeletable() const { return isDeletableFlag; }

    void insertChild(const Ptr& child, int index);
    void insertChildren(const List& nodes, int index);
    void removeChild(const Ptr& child);
    void removeChildren();
    void removeFromParent();

    int indexOfChild(const Ptr& child) const;
    int indexOfChildIdenticalTo(const Ptr& child) const;
    int numberOfChildren() const { return int(nodeChildren.size()); }
    List children() const { return nodeChildren; }
    Ptr firstChild() const { return nodeChildren.front(); }
    Ptr lastChild() const { return nodeChildren.empty() ? nullptr : nodeChildren.back(); }
    Ptr childAtIndex(int index) const { return nodeChildren.at(size_t(index)); }

    // True when the node is this node or one of its ancestors.
    bool isDescendantOfNode(const Ptr& node) const;
    bool isDescendantOfNodeInArray(const List& nodes) const;

    void recursiveSortChildren();
    int compare(const TreeNode& other) const;
    QString description() const;

    // The top-most nodes of a selection, so that a subtree is moved or copied once.
    static List minimumNodeCoverFromNodesInArray(const List& nodes);

    // Archived form, for copies through the pasteboard. The parent slot is written empty: a copy
    // must not drag the whole tree above it along, and re-insertion sets the parent anyway.
    // Reading refuses (null, logged) a tree nesting deeper than maximumDepth levels: the archive
    // comes from the pasteboard or a drop, and an experiment tree nests about ten levels.
    static constexpr int maximumDepth = 1000;
    void encodeWithCoder(QDataStream& out) const;
    static Ptr initWithCoder(QDataStream& in);
    QByteArray archivedData() const;
    static Ptr fromArchivedData(const QByteArray& bytes);

protected:
    struct Token {};

public:
    TreeNode(Token, std::shared_ptr<TreeNodeData> data, bool deletable);

protected:
    virtual QString archiveClassName() const { return QStringLiteral("TreeNode"); }
    static Ptr makeForArchiveClass(const QString& className, std::shared_ptr<TreeNodeData> data,
                                   bool deletable);
    static Ptr decode(QDataStream& in, int depth);

private:
    std::shared_ptr<TreeNodeData> data;
    std::weak_ptr<TreeNode> parent;
    List nodeChildren;
    bool isDeletableFlag = true;
};

}  // namespace tp
