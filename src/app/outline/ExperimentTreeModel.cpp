/*
 * Presents the store's experiment tree to Qt's views and turns edits and drops into changes of it.
 * An index carries a raw pointer to its node, and the root is the invalid index. The model
 * observes the store: each treeWill call has to come before a change and its treeDid partner after
 * it, because they become Qt's begin and end calls. Moves and insertions are asked of the store,
 * not made in the tree here. Edits of a node's name, lock or kind are made in the node directly
 * and reported by nodeChanged() or emitSubtreeChanged().
 */
#include "app/outline/ExperimentTreeModel.h"

#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerImages_p.h"
#include "app/common/DesignerLog.h"
#include "app/outline/DropRules_p.h"
#include "app/outline/NodeArchive_p.h"
#include "app/structure/KindCatalogue_p.h"
#include "app/structure/KindImages_p.h"
#include "data/database/DataController.h"
#include "model/files/Log.h"
#include "widgets/tables/OutlineViewExtensions.h"

#include <QMimeData>

#include <algorithm>
#include <functional>

namespace tp {

namespace {

// A node whose properties hold this key may change its kind even when they are not empty; see
// canChangeKind().
const QString treeSubKindKey = QStringLiteral("selectCategorySubtype");

// The drag this outline started, known again at the drop by its class.
class OutlineDragData : public QMimeData {
public:
    // Holding the nodes themselves keeps them alive during the drag and lets a move shift the
    // originals rather than copies read from the archive.
    explicit OutlineDragData(TreeNode::List nodes) : nodes(std::move(nodes)) {}
    TreeNode::List nodes;
};

SimpleNodeData* dataOf(const TreeNode* node)
{
    return node ? dynamic_cast<SimpleNodeData*>(node->nodeData().get()) : nullptr;
}

TreeNode::Ptr sharedNode(TreeNode* node)
{
    return node ? node->shared_from_this() : nullptr;
}

}  // namespace

int ExperimentTreeModel::columnOfIdentifier(const QString& identifier)
{
    for (size_t i = 0; i < columnIdentifiers.size(); ++i)
        if (identifier == QLatin1String(columnIdentifiers[i]))
            return int(i);
    return -1;
}

ExperimentTreeModel::ExperimentTreeModel(ExperimentsStore& store, DesignerDialogs& dialogs, QObject* parent)
    : QAbstractItemModel(parent), experiments(store), dialogs(dialogs)
{
    experiments.setObserver(this);
}

ExperimentTreeModel::~ExperimentTreeModel()
{
    // Without this the store would go on calling a destroyed model.
    experiments.setObserver(nullptr);
}

// ---- Nodes and indexes ----

TreeNode* ExperimentTreeModel::parentNodeOf(const QModelIndex& parent) const
{
    // The root has no index of its own: an invalid parent means the root, which is null while the
    // store has no tree.
    if (parent.isValid())
        return static_cast<TreeNode*>(parent.internalPointer());
    return experiments.treeData().get();
}

int ExperimentTreeModel::rowOfNode(const TreeNode* node) const
{
    const TreeNode::Ptr parent = node ? node->nodeParent() : nullptr;
    if (!parent)
        return -1;
    auto hint = rowHints.find(node);
    // Hints are not updated when rows move, so one is used only if the node is really found there.
    // A node hinted at row 3 that now sits at row 4 fails the test and gets a new hint below. The
    // key serves only as an address and is not read through.
    if (hint != rowHints.end() && hint->second < parent->numberOfChildren() &&
        parent->childAtIndex(hint->second).get() == node)
        return hint->second;
    // The hint is stale: renew it for the whole group at once, so that a walk over a wide group
    // after a change pays one pass, not one pass per row.
    int row = -1;
    // The loop does not stop at the match, because the siblings after it get their hints renewed
    // too.
    for (int i = 0; i < parent->numberOfChildren(); ++i) {
        const TreeNode* child = parent->childAtIndex(i).get();
        rowHints[child] = i;
        if (child == node)
            row = i;
    }
    return row;
}

QModelIndex ExperimentTreeModel::indexForNode(const TreeNode::Ptr& node, int column) const
{
    // The root and a detached node both give the invalid index; emitSubtreeChanged() has to tell
    // the two apart itself.
    if (!node || node == experiments.treeData() || !node->nodeParent())
        return {};
    const int row = rowOfNode(node.get());
    return row < 0 ? QModelIndex() : createIndex(row, column, node.get());
}

QModelIndex ExperimentTreeModel::parentIndexOf(const TreeNode::Ptr& parent) const
{
    // Children hang below column 0 of their parent, as index() and rowCount() require.
    return indexForNode(parent, 0);
}

TreeNode::Ptr ExperimentTreeModel::nodeForIndex(const QModelIndex& index) const
{
    // Another model's internal pointer could be anything, so it must not be cast to a node.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return sharedNode(static_cast<TreeNode*>(index.internalPointer()));
}

bool ExperimentTreeModel::isProtectedGroup(const TreeNode::Ptr& node) const
{
    // Goes by the identity of the two nodes, not by their isProtected() flag, which is a separate
    // lock.
    return node && (node == experiments.storageNode() || node == experiments.trashNode());
}

QModelIndex ExperimentTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TreeNode* parentNode = parentNodeOf(parent);
    if (!parentNode || row < 0 || row >= parentNode->numberOfChildren() || column < 0 ||
        column >= columnCount_ || (parent.isValid() && parent.column() != 0))
        return {};
    TreeNode* child = parentNode->childAtIndex(row).get();
    // Stored here, the row lets a later parent() or indexForNode() find this node without walking
    // its siblings.
    rowHints[child] = row;
    return createIndex(row, column, child);
}

