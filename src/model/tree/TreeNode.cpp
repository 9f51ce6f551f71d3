/*
 * Implements a tree in which a node owns its children through shared pointers and refers to its
 * parent weakly; insertChild and removeChild update both directions together. On top of that come
 * the ancestor walks, a recursive sort, the reduction of a selection to its top-most nodes, and an
 * archive written and read depth first. Linking children requires that a shared pointer already
 * owns the node, which is why nodes are made through factories. setNodeParent and initWithData set
 * links in one direction only, so the caller has to settle the other.
 */
#include "model/tree/TreeNode.h"

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"

#include <QBuffer>
#include <QDataStream>

#include <algorithm>

namespace tp {

// ---- TreeNodeData ----

int TreeNodeData::compare(const TreeNodeData&) const
{
    return -1;
}

QString TreeNodeData::description() const
{
    return QStringLiteral("TreeNodeData");
}

void TreeNodeData::encodeWithCoder(QDataStream& out) const
{
    out << archiveClassName();
}

// Consumes the class tag, so the chosen reader starts at its own first field. An unknown tag gives
// null, which makes decode reject the entire tree.
std::shared_ptr<TreeNodeData> TreeNodeData::initWithCoder(QDataStream& in)
{
    QString className;
    in >> className;
    if (className == QLatin1String("SimpleNodeData"))
        return SimpleNodeData::initWithCoder(in);
    if (className == QLatin1String("TreeNodeData"))
        return std::make_shared<TreeNodeData>();
    return nullptr;
}

// ---- TreeNode ----

TreeNode::TreeNode(Token, std::shared_ptr<TreeNodeData> data, bool deletable)
    : data(std::move(data)), isDeletableFlag(deletable)
{
}

TreeNode::Ptr TreeNode::treeNodeWithData(std::shared_ptr<TreeNodeData> data)
{
    return std::make_shared<TreeNode>(Token{}, std::move(data), true);
}

TreeNode::Ptr TreeNode::initWithData(std::shared_ptr<TreeNodeData> data, const Ptr& parent,
                                     const List& children, bool canbedelete)
{
    Ptr node = std::make_shared<TreeNode>(Token{}, std::move(data), canbedelete);
    node->parent = parent;
    node->nodeChildren = children;
    return node;
}

void TreeNode::setNodeData(std::shared_ptr<TreeNodeData> newData)
{
    data = std::move(newData);
}

void TreeNode::setNodeParent(const Ptr& newParent)
{
    parent = newParent;
}

// The index is clamped: with three children, 9 appends at position 3 and -1 inserts at 0. The
// child is not taken out of a former parent's list, so a move has to remove it there first.
void TreeNode::insertChild(const Ptr& child, int index)
{
    index = std::clamp(index, 0, numberOfChildren());
    nodeChildren.insert(nodeChildren.begin() + index, child);
    child->parent = weak_from_this();
}

void TreeNode::insertChildren(const List& nodes, int index)
{
    index = std::clamp(index, 0, numberOfChildren());
    nodeChildren.insert(nodeChildren.begin() + index, nodes.begin(), nodes.end());
    for (const Ptr& node : nodes)
        node->parent = weak_from_this();
}

// Refuses, with a log entry and no change, a node that is not a child here or whose data is
// protected. The node's own deletable flag is not consulted; callers have to check it themselves.
void TreeNode::removeChild(const Ptr& child)
{
    const int index = indexOfChild(child);
    const bool isProtected = child && child->nodeData() && child->nodeData()->isProtectedData();
    if (index == notFound || isProtected) {
        const QString childText = child ? child->description() : QStringLiteral("(null)");
        const QString properties = (child && child->nodeData())
                                       ? child->nodeData()->propertiesDescription()
                                       : QStringLiteral("(null)");
        // Both texts go into a single arg call, so a "%" sequence inside the child's description
        // cannot be taken for a place marker.
        appLog(QStringLiteral("Found undeletable node at index %1: %2 with nodeData properties: %3")
                   .arg(index)
                   .arg(childText, properties));
        return;
    }
    child->parent.reset();
    nodeChildren.erase(nodeChildren.begin() + index);
}

void TreeNode::removeChildren()
{
    nodeChildren.clear();
}

void TreeNode::removeFromParent()
{
    // The temporary from shared_from_this keeps this node alive until removeChild returns, even if
    // the parent's list was its last owner. A protected node stays where it is.
    if (Ptr p = nodeParent())
        p->removeChild(shared_from_this());
}

int TreeNode::indexOfChild(const Ptr& child) const
{
    return indexOfChildIdenticalTo(child);
}

int TreeNode::indexOfChildIdenticalTo(const Ptr& child) const
{
    auto it = std::find(nodeChildren.begin(), nodeChildren.end(), child);
    return it == nodeChildren.end() ? notFound : int(it - nodeChildren.begin());
}

// The holder keeps the ancestor under inspection alive, because the parent links are weak and own
// nothing. A null node is never found and gives false.
bool TreeNode::isDescendantOfNode(const Ptr& node) const
{
    const TreeNode* current = this;
    Ptr holder;
    while (current) {
        if (current == node.get())
            return true;
        holder = current->nodeParent();
        current = holder.get();
    }
    return false;
}

bool TreeNode::isDescendantOfNodeInArray(const List& nodes) const
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [this](const Ptr& node) { return isDescendantOfNode(node); });
}

void TreeNode::recursiveSortChildren()
{
    // The sort is stable, so siblings with equal names keep their earlier order.
    std::stable_sort(nodeChildren.begin(), nodeChildren.end(),
                     [](const Ptr& a, const Ptr& b) { return a->compare(*b) < 0; });
    for (const Ptr& child : nodeChildren)
        child->recursiveSortChildren();
}

