#pragma once
// The designer's outline over the experiments store's tree: one row per node below the hidden root
// "OVRoot", four columns (name with icon, lock, validity mark, kind). Every change of the tree's
// shape reaches the views as insert, remove, move or layout notifications, never as a reset for a
// local edit, so that selection and expansion survive. Drags carry the nodes in their archived form;
// drops follow the outline's drop rules. Main thread only.

#include "app/store/ExperimentsStore.h"
#include "model/tree/SimpleTreeNode.h"

#include <QAbstractItemModel>

#include <array>
#include <unordered_map>

namespace tp {

class DataController;
class DesignerDialogs;

class ExperimentTreeModel : public QAbstractItemModel, private ExperimentTreeObserver {
    Q_OBJECT

public:
    enum Column { NameColumn, IsProtectedColumn, IsEventValidColumn, NodeKindColumn, columnCount_ };
    static constexpr std::array<const char*, columnCount_> columnIdentifiers = {
        "NameColumn", "IsProtectedColumn", "IsEventValidColumn", "NodeKindColumn"};
    // The column of an identifier; -1 for an unknown one.
    static int columnOfIdentifier(const QString& identifier);

    ExperimentTreeModel(ExperimentsStore& store, DesignerDialogs& dialogs, QObject* parent = nullptr);
    ~ExperimentTreeModel() override;

    ExperimentsStore& store() const { return experiments; }

    // ---- Nodes and indexes ----
    QModelIndex indexForNode(const TreeNode::Ptr& node, int column = 0) const;
    TreeNode::Ptr nodeForIndex(const QModelIndex& index) const;
    // "Storage" and "Trash".
    bool isProtectedGroup(const TreeNode::Ptr& node) const;
    // A group shows its disclosure mark even while empty.
    bool isItemExpandable(const TreeNode::Ptr& node) const;
    // Whether the outline may open the node: always for the protected groups, otherwise as the
    // node's expandable flag says (a leaf that became a group keeps its flag).
    bool shouldExpandItem(const TreeNode::Ptr& node) const;

    // ---- Columns ----
    // The kind column's value: the kind's position in the group or leaf kinds, 0 for the protected
    // groups, -1 (logged) for a missing or unknown kind.
    int kindIndex(const TreeNode::Ptr& node) const;
    // Whether the kind column may still change: an unlocked node of kind "Undefined", with no
    // properties, or properties that hold only the chosen sub-kind; once a sheet has filled them,
    // the category is fixed.
    bool canChangeKind(const TreeNode::Ptr& node) const;
    // Sets the protected flag of the nodes and of everything below them.
    void setNode(const TreeNode::List& nodes, bool withProtection);
    // Renames a node; the protected keep their names. True when the name changed. An experiment
    // whose sessions the database holds under its old name asks whether the database takes the new
    // one: "Cancel" gives the node its title ("ExpTitle") back, "Yes" renames the database's entry.
    bool renameNode(const TreeNode::Ptr& node, const QString& name);
    // The subject database that knows the experiments' sessions; none asks nothing. Not owned.
    void setSessionDatabase(DataController* database) { sessionDatabase = database; }
    // The node's name, kind, icon or validity changed: its row is drawn again.
    void nodeChanged(const TreeNode::Ptr& node);
    // Every validity mark may have changed (after a structure check).
    void marksChanged();

    // ---- Structure ----
    // Sorts the children of every group by name, the selection and expansion kept.
    void sortTree();
    // The nodes of the drag in progress (the last drag's until the next starts).
    const TreeNode::List& draggedNodes() const { return dragged; }

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    // The Experiments menu must be rebuilt.
    void experimentMenuChanged();
    // A node was locked, or stayed locked when the password was refused: a view collapses it
    // when it is open.
    void nodeLocked(const QModelIndex& index);
    // After a copying drop the selection is cleared.
    void selectionShouldClear();

private:
    void askToRenameSessions(const TreeNode::Ptr& node, const QString& previousName, const QString& name);
    // ExperimentTreeObserver
    void treeWillInsert(const TreeNode::Ptr& parent, int first, int count) override;
    void treeDidInsert() override;
    void treeWillRemove(const TreeNode::Ptr& parent, int first, int count) override;
    void treeDidRemove() override;
    void treeWillMove(const TreeNode::Ptr& sourceParent, int sourceRow, const TreeNode::Ptr& parent,
                      int index) override;
    void treeDidMove() override;
    void treeWillBeReplaced() override;
    void treeWasReplaced() override;

    TreeNode* parentNodeOf(const QModelIndex& parent) const;
    // The row of a node in its parent; cheap on wide groups (a hint, checked, renewed per group).
    int rowOfNode(const TreeNode* node) const;
    QModelIndex parentIndexOf(const TreeNode::Ptr& parent) const;
    void emitSubtreeChanged(const TreeNode::Ptr& node);
    // Moves the nodes (the minimum cover of a drag) to index in parent, keeping their order.
    void performMove(const TreeNode::List& nodes, const TreeNode::Ptr& parent, int index);

    ExperimentsStore& experiments;
    DesignerDialogs& dialogs;
    DataController* sessionDatabase = nullptr;
    mutable TreeNode::List dragged;
    mutable std::unordered_map<const TreeNode*, int> rowHints;
};

}  // namespace tp