QModelIndex ExperimentTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const TreeNode::Ptr parent = static_cast<TreeNode*>(child.internalPointer())->nodeParent();
    return parentIndexOf(parent);
}

int ExperimentTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TreeNode* node = parentNodeOf(parent);
    return node ? node->numberOfChildren() : 0;
}

int ExperimentTreeModel::columnCount(const QModelIndex&) const
{
    return columnCount_;
}

bool ExperimentTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount(parent) > 0;
    // A group counts as having children even while empty, so a view can still offer to open it.
    return parent.column() == 0 && (isItemExpandable(nodeForIndex(parent)) || rowCount(parent) > 0);
}

bool ExperimentTreeModel::isItemExpandable(const TreeNode::Ptr& node) const
{
    const SimpleNodeData* data = dataOf(node.get());
    return data && data->isGroup();
}

bool ExperimentTreeModel::shouldExpandItem(const TreeNode::Ptr& node) const
{
    if (isProtectedGroup(node))
        return true;
    const SimpleNodeData* data = dataOf(node.get());
    return data && data->isExpandable();
}

// ---- Columns ----

int ExperimentTreeModel::kindIndex(const TreeNode::Ptr& node) const
{
    // "Storage" and "Trash" answer 0 before their kind is looked at, so they cause no log entry.
    if (isProtectedGroup(node))
        return 0;
    const SimpleNodeData* data = dataOf(node.get());
    if (!data)
        return -1;
    const bool group = data->isGroup();
    if (data->kind().isEmpty()) {
        appLog(group ? QStringLiteral("Probably a bug... A Group Kind was expected!")
                     : QStringLiteral("Probably a bug... A Leaf Kind was expected!"));
        return -1;
    }
    // Groups and leaves have separate lists, so the same position can mean different kinds for the
    // two; indexOf() gives -1 for a kind missing from its list.
    const int position = int((group ? kinds::groupKinds() : kinds::leafKinds()).indexOf(data->kind()));
    if (position < 0)
        appLog(group ? QStringLiteral("Probably a bug... The Group Kind was not found in the Kind List!")
                     : QStringLiteral("Probably a bug... The Leaf Kind was not found in the Kind List!"));
    return position;
}

bool ExperimentTreeModel::canChangeKind(const TreeNode::Ptr& node) const
{
    const SimpleNodeData* data = dataOf(node.get());
    if (!data || isProtectedGroup(node) || data->isProtected())
        return false;
    const Dictionary properties = data->properties();
    return data->kind() == QLatin1String("Undefined") || properties.isEmpty() ||
           properties.contains(treeSubKindKey);
}

