#pragma once
// The edits of the designer's outline: new nodes, kinds, locks, the clipboard, duplicates, deletion
// into the "Trash" and its emptying, sorting, Return and Space, and the click check. A node the user
// deletes is copied into the "Trash" before it leaves its place, and stays where it is when that
// copy cannot be made. Main thread only.

#include "model/services/ConnectionScope.h"
#include "model/tree/TreeNode.h"
#include "widgets/tables/OutlineViewExtensions.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace tp {

class DesignerDialogs;
class DesignerLog;
class ExperimentTreeModel;
class OutlineView;
class StructureCheck;

class OutlineEditor : public QObject, public EnterOrSpaceKeyDelegate {
    Q_OBJECT

public:
    OutlineEditor(OutlineView& view, DesignerLog& log, DesignerDialogs& dialogs, StructureCheck& checker,
                  std::function<bool()> autoChecking, QObject* parent = nullptr);

    // ---- Selection ----
    // The selected nodes, in row order.
    TreeNode::List selectedNodes() const;
    // The single selected node; none when zero or several are selected.
    TreeNode::Ptr getSelectedEvent() const;
    // Whether the node or any node below it is protected.
    static bool isPartiallyProtected(const TreeNode::Ptr& node);
    // The selection for copying and deleting: top-most nodes only, those holding a locked node left
    // out with a designer-log message.
    TreeNode::List selectedUnprotectedNodes() const;
    void setNode(const TreeNode::List& nodes, bool withProtection);

    // ---- New nodes and kinds ----
    void addGroup();
    void addLeaf();
    // Inserts a node at the selection: first child of a selected group, right after a selected
    // leaf, first top-level node without a selection; then selects it and edits its name.
    void _addNewDataToSelection(const TreeNode::Ptr& node);
    // Fills a kind pop-up for the node: its list of kinds, the categories with sub-kinds holding a
    // submenu of their natural names. Every item's action is selectCategorySubtype.
    void fillKindMenu(QMenu& menu, const TreeNode::Ptr& node);
    // Opens the kind pop-up under a kind cell the user clicked, when that node's kind may change.
    void showKindMenu(const QModelIndex& index);
    // The kind menu's action on the first selected node.
    void selectCategorySubtype(const QAction* item);
    // The same with the category and the sub-kind's natural name (empty for none).
    void selectCategorySubtype(const QString& category, const QString& naturalSubKind);

    // ---- Clipboard, duplicates and deletion ----
    void copy();
    void paste();
    void cut();
    void cutSelections();
    void duplicateSelections();
    void deleteSelections();
    void forceDeleteSelections(const TreeNode::List& nodes);
    void emptyTrash();
    void sortData();

    // ---- Keys and clicks ----
    void tableDidReceiveEnterOrSpaceKey(QAbstractItemView* view) override;
    void outlineViewAction();

Q_SIGNALS:
    void experimentMenuChanged();

private:
    ExperimentTreeModel& model() const;

    OutlineView& view;
    DesignerLog& log;
    DesignerDialogs& dialogs;
    StructureCheck& checker;
    std::function<bool()> autoChecking;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
