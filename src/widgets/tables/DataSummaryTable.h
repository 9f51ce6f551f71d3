#pragma once
// Exports a table view's data summary: fully selected rows and columns count as its selection.

#include <QString>

class QTableView;

namespace tp {

// As the model's saveDataSummaryAsTextFile, with the choice read from the view's selection.
bool saveDataSummaryAsTextFile(const QString& path, const QTableView* table);

// As the model's dataSummaryText, with the choice read from the view's selection (a view without a
// model gives an empty text).
QString dataSummaryText(const QTableView& table);

}  // namespace tp