QVariant ExperimentTreeModel::data(const QModelIndex& index, int role) const
{
    const TreeNode::Ptr node = nodeForIndex(index);
    SimpleNodeData* data = dataOf(node.get());
    if (!data)
        return {};
    const bool protectedGroup = isProtectedGroup(node);
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return data->name();
        if (role == Qt::DecorationRole) {
            // Computed on the first display and kept in the node.
            if (data->iconRep().isNull())
                data->setIconRep(iconforSelection(node));
            return data->iconRep();
        }
        break;
    case IsProtectedColumn:
        if (protectedGroup)
            break;
        // The check state, the edit value and the image read the same flag, so they cannot
        // disagree.
        if (role == Qt::CheckStateRole)
            return data->isProtected() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return data->isProtected();
        if (role == Qt::DecorationRole)
            return designerImage(data->isProtected() ? QStringLiteral("locked") : QStringLiteral("unlocked"));
        break;
    case IsEventValidColumn:
        if (role == Qt::DecorationRole)
            return validityMark(data->isValid());
        break;
    case NodeKindColumn:
        if (protectedGroup)
            break;
        if (role == Qt::DisplayRole)
            return data->kind();
        if (role == Qt::EditRole)
            return kindIndex(node);
        break;
    default:
        break;
    }
    return {};
}

bool ExperimentTreeModel::renameNode(const TreeNode::Ptr& node, const QString& name)
{
    SimpleNodeData* data = dataOf(node.get());
    if (!data || data->isProtected() || isProtectedGroup(node))
        return false;
    if (name.trimmed().isEmpty()) {
        experiments.designerLog().LogWarning(
            QStringLiteral("An event needs a name: '%1' keeps its name.").arg(data->name()));
        return false;
    }
    // Taken before the change, because the session database is searched under the old name.
    const QString previousName = data->name();
    data->setName(name);
    nodeChanged(node);
    Q_EMIT experimentMenuChanged();
    // Comes last: the new name is already in the node when the question is asked, and a Cancel
    // there overwrites it.
    askToRenameSessions(node, previousName, name);
    return true;
}

void ExperimentTreeModel::askToRenameSessions(const TreeNode::Ptr& node, const QString& previousName,
                                              const QString& name)
{
    SimpleNodeData* data = dataOf(node.get());
    if (!sessionDatabase || !ExperimentsStore::isExperiment(data) || previousName == name)
        return;
    const Dictionary properties = data->properties();
    const QString expid = properties.stringValue(QStringLiteral("ExpID"));
    if (expid.isEmpty())
        return;
    // Searched by the ID and the old name together; without a match the question is skipped and
    // the new name stays.
    std::optional<ExperimentEntry> entry =
        sessionDatabase->fetchExperimentWithAttributes(Dictionary{{"expid", expid}, {"name", previousName}}, false);
    if (!entry)
        return;
    const int answer = dialogs.runAlert(
        QStringLiteral("A session has already been run under the previous name. Would you like to update the "
                       "session database with this new name? Choose NO if you are creating a new experiment!"),
        QStringLiteral("If you choose No, a new experiment ID will be created and the next session will start at "
                       "index 1 (a new experiment folder will then be created in your data folder)!"),
        {QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("No")});
    // The answer is the button's position in the list: 0 Cancel, 1 Yes, 2 No. Cancel sets the name
    // again from the ExpTitle property, Yes renames the database entry, and No keeps the new name
    // and leaves the database as it is.
    if (answer == 0) {
        data->setName(properties.stringValue(QStringLiteral("ExpTitle")));
        nodeChanged(node);
        Q_EMIT experimentMenuChanged();
    } else if (answer == 1) {
        sessionDatabase->renameExperiment(*entry, name);
    }
}

