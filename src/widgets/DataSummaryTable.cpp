/*
 * Saves a table view's data as text by collecting its selected row and column numbers and handing
 * them, with the model, to the overload that takes a model.
 */
#include "widgets/DataSummaryTable.h"

#include "model/files/DataSummaryText.h"
#include "model/files/Log.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace tp {

namespace {

QList<int> selectedIndices(const QModelIndexList& selection, bool rows)
{
    QList<int> indices;
    for (const QModelIndex& index : selection)
        indices.append(rows ? index.row() : index.column());
    return indices;
}

}  // namespace

bool saveDataSummaryAsTextFile(const QString& path, const QTableView* table)
{
    if (!table || !table->model()) {
        logError(QStringLiteral("saveDataSummaryAsTextFile"), "no table to write to " + path);
        return false;
    }
    QList<int> rows;
    QList<int> columns;
    if (const QItemSelectionModel* selection = table->selectionModel()) {
        // Qt lists a row here only when it is selected across all columns, and likewise for
        // columns, so scattered cells leave both lists empty.
        rows = selectedIndices(selection->selectedRows(), true);
        columns = selectedIndices(selection->selectedColumns(), false);
    }
    return saveDataSummaryAsTextFile(path, *table->model(), rows, columns);
}

}  // namespace tp
