#pragma once
// The rows a table's drag carries and the row a drop lands at, alike for every table whose rows the
// user reorders by dragging.

#include <QList>
#include <QModelIndex>

namespace tp {

// The distinct rows of the dragged indexes, in order: one entry per row, however many cells of it
// were selected.
QList<int> draggedRows(const QModelIndexList& indexes);

// The row a drop lands at: the row it was proposed at when there is one; dropped on a row, that
// row; below the last row, after it (rowCount).
int dropRow(int proposed, const QModelIndex& parent, int rowCount);

}  // namespace tp