void ExperimentTreeModel::setNode(const TreeNode::List& nodes, bool withProtection)
{
    const std::function<void(const TreeNode::Ptr&)> apply = [&](const TreeNode::Ptr& node) {
        if (SimpleNodeData* data = dataOf(node.get()))
            data->setIsProtected(withProtection);
        for (int i = 0; i < node->numberOfChildren(); ++i)
            apply(node->childAtIndex(i));
    };
    for (const TreeNode::Ptr& node : nodes) {
        if (!node)
            continue;
        apply(node);
        // Reported after the whole subtree has its new flag, so a view that reads the tree on the
        // signal sees no mixture.
        emitSubtreeChanged(node);
    }
}

bool ExperimentTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const TreeNode::Ptr node = nodeForIndex(index);
    SimpleNodeData* data = dataOf(node.get());
    if (!data)
        return false;
    switch (index.column()) {
    case NameColumn:
        return role == Qt::EditRole && renameNode(node, value.toString());
    case IsProtectedColumn: {
        if (isProtectedGroup(node) || (role != Qt::EditRole && role != Qt::CheckStateRole))
            return false;
        // A check state counts as a lock only at Checked: 2 locks, while 0 and 1 unlock. An edit
        // value is read as a plain boolean.
        const bool lock = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
        // Unlocking asks for the password while one is set; locking never does. Refused, the node
        // stays locked, and closed.
        if (data->isProtected() && !lock && dialogs.isPasswordSet() && !dialogs.checkUnlockAuthorization()) {
            Q_EMIT nodeLocked(indexForNode(node));
            return false;
        }
        setNode({node}, lock);
        if (lock)
            Q_EMIT nodeLocked(indexForNode(node));
        return true;
    }
    case NodeKindColumn:
        // Only -1, no selection, is taken here and makes the kind "Undefined"; a position of 0 or
        // more is refused.
        if (role != Qt::EditRole || data->isProtected() || isProtectedGroup(node) || value.toInt() != -1)
            return false;
        data->setKind(QStringLiteral("Undefined"));
        appLog(QStringLiteral("Probably a bug... Selection set to Undefined by default!"));
        nodeChanged(node);
        return true;
    default:
        return false;
    }
}

QVariant ExperimentTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    if (role == Qt::DecorationRole) {
        if (section == IsProtectedColumn)
            return designerImage(QStringLiteral("HeaderLock"));
        if (section == IsEventValidColumn)
            return designerImage(QStringLiteral("HeaderMark"));
    }
    if (role == Qt::DisplayRole) {
        if (section == NameColumn)
            return QStringLiteral("Name");
        if (section == NodeKindColumn)
            return QStringLiteral("Kind");
    }
    return {};
}

Qt::ItemFlags ExperimentTreeModel::flags(const QModelIndex& index) const
{
    const TreeNode::Ptr node = nodeForIndex(index);
    const SimpleNodeData* data = dataOf(node.get());
    // The invalid index, the root, must accept drops, or a view would not offer the gaps between
    // top-level rows. canDropMimeData() then refuses a drop onto the root itself.
    if (!data)
        return Qt::ItemIsDropEnabled;
    const bool protectedGroup = isProtectedGroup(node);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // "Storage" and "Trash" are never selected; they take drops.
    if (!protectedGroup)
        flags |= Qt::ItemIsSelectable;
    // This goes by the flag alone; mimeData() also turns away "Storage" and "Trash" when their
    // flag is off.
    if (!data->isProtected())
        flags |= Qt::ItemIsDragEnabled;
    if (data->isGroup())
        flags |= Qt::ItemIsDropEnabled;
    switch (index.column()) {
    case NameColumn:
        if (!data->isProtected())
            flags |= Qt::ItemIsEditable;
        break;
    case IsProtectedColumn:
        // The check box edits the lock; the kind changes through its pop-up (OutlineEditor), not
        // through an item editor.
        if (!protectedGroup)
            flags |= Qt::ItemIsUserCheckable;
        break;
    default:
        break;
    }
    return flags;
}

void ExperimentTreeModel::nodeChanged(const TreeNode::Ptr& node)
{
    const QModelIndex first = indexForNode(node, 0);
    if (first.isValid())
        Q_EMIT dataChanged(first, first.siblingAtColumn(columnCount_ - 1));
}

