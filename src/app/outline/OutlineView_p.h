#pragma once
// The designer's outline: a tree view over the experiment tree model that the structure check can
// open and close, that hands Return and Space to its editor and collapses a node when it is locked.
// A click on a row that was already selected begins editing its name after the double-click
// interval, unless a key, a key command or another click comes first. The name's editor leaves the
// Duplicate key to the outline: on X11 a text field would take it as "delete forward".

#include "app/common/OutlineExpansion.h"
#include "model/services/ConnectionScope.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace tp {

class ExperimentTreeModel;

class OutlineView : public QTreeView, public OutlineExpansion {
    Q_OBJECT

public:
    // The outline's Duplicate command, which also acts while a name is being edited.
    static constexpr QKeyCombination duplicateKey{Qt::CTRL | Qt::Key_D};

    explicit OutlineView(ExperimentTreeModel& model, QWidget* parent = nullptr);

    ExperimentTreeModel& treeModel() const { return tree; }
    using QTreeView::edit;

    bool isItemExpanded(const TreeNode::Ptr& node) const override;
    void expandItem(const TreeNode::Ptr& node) override;
    void collapseItem(const TreeNode::Ptr& node) override;
    void redraw() override;

    // Selects exactly the rows of the nodes (those shown), in the given order.
    void selectNodes(const TreeNode::List& nodes);

    // Whether a mostly vertical mouse motion from a pressed row begins a drag (on from the start);
    // off, only a sideways motion does, so that a vertical one can sweep a selection.
    void toggleVerticalBeginsDrag(bool on) { verticalBeginsDrag = on; }
    bool verticalMotionCanBeginDrag() const { return verticalBeginsDrag; }
    // Whether a drag may begin for a motion from the press by this offset.
    bool motionBeginsDrag(const QPoint& offset) const;
    // Whether the selected rows may be dragged: a selection holding a locked node is not dragged at
    // all (the view alone would leave that row out and move the others).
    bool selectionCanBeDragged() const;

    // A name being edited is stored as typed (an empty one is refused by the model) and its editor
    // closed; nothing when no name is being edited.
    void finishEditing();
    // Whether a click on a selected row is waiting to begin editing its name.
    bool isRenamePending() const { return pendingRename.isActive(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

Q_SIGNALS:
    // A click on a row (the outline's action).
    void outlineAction();

private:
    // The open group whose row's lower edge the drag is on: the indicator is drawn above its first
    // row, where the drop goes. Invalid elsewhere.
    QModelIndex openGroupBelowPointer(const QPoint& position) const;
    void cancelPendingRename();
    void renameAfterClick();

    ExperimentTreeModel& tree;
    bool verticalBeginsDrag = true;
    QPoint pressPosition;
    // The name cell of a row that was selected when the mouse went down on it, and the click's
    // wait for a second click before its name is edited.
    QPersistentModelIndex pressedSelectedName;
    QPersistentModelIndex renameRow;
    QTimer pendingRename;
    QPointer<QWidget> nameEditor;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
