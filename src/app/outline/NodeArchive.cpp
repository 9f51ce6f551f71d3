/*
 * Turns lists of nodes into bytes and back: a count, then each node in order. Drags and deepCopy
 * share this one path, so a copy passes the same checks as dropped data. Reading is all or
 * nothing: one bad node rejects the whole list.
 */
#include "app/outline/NodeArchive_p.h"

#include "model/tree/SimpleTreeNode.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace tp::outline {

namespace {

// Writer and reader must use the same version, or the encoded values may be read differently.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

// Checks the whole subtree, since a node of another data type may sit at any depth.
bool holdsOnlyExperimentData(const TreeNode::Ptr& node)
{
    if (!simpleNodeData(node))
        return false;
    for (int i = 0; i < node->numberOfChildren(); ++i)
        if (!holdsOnlyExperimentData(node->childAtIndex(i)))
            return false;
    return true;
}

}  // namespace

QByteArray archiveNodes(const TreeNode::List& nodes)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << qint32(nodes.size());
    for (const TreeNode::Ptr& node : nodes)
        node->encodeWithCoder(out);
    return bytes;
}

// An archived empty list still holds its count of 0 and comes back as an empty list; no bytes at
// all give nullopt.
std::optional<TreeNode::List> unarchiveNodes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumArchiveBytes)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return std::nullopt;
    TreeNode::List nodes;
    for (qint32 i = 0; i < count; ++i) {
        TreeNode::Ptr node = TreeNode::initWithCoder(in);
        if (!node || !holdsOnlyExperimentData(node))
            return std::nullopt;
        nodes.push_back(std::move(node));
    }
    // Bytes left after the last node mean that count and content disagree, so the list is refused.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return nodes;
}

// Gives nullopt when the archive exceeds maximumArchiveBytes, so callers must check the result
// even for nodes from their own tree.
std::optional<TreeNode::List> deepCopy(const TreeNode::List& nodes)
{
    return unarchiveNodes(archiveNodes(nodes));
}

QString describeNodes(const TreeNode::List& nodes)
{
    QStringList lines;
    for (const TreeNode::Ptr& node : nodes)
        lines.append(node->description());
    return lines.join(u'\n');
}

QMimeData* mimeDataForNodes(const TreeNode::List& nodes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(nodeListType), archiveNodes(nodes));
    data->setText(describeNodes(nodes));
    return data;
}

std::optional<TreeNode::List> nodesFromMimeData(const QMimeData* data)
{
    const QString type = QString::fromLatin1(nodeListType);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    return unarchiveNodes(data->data(type));
}

}  // namespace tp::outline