void ExperimentTreeModel::emitSubtreeChanged(const TreeNode::Ptr& node)
{
    nodeChanged(node);
    if (node->numberOfChildren() == 0)
        return;
    const QModelIndex parent = indexForNode(node);
    // An invalid parent index is right only for the root. Without the test, a detached node would
    // report its children as top-level rows.
    if (node == experiments.treeData() || parent.isValid()) {
        // One signal covers one group of siblings, since both corners must share a parent: three
        // children give rows 0 to 2. Deeper groups get theirs by recursion.
        Q_EMIT dataChanged(index(0, 0, parent), index(node->numberOfChildren() - 1, columnCount_ - 1, parent));
        for (int i = 0; i < node->numberOfChildren(); ++i)
            if (node->childAtIndex(i)->numberOfChildren() > 0)
                emitSubtreeChanged(node->childAtIndex(i));
    }
}

void ExperimentTreeModel::marksChanged()
{
    if (experiments.treeData())
        emitSubtreeChanged(experiments.treeData());
}

// ---- Structure ----

void ExperimentTreeModel::sortTree()
{
    const std::shared_ptr<SimpleTreeNode> root = experiments.treeData();
    if (!root)
        return;
    // Announced before the persistent indexes are read, because a view may still add some in
    // answer to the signal.
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<TreeNode::Ptr, int>> held;
    held.reserve(size_t(before.size()));
    // An index names a row, which the sort changes, so the node itself is held together with the
    // column.
    for (const QModelIndex& index : before)
        held.emplace_back(nodeForIndex(index), index.column());
    root->recursiveSortChildren();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& [node, column] : held)
        after.append(indexForNode(node, column));
    // The two lists must match entry by entry. An index at row 4 whose node is sorted to row 1 is
    // moved to row 1, so selection and open rows follow their nodes.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void ExperimentTreeModel::performMove(const TreeNode::List& nodes, const TreeNode::Ptr& parent, int index)
{
    int position = index;
    for (const TreeNode::Ptr& node : nodes) {
        if (!experiments.moveNode(node, parent, position))
            continue;
        // Read back from the tree, not counted up: a node taken from above the position in the
        // same parent shifts the rows there. A node that ends at row 1 sends the next to 2.
        position = parent->indexOfChild(node) + 1;
    }
}

// ---- Store notifications ----

void ExperimentTreeModel::treeWillInsert(const TreeNode::Ptr& parent, int first, int count)
{
    // Qt wants the last row, not the count: first 2 with count 3 gives rows 2 to 4. It must be
    // told before the rows exist, so the tree may change only between this and treeDidInsert().
    beginInsertRows(parentIndexOf(parent), first, first + count - 1);
}

void ExperimentTreeModel::treeDidInsert()
{
    endInsertRows();
}

void ExperimentTreeModel::treeWillRemove(const TreeNode::Ptr& parent, int first, int count)
{
    // Called while the rows are still there, because views look them up to drop their indexes.
    beginRemoveRows(parentIndexOf(parent), first, first + count - 1);
}

void ExperimentTreeModel::treeDidRemove()
{
    endRemoveRows();
}

void ExperimentTreeModel::treeWillMove(const TreeNode::Ptr& sourceParent, int sourceRow,
                                       const TreeNode::Ptr& parent, int index)
{
    // Qt counts the target row before the node leaves: within one parent, moving row 1 to index 4
    // ends at row 3.
    beginMoveRows(parentIndexOf(sourceParent), sourceRow, sourceRow, parentIndexOf(parent), index);
}

void ExperimentTreeModel::treeDidMove()
{
    endMoveRows();
}

void ExperimentTreeModel::treeWillBeReplaced()
{
    beginResetModel();
}

void ExperimentTreeModel::treeWasReplaced()
{
    // The hints are keyed by addresses of the old tree, which new nodes could reuse, and the
    // dragged list would keep old nodes alive.
    rowHints.clear();
    dragged.clear();
    endResetModel();
}

// ---- Drag and drop ----

QStringList ExperimentTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(outline::nodeListType), QStringLiteral("text/plain"),
            QStringLiteral("text/uri-list")};
}

