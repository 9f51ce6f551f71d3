/*
 * Shows the experiment tree and decides which mouse and key gestures open, rename, drag or drop
 * its rows. A rename by click passes through three stages: the press remembers a name cell that
 * was already selected, the release starts a timer, and its timeout opens the editor unless
 * something cancelled it meanwhile. Openings are measured against the model's rule, and closing a
 * group also takes its hidden rows out of the selection. Drags are filtered by direction and locks
 * when they start, and the move and drop handlers share one test that sends a drop on an open
 * group's lower edge into that group.
 */
#include "app/outline/OutlineView_p.h"

#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/KindPopUpDelegate_p.h"
#include "app/outline/CentredImageDelegate_p.h"
#include "widgets/tables/ImageAndTextCell.h"

#include <QApplication>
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
    // The model has to be set first: until then the header has no sections whose resize modes
    // could be set below, and the view has no selection on this model.
    setModel(&model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The click on a selected row is this view's own (mouseReleaseEvent): the view's would open the
    // editor after a key command the user gave in the meantime.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    pendingRename.setSingleShot(true);
    connect(&pendingRename, &QTimer::timeout, &lambdaScope, [this] { renameAfterClick(); });
    header()->setSectionResizeMode(ExperimentTreeModel::NameColumn, QHeaderView::Stretch);
    // Otherwise the last column would take spare width too, which is meant for the name column.
    header()->setStretchLastSection(false);
    // The view does not take ownership of a column's delegate, so each one gets the view as its
    // parent to be deleted with it.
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
        // By the time the queued call runs the row may have moved, gone or been closed, hence the
        // persistent index and the repeated tests.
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
        // Climbs from each selected row through all its ancestors, so rows several levels below
        // the closed group are found as well. The climb starts at the parent, which leaves the
        // group's own row selected.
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
    // A group the model wants shut is silently left closed; callers cannot count on the item being
    // open afterwards.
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
    // The new selection replaces the old one, so an empty list, or one whose nodes are not shown,
    // clears it. The current index is left where it was.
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
    // With vertical drags switched off, an offset of (5, 3) begins a drag and (3, 5) does not; a
    // tie such as (4, 4) counts as sideways.
    return verticalBeginsDrag || std::abs(offset.x()) >= std::abs(offset.y());
}

