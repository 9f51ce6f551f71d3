/*
 * Reads the fully selected rows and columns from a table view and passes them, with the view's
 * model, to the overloads that write or return the summary.
 */
#include "widgets/tables/DataSummaryTable.h"

#include "model/files/Log.h"
#include "model/values/DataSummaryText.h"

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

struct Choice {
    QList<int> rows;
    QList<int> columns;
};

Choice chosenPart(const QTableView& table)
{
    Choice choice;
    if (const QItemSelectionModel* selection = table.selectionModel()) {
        // selectedRows() reports a row only when all its columns are selected, and
        // selectedColumns() works likewise, so a loose block of cells leaves both lists empty.
        choice.rows = selectedIndices(selection->selectedRows(), true);
        choice.columns = selectedIndices(selection->selectedColumns(), false);
    }
    return choice;
}

}  // namespace

bool saveDataSummaryAsTextFile(const QString& path, const QTableView* table)
{
    // A null view and a view without a model are both logged and give false before anything is
    // done with the path.
    if (!table || !table->model()) {
        logError(QStringLiteral("saveDataSummaryAsTextFile"), "no table to write to " + path);
        return false;
    }
    const Choice choice = chosenPart(*table);
    return saveDataSummaryAsTextFile(path, *table->model(), choice.rows, choice.columns);
}

QString dataSummaryText(const QTableView& table)
{
    if (!table.model())
        return {};
    const Choice choice = chosenPart(table);
    return dataSummaryText(*table.model(), choice.rows, choice.columns);
}

}  // namespace tp