QMimeData* ExperimentTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // The view hands over its rows in the order they were selected; the drag carries them in row
    // order, so that they land in that order and a node below another dragged one stays with it.
    QModelIndexList rows = indexes;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QModelIndex& a, const QModelIndex& b) { return rowPath(a) < rowPath(b); });
    TreeNode::List nodes;
    for (const QModelIndex& index : rows) {
        const TreeNode::Ptr node = nodeForIndex(index);
        // A selected row can arrive once for each column, so the same node may be met several
        // times.
        if (!node || std::find(nodes.begin(), nodes.end(), node) != nodes.end())
            continue;
        // A drag holding a protected node never starts.
        const SimpleNodeData* data = dataOf(node.get());
        if (!data || data->isProtected() || isProtectedGroup(node))
            return nullptr;
        nodes.push_back(node);
    }
    if (nodes.empty())
        return nullptr;
    dragged = nodes;
    auto* mime = new OutlineDragData(nodes);
    mime->setData(QString::fromLatin1(outline::nodeListType), outline::archiveNodes(nodes));
    mime->setText(outline::describeNodes(nodes));
    return mime;
}

bool ExperimentTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                          const QModelIndex& parent) const
{
    if (!data)
        return false;
    // The top level is passed as a null target, which the drop rules read as the root.
    const TreeNode::Ptr target = parent.isValid() ? nodeForIndex(parent) : nullptr;
    outline::DropProposal drop{target, row, false, {}};
    const auto* ours = dynamic_cast<const OutlineDragData*>(data);
    // Both the class and the format must fit; other data goes on as a foreign drag with an empty
    // node list.
    if (ours && data->hasFormat(QString::fromLatin1(outline::nodeListType))) {
        drop.fromThisOutline = true;
        drop.dragged = ours->nodes;
    }
    return outline::validateDrop(drop, experiments.treeData(), experiments.storageNode()) &&
           !outline::refusesDropAsProtected(target, experiments.storageNode(), experiments.trashNode());
}

bool ExperimentTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent)
{
    // Checked again, since the drop may come without an earlier question, and the code below
    // changes nodes at once.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    TreeNode::Ptr target = parent.isValid() ? nodeForIndex(parent) : TreeNode::Ptr(experiments.treeData());
    SimpleNodeData* targetData = dataOf(target.get());

    // Where the nodes go: into a group at the index (its top for a drop onto it); onto a leaf,
    // right after it; at an index below a leaf, into the leaf, which becomes a group.
    TreeNode::Ptr into = target;
    int position = row < 0 ? 0 : row;
    if (targetData && targetData->isLeaf() && target != experiments.treeData()) {
        if (row < 0) {
            into = target->nodeParent();
            position = into->indexOfChild(target) + 1;
        } else {
            targetData->setIsLeaf(false);
            nodeChanged(target);
            position = 0;
        }
    }

    if (action == Qt::CopyAction) {
        std::optional<TreeNode::List> nodes = outline::nodesFromMimeData(data);
        if (nodes && !nodes->empty()) {
            // Done before the insertion, so that the copies enter the tree already updated.
            experiments.updateExperimentID(*nodes);
            experiments.insertNodes(into, *nodes, position);
            Q_EMIT selectionShouldClear();
        } else {
            appLog(QStringLiteral("Potential error in _performDropOperation: availableTypeFromArray not valid!"));
        }
    } else if (const auto* ours = dynamic_cast<const OutlineDragData*>(data);
               ours && data->hasFormat(QString::fromLatin1(outline::nodeListType))) {
        // The cover leaves out a node whose ancestor is dragged too: with a group and its child
        // selected, only the group is moved and the child goes along.
        performMove(TreeNode::minimumNodeCoverFromNodesInArray(ours->nodes), into, position);
    } else {
        appLog(QStringLiteral("Potential error in _performDropOperation: availableTypeFromArray not valid!"));
    }
    Q_EMIT experimentMenuChanged();
    return true;
}

Qt::DropActions ExperimentTreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions ExperimentTreeModel::supportedDragActions() const
{
    // Link is offered to other targets only; a drop on this outline is a copy or a move.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace tp
