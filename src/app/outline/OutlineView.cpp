#include "app/outline/OutlineView_p.h"

#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/KindPopUpDelegate_p.h"
#include "app/outline/CentredImageDelegate_p.h"
#include "widgets/tables/ImageAndTextCell.h"

#include <QCursor>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace tp {

OutlineView::OutlineView(ExperimentTreeModel& model, QWidget* parent) : QTreeView(parent), tree(model)
{
    setModel(&model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    header()->setSectionResizeMode(ExperimentTreeModel::NameColumn, QHeaderView::Stretch);
    header()->setStretchLastSection(false);
    for (int column : {ExperimentTreeModel::IsProtectedColumn, ExperimentTreeModel::IsEventValidColumn})
        setItemDelegateForColumn(column, new CentredImageDelegate(this));
    setItemDelegateForColumn(ExperimentTreeModel::NameColumn, new ImageAndTextCell(this));
    setItemDelegateForColumn(ExperimentTreeModel::NodeKindColumn, new KindPopUpDelegate(model, this));
    for (int column : {ExperimentTreeModel::IsProtectedColumn, ExperimentTreeModel::IsEventValidColumn,
                       ExperimentTreeModel::NodeKindColumn})
        header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Every opening, by the mouse, the keys or the program, follows the model's rule. The view also
    // announces openings from inside its own layout (Expand All, the * key): closing a row there
    // would change the rows that layout is walking, so the row is closed once it is done.
    connect(this, &QTreeView::expanded, &lambdaScope, [this](const QModelIndex& index) {
        if (tree.shouldExpandItem(tree.nodeForIndex(index)))
            return;
        QMetaObject::invokeMethod(
            &lambdaScope,
            [this, row = QPersistentModelIndex(index)] {
                if (row.isValid() && isExpanded(row) && !tree.shouldExpandItem(tree.nodeForIndex(row)))
                    collapse(row);
            },
            Qt::QueuedConnection);
    });
    // A closed group's rows are off the screen: they leave the selection, so that no command
    // acts on a node the user cannot see.
    connect(this, &QTreeView::collapsed, &lambdaScope, [this](const QModelIndex& index) {
        QItemSelection hidden;
        for (const QModelIndex& row : selectionModel()->selectedRows())
            for (QModelIndex above = row.parent(); above.isValid(); above = above.parent())
                if (above == index.siblingAtColumn(0))
                    hidden.select(row, row.siblingAtColumn(tree.columnCount() - 1));
        if (!hidden.isEmpty())
            selectionModel()->select(hidden, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    });
    connect(this, &QAbstractItemView::clicked, &lambdaScope, [this] { Q_EMIT outlineAction(); });
    connect(&model, &ExperimentTreeModel::nodeLocked, &lambdaScope, [this](const QModelIndex& index) {
        if (isExpanded(index))
            collapse(index);
    });
    connect(&model, &ExperimentTreeModel::selectionShouldClear, &lambdaScope, [this] { clearSelection(); });
}

bool OutlineView::isItemExpanded(const TreeNode::Ptr& node) const
{
    return isExpanded(tree.indexForNode(node));
}

void OutlineView::expandItem(const TreeNode::Ptr& node)
{
    if (tree.shouldExpandItem(node))
        expand(tree.indexForNode(node));
}

void OutlineView::collapseItem(const TreeNode::Ptr& node)
{
    collapse(tree.indexForNode(node));
}

void OutlineView::redraw()
{
    tree.marksChanged();
    viewport()->update();
}

void OutlineView::selectNodes(const TreeNode::List& nodes)
{
    QItemSelection selection;
    for (const TreeNode::Ptr& node : nodes) {
        const QModelIndex index = tree.indexForNode(node);
        if (index.isValid())
            selection.select(index, index.siblingAtColumn(tree.columnCount() - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool OutlineView::motionBeginsDrag(const QPoint& offset) const
{
    return verticalBeginsDrag || std::abs(offset.x()) >= std::abs(offset.y());
}

void OutlineView::keyPressEvent(QKeyEvent* event)
{
    // The keys that open the current row leave a row that must stay shut as it is, rather than
    // open it for a moment.
    const QModelIndex row = currentIndex().siblingAtColumn(0);
    if ((event->key() == Qt::Key_Right || event->key() == Qt::Key_Plus) && row.isValid() && !isExpanded(row)
        && tree.hasChildren(row) && !tree.shouldExpandItem(tree.nodeForIndex(row))) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void OutlineView::mousePressEvent(QMouseEvent* event)
{
    pressPosition = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void OutlineView::startDrag(Qt::DropActions supportedActions)
{
    if (!motionBeginsDrag(viewport()->mapFromGlobal(QCursor::pos()) - pressPosition) || !selectionCanBeDragged())
        return;
    QTreeView::startDrag(supportedActions);
}

bool OutlineView::selectionCanBeDragged() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [this](const QModelIndex& row) {
        return tree.flags(row).testFlag(Qt::ItemIsDragEnabled);
    });
}

QModelIndex OutlineView::openGroupBelowPointer(const QPoint& position) const
{
    // The view itself would read this place as one after the group's whole branch.
    const QModelIndex group = indexAt(position).siblingAtColumn(0);
    if (dropIndicatorPosition() != QAbstractItemView::BelowItem || !group.isValid() || !isExpanded(group) ||
        tree.rowCount(group) == 0)
        return {};
    return group;
}

void OutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    const QModelIndex group = openGroupBelowPointer(event->position().toPoint());
    if (!group.isValid())
        return;
    if (tree.canDropMimeData(event->mimeData(), event->dropAction(), 0, 0, group))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OutlineView::dropEvent(QDropEvent* event)
{
    const QModelIndex group = openGroupBelowPointer(event->position().toPoint());
    if (!group.isValid()) {
        QTreeView::dropEvent(event);
        return;
    }
    if (tree.dropMimeData(event->mimeData(), event->dropAction(), 0, 0, group))
        event->acceptProposedAction();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

}  // namespace tp
