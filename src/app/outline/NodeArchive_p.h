#pragma once
// Node lists on the clipboard and in drags: the archived form under the outline's own type, and the
// nodes' description as plain text. Whatever program offers our type is outside input, so reading
// is bounded in size (and, through the tree archive, in nesting) and all-or-nothing: a list that
// does not read back whole gives nothing.

#include "model/tree/TreeNode.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QMimeData;

namespace tp::outline {

inline constexpr const char* nodeListType = "MyCustomOutlineViewPboardType";
// Far above any experiment set a person builds by hand; a larger offer is refused unread.
inline constexpr qsizetype maximumArchiveBytes = qsizetype(64) * 1024 * 1024;

QByteArray archiveNodes(const TreeNode::List& nodes);
// The archived nodes, each with its subtree and no parent; nothing when the bytes are too many, do
// not read back whole, or hold a node without experiment-tree data.
std::optional<TreeNode::List> unarchiveNodes(const QByteArray& bytes);
// A deep copy through the archive; nothing when the archive fails.
std::optional<TreeNode::List> deepCopy(const TreeNode::List& nodes);
// Each node as its name in braces, one a line.
QString describeNodes(const TreeNode::List& nodes);
// The nodes under our type, with their description as text; the caller owns the result.
QMimeData* mimeDataForNodes(const TreeNode::List& nodes);
// The nodes a mime object carries under our type; nothing without our type or when unreadable.
std::optional<TreeNode::List> nodesFromMimeData(const QMimeData* data);

}  // namespace tp::outline
