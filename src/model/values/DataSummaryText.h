#pragma once
// Tab-separated text of a table, as the calibration manager exports its data summary: a header line
// of column titles, then one line per row; every cell (the last one too) is followed by a tab and
// every line ends with a line feed.

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace tp {

// The end of every line of the texts written for users (tables, session texts): a line feed alone,
// as every Linux tool reads text.
inline constexpr QChar kTextLineEnd{u'\n'};

// The text of the chosen part of a table: with rows selected, those rows with every column; with
// only columns selected, those columns of every row; with nothing selected, the whole table.
// Selections are exported in index order.
QString dataSummaryText(const QAbstractItemModel& model, QList<int> selectedRows,
                        QList<int> selectedColumns);

// Writes the text of the chosen part of the table in ISO Latin 1 at path (a leading "~" is
// expanded). False, with an error on the application log, when the text holds a character Latin 1
// lacks or the file could not be written. (widgets/DataSummaryTable takes the choice from a view.)
bool saveDataSummaryAsTextFile(const QString& path, const QAbstractItemModel& model, QList<int> selectedRows,
                               QList<int> selectedColumns);

}  // namespace tp
