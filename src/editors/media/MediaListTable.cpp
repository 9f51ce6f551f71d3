/*
 * Keeps a table and its media list frame in step in both directions. The constructor registers the
 * view with the frame, which then calls reloadData, showTitle and showSelection; rows the user
 * selects go back through selectionDidChange. In both directions the last row of the list is the
 * one the pane shows. While the frame's own changes are applied, the signal blocker or
 * showingSelection keeps them from returning to the frame as the user's choice.
 */
#include "editors/media/MediaListTable.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>

namespace tp {

MediaListTable::MediaListTable(MediaListFrame& frame, QList<MediaListTableModel::Column> columns, QWidget* parent)
    : QTableView(parent), frame(frame), tableModel(new MediaListTableModel(frame, std::move(columns), this))
{
    setModel(tableModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The first column (its header holds the list's title) takes the room the others leave.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise set column 0 back to fitting
    // its contents, and needs the model set so that the section exists.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    if (frame.traits().dragType || frame.traits().takesFileDrops) {
        setDragEnabled(frame.traits().dragType != nullptr);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(frame.traits().takesFileDrops ? QAbstractItemView::DragDrop : QAbstractItemView::InternalMove);
        setDragDropOverwriteMode(false);
        setDefaultDropAction(Qt::MoveAction);
    }
    // setModel creates the selection model, so this connection can only be made after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &MediaListTable::selectionDidChange);
    frame.setTableView(this);
}

MediaListTable::~MediaListTable()
{
    // The frame holds a plain pointer to this view, so it is cleared here; the frame must outlive
    // the table.
    frame.setTableView(nullptr);
}

void MediaListTable::reloadData()
{
    // The reset drops the table's selection. Blocking the signals keeps the frame from taking that
    // for a deselection; nothing here selects the rows again.
    const QSignalBlocker blocker(selectionModel());
    tableModel->reload();
}

void MediaListTable::showTitle(const QString&)
{
    tableModel->titleChanged();
}

// Rows outside the table are skipped. The last row also becomes the current one, with NoUpdate so
// that the selection just made stays: {1, 4, 2} selects three rows and makes 2 current.
void MediaListTable::showSelection(const std::vector<int>& rows)
{
    showingSelection = true;
    QItemSelection chosen;
    for (int row : rows)
        if (row >= 0 && row < tableModel->rowCount())
            chosen.select(tableModel->index(row, 0), tableModel->index(row, tableModel->columnCount() - 1));
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty() && rows.back() >= 0 && rows.back() < tableModel->rowCount()) {
        selectionModel()->setCurrentIndex(tableModel->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
        scrollTo(tableModel->index(rows.back(), 0));
    }
    showingSelection = false;
}

void MediaListTable::selectionDidChange(const QItemSelection& selected)
{
    if (showingSelection)
        return;
    // The pane shows the row that joined the selection last (the current index follows only after
    // this signal); when rows only left it, the one shown before while it stays selected.
    int shown = -1;
    for (const QModelIndex& index : selected.indexes())
        shown = std::max(shown, index.row());
    if (shown < 0 && selectionModel()->isRowSelected(frame.selectedRow(), QModelIndex()))
        shown = frame.selectedRow();
    // The other rows go first in ascending order and the shown one last: with 2 and 5 selected,
    // adding 0 gives {2, 5, 0}.
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.row() != shown)
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (shown >= 0)
        rows.push_back(shown);
    frame.tableViewSelectionDidChange(std::move(rows));
}

}  // namespace tp