void OutlineView::keyPressEvent(QKeyEvent* event)
{
    cancelPendingRename();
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

bool OutlineView::event(QEvent* event)
{
    // Every key command is asked here first, before its action runs.
    if (event->type() == QEvent::ShortcutOverride)
        cancelPendingRename();
    return QTreeView::event(event);
}

bool OutlineView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nameEditor && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The whole combination must match, so the same letter with Shift added still goes to the
        // text field.
        if (key->keyCombination() == duplicateKey) {
            // Not taken by the field: the outline's Duplicate command runs.
            event->ignore();
            return true;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

bool OutlineView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // An editor is about to open, or another trigger has come in, so a rename still waiting from
    // an earlier click must not fire on top of it.
    cancelPendingRename();
    if (!QTreeView::edit(index, trigger, event))
        return false;
    // The filter is installed once for each editor; it is what lets eventFilter see the field's
    // keys. The guarded pointer turns null when the view deletes the editor.
    if (QWidget* editor = indexWidget(index); editor && editor != nameEditor) {
        nameEditor = editor;
        editor->installEventFilter(this);
    }
    return true;
}

void OutlineView::finishEditing()
{
    if (state() != EditingState || !nameEditor)
        return;
    QWidget* editor = nameEditor;
    // The text is committed before the editor closes, since closing alone would discard what was
    // typed.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void OutlineView::cancelPendingRename()
{
    pendingRename.stop();
    renameRow = QPersistentModelIndex();
}

void OutlineView::renameAfterClick()
{
    // The request is used up before it is judged, so it cannot fire twice. In the waiting time the
    // row may have been removed, deselected or left by the current index, or the focus may have
    // gone elsewhere; in each of these cases nothing opens.
    const QModelIndex row = renameRow;
    renameRow = QPersistentModelIndex();
    if (row.isValid() && row == currentIndex() && selectionModel()->isSelected(row) && state() == NoState && hasFocus())
        edit(row);
}

void OutlineView::focusOutEvent(QFocusEvent* event)
{
    // Without this, focus that left and came back within the interval would still find the rename
    // waiting.
    cancelPendingRename();
    QTreeView::focusOutEvent(event);
}

void OutlineView::mousePressEvent(QMouseEvent* event)
{
    pressPosition = event->position().toPoint();
    cancelPendingRename();
    const QModelIndex pressed = indexAt(pressPosition);
    const bool plainClick = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    // This has to be read before the base class handles the press, which itself selects the row:
    // afterwards the first click on an unselected row would look like a click on a selected one.
    pressedSelectedName = plainClick && pressed.column() == ExperimentTreeModel::NameColumn &&
                                  selectionModel()->isSelected(pressed)
                              ? QPersistentModelIndex(pressed)
                              : QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void OutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken out before the base class runs, since that emits clicked and its handlers may change
    // the tree; the persistent index follows the cell or turns invalid. A release over another
    // cell starts no rename.
    const QPersistentModelIndex pressed = pressedSelectedName;
    pressedSelectedName = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
    // A second click may still come: the name is edited once the double-click interval has passed.
    if (pressed.isValid() && indexAt(event->position().toPoint()) == pressed && state() == NoState &&
        tree.flags(pressed).testFlag(Qt::ItemIsEditable)) {
        renameRow = pressed;
        pendingRename.start(QApplication::doubleClickInterval());
    }
}

void OutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives here and not in mousePressEvent, so the wait
    // begun by the first release is ended here.
    cancelPendingRename();
    QTreeView::mouseDoubleClickEvent(event);
}

void OutlineView::startDrag(Qt::DropActions supportedActions)
{
    // Both points are in viewport coordinates; the offset is measured from the press, not from the
    // last move.
    if (!motionBeginsDrag(viewport()->mapFromGlobal(QCursor::pos()) - pressPosition) || !selectionCanBeDragged())
        return;
    QTreeView::startDrag(supportedActions);
}

bool OutlineView::selectionCanBeDragged() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // The test for an empty list is needed because all_of is true for one. A single row that
    // cannot be dragged holds back the whole selection.
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [this](const QModelIndex& row) {
        return tree.flags(row).testFlag(Qt::ItemIsDragEnabled);
    });
}

QModelIndex OutlineView::openGroupBelowPointer(const QPoint& position) const
{
    // The view itself would read this place as one after the group's whole branch.
    const QModelIndex group = indexAt(position).siblingAtColumn(0);
    // For an open group at row 2 of its parent, the base class would insert at row 3, below all
    // the group's children, though the pointer is right above the first of them. A closed or empty
    // group keeps that ordinary meaning.
    if (dropIndicatorPosition() != QAbstractItemView::BelowItem || !group.isValid() || !isExpanded(group) ||
        tree.rowCount(group) == 0)
        return {};
    return group;
}

void OutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class goes first because it updates the indicator position that
    // openGroupBelowPointer reads. Its verdict on the event is then replaced for this one place.
    QTreeView::dragMoveEvent(event);
    const QModelIndex group = openGroupBelowPointer(event->position().toPoint());
    if (!group.isValid())
        return;
    // Asks about row 0 of the group, the same target dropEvent uses, so that the cursor promises
    // what the drop will do.
    if (tree.canDropMimeData(event->mimeData(), event->dropAction(), 0, 0, group))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OutlineView::dropEvent(QDropEvent* event)
{
    // Read before any base handling, while the indicator position from the last drag move still
    // stands.
    const QModelIndex group = openGroupBelowPointer(event->position().toPoint());
    if (!group.isValid()) {
        QTreeView::dropEvent(event);
        return;
    }
    if (tree.dropMimeData(event->mimeData(), event->dropAction(), 0, 0, group))
        event->acceptProposedAction();
    stopAutoScroll();
    // The base class is bypassed on this path, so its closing steps are done here. If the state
    // stayed at dragging, the tests for NoState would block later renames by click.
    setState(NoState);
    viewport()->update();
}

}  // namespace tp
