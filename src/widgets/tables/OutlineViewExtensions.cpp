/*
 * Reads and sets a tree view's selection in terms of column-0 indexes, and passes Return and space
 * presses to a delegate. allSelectedItems() sorts by rowPath(), and selectedItem() relies on that
 * order to find the topmost row. A key press goes from eventFilter(), which leaves those meant for
 * an open editor alone, to performKeyEquivalent(), which decides whether it counts.
 */
#include "widgets/tables/OutlineViewExtensions.h"

#include "widgets/views/EventFilterLifetime.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTreeView>

#include <algorithm>

namespace tp {

QList<int> rowPath(QModelIndex index)
{
    QList<int> path;
    // Climbs to the root and prepends each row: the third child of the second top-level row gives
    // {1, 2}, an invalid index an empty list.
    for (; index.isValid(); index = index.parent())
        path.prepend(index.row());
    return path;
}

namespace {

bool isShown(const QTreeView& view, const QModelIndex& index)
{
    if (!index.isValid() || index.model() != view.model())
        return false;
    // One collapsed ancestor at any level hides the item; whether the item itself is expanded does
    // not matter.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        if (!view.isExpanded(parent))
            return false;
    return true;
}

}  // namespace

QModelIndex selectedItem(const QTreeView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = selection->currentIndex();
    // The current index can lie outside the selection, for example after its row was deselected,
    // so it counts only while its row is selected.
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.siblingAtColumn(0);
    const QList<QModelIndex> items = allSelectedItems(view);
    return items.isEmpty() ? QModelIndex() : items.first();
}

QList<QModelIndex> allSelectedItems(const QTreeView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return {};
    QList<QModelIndex> items = selection->selectedRows(0);
    // Tree order is the order of the rows on screen.
    std::sort(items.begin(), items.end(), [](const QModelIndex& a, const QModelIndex& b) {
        // Lists compare element by element, and a shorter one comes before those that continue it:
        // {1}, {1, 0}, {2}. A parent thus precedes its children.
        return rowPath(a) < rowPath(b);
    });
    return items;
}

void selectItems(QTreeView& view, const QList<QModelIndex>& items, bool extend)
{
    QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return;
    QItemSelection rows;
    for (const QModelIndex& item : items)
        if (isShown(view, item))
            rows.select(item.siblingAtColumn(0), item.siblingAtColumn(0));
    const auto command = QItemSelectionModel::Rows |
                         (extend ? QItemSelectionModel::Select
                                 : QItemSelectionModel::ClearAndSelect);
    // The Rows flag widens each column-0 index to its whole row. If every item was skipped and
    // extend is not set, the selection ends up empty.
    selection->select(rows, command);
}

bool performKeyEquivalent(QAbstractItemView& view, const QKeyEvent& event,
                          EnterOrSpaceKeyDelegate* delegate)
{
    if (!delegate || event.type() != QEvent::KeyPress)
        return false;
    const QString text = event.text();
    // The size test comes first, so text[0] is not read for keys without text, such as the arrows.
    if (text.size() != 1 || (text[0] != QChar(13) && text[0] != QChar(32)))
        return false;
    delegate->tableDidReceiveEnterOrSpaceKey(&view);
    return true;
}

EnterOrSpaceKeyFilter::EnterOrSpaceKeyFilter(QAbstractItemView& view,
                                             EnterOrSpaceKeyDelegate* delegate)
    : QObject(&view), view(view), watchedView(&view), delegate(delegate)
{
    installFilterWhileOwnerLives(view, *this, view);
}

bool EnterOrSpaceKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The Return that confirms an open item editor reaches the view too, after the editor: it is
    // the editor's alone.
    if (watched != watchedView || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The view is used as a widget only from here on, once the object's address and the event's
    // type have been compared.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != &view && view.isAncestorOf(focus))
        return QObject::eventFilter(watched, event);
    // True keeps the press from the view, false lets the view act on it. The cast holds because
    // the type was tested above.
    return performKeyEquivalent(view, static_cast<const QKeyEvent&>(*event), delegate);
}

}  // namespace tp