int TreeNode::compare(const TreeNode& other) const
{
    if (!data || !other.data)
        return 0;
    return data->compare(*other.data);
}

QString TreeNode::description() const
{
    return u'{' + (data ? data->description() : QStringLiteral("(null)")) + u'}';
}

// Takes pending nodes from the front, climbs while the direct parent is pending too, and adds the
// node reached unless the cover already contains it or an ancestor. Take a chain A > B > C > D.
// For the selection [C, B], C climbs to B and the cover is [B]. For [D, B], D is taken first
// because its parent C is not selected; then B arrives, D is erased as lying below it, and the
// cover is again [B].
TreeNode::List TreeNode::minimumNodeCoverFromNodesInArray(const List& nodes)
{
    List cover;
    List pending = nodes;
    auto removeFromPending = [&pending](const Ptr& node) {
        auto it = std::find(pending.begin(), pending.end(), node);
        if (it != pending.end())
            pending.erase(it);
    };
    auto pendingHolds = [&pending](const Ptr& node) {
        return std::find(pending.begin(), pending.end(), node) != pending.end();
    };
    while (!pending.empty()) {
        Ptr node = pending.front();
        pending.erase(pending.begin());
        for (Ptr p = node->nodeParent(); p && pendingHolds(p); p = node->nodeParent()) {
            removeFromPending(node);
            node = p;
        }
        // This also drops duplicates, since a node counts as its own descendant.
        if (!node->isDescendantOfNodeInArray(cover)) {
            // A node taken earlier may lie further below this one than its parent.
            std::erase_if(cover, [&node](const Ptr& taken) { return taken->isDescendantOfNode(node); });
            cover.push_back(node);
        }
        removeFromPending(node);
    }
    return cover;
}

// ---- archived form ----

void TreeNode::encodeWithCoder(QDataStream& out) const
{
    // decode reads the same slots in the same order, flags included, so a change here needs its
    // counterpart there.
    out << archiveClassName();
    // nodeData
    out << bool(data != nullptr);
    if (data)
        data->encodeWithCoder(out);
    // nodeChildren
    out << bool(true) << qint32(nodeChildren.size());
    for (const Ptr& child : nodeChildren)
        child->encodeWithCoder(out);
    // nodeParent: written empty (see the header)
    out << bool(false);
    // deletable
    out << qint8(isDeletableFlag ? 1 : 0);
}

// decode has already turned away other class names, so the last line only serves plain "TreeNode".
TreeNode::Ptr TreeNode::makeForArchiveClass(const QString& className,
                                            std::shared_ptr<TreeNodeData> data, bool deletable)
{
    if (className == QLatin1String("SimpleTreeNode"))
        return std::make_shared<SimpleTreeNode>(Token{}, std::move(data), deletable);
    return std::make_shared<TreeNode>(Token{}, std::move(data), deletable);
}

TreeNode::Ptr TreeNode::initWithCoder(QDataStream& in)
{
    return decode(in, 1);
}

TreeNode::Ptr TreeNode::decode(QDataStream& in, int depth)
{
    // A level costs one recursive call, so the limit also bounds the stack a stream can use. The
    // root is level 1: level 1000 is still read, while a node on level 1001 gives null, which
    // passes up through the callers and fails the whole read.
    if (depth > maximumDepth) {
        logError(QStringLiteral("TreeNode::initWithCoder"),
                 QStringLiteral("the archived tree nests deeper than %1 levels; nothing is read")
                     .arg(maximumDepth));
        return nullptr;
    }
    QString className;
    in >> className;
    if (className != QLatin1String("TreeNode") && className != QLatin1String("SimpleTreeNode"))
        return nullptr;

    bool hasData = false;
    in >> hasData;
    std::shared_ptr<TreeNodeData> data = hasData ? TreeNodeData::initWithCoder(in) : nullptr;
    if (hasData && !data)
        return nullptr;

    bool hasChildren = false;
    in >> hasChildren;
    List children;
    if (hasChildren) {
        qint32 count = 0;
        in >> count;
        if (count < 0 || in.status() != QDataStream::Ok)
            return nullptr;
        // The count only bounds the loop and no memory is reserved from it. If it exceeds what the
        // stream holds, reading stops at the first child whose class tag comes back empty.
        for (qint32 i = 0; i < count; ++i) {
            Ptr child = decode(in, depth + 1);
            if (!child)
                return nullptr;
            children.push_back(child);
        }
    }
    bool hasParent = false;
    in >> hasParent;
    if (hasParent)  // parents are never archived; a stream that says otherwise is not ours
        return nullptr;
    qint8 deletable = 1;
    in >> deletable;
    if (in.status() != QDataStream::Ok)
        return nullptr;

    // The children were decoded before their parent existed, so their parent links can only be set
    // now. The top node itself has no parent until it is inserted somewhere.
    Ptr node = makeForArchiveClass(className, std::move(data), deletable != 0);
    node->nodeChildren = std::move(children);
    for (const Ptr& child : node->nodeChildren)
        child->parent = node;
    return node;
}

QByteArray TreeNode::archivedData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must match the version set in fromArchivedData, because QDataStream encodes some types
    // differently from version to version. Code that calls encodeWithCoder on a stream of its own
    // has to set the version itself.
    out.setVersion(QDataStream::Qt_6_4);
    encodeWithCoder(out);
    return bytes;
}

TreeNode::Ptr TreeNode::fromArchivedData(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    return initWithCoder(in);
}

}  // namespace tp
