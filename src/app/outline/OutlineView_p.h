#pragma once
// The designer's outline: a tree view over the experiment tree model that the structure check can
// open and close, that hands Return and Space to its editor and collapses a node when it is locked.

#include "app/common/OutlineExpansion.h"
#include "model/services/ConnectionScope.h"

#include <QTreeView>

namespace tp {

class ExperimentTreeModel;

class OutlineView : public QTreeView, public OutlineExpansion {
    Q_OBJECT

public:
    explicit OutlineView(ExperimentTreeModel& model, QWidget* parent = nullptr);

    ExperimentTreeModel& treeModel() const { return tree; }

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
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

    ExperimentTreeModel& tree;
    bool verticalBeginsDrag = true;
    QPoint pressPosition;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
