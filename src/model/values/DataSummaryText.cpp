/*
 * Turns a table model into tab-separated text and writes it to a file. dataSummaryText settles
 * which rows and columns to take and builds the whole text in memory. saveDataSummaryAsTextFile
 * checks that text before it touches the target, so a table that cannot be encoded leaves an
 * existing file as it was.
 */
#include "model/values/DataSummaryText.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/values/PropertyListIO.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <numeric>

namespace tp {

namespace {

const QString operation = QStringLiteral("saveDataSummaryAsTextFile");

QList<int> allIndices(int count)
{
    QList<int> indices(std::max(count, 0));
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

// Sorts and drops repeats, so a selection of 4, 1, 4 is exported as 1, 4.
QList<int> inIndexOrder(QList<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}  // namespace

QString dataSummaryText(const QAbstractItemModel& model, QList<int> selectedRows,
                        QList<int> selectedColumns)
{
    QList<int> rows = allIndices(model.rowCount());
    QList<int> columns = allIndices(model.columnCount());
    if (!selectedRows.isEmpty())
        rows = inIndexOrder(std::move(selectedRows));
    else if (!selectedColumns.isEmpty())
        columns = inIndexOrder(std::move(selectedColumns));

    QString text;
    for (int column : columns)
        text += model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + u'\t';
    text += kTextLineEnd;
    for (int row : rows) {
        for (int column : columns)
            text += model.data(model.index(row, column), Qt::DisplayRole).toString() + u'\t';
        text += kTextLineEnd;
    }
    return text;
}

bool saveDataSummaryAsTextFile(const QString& path, const QAbstractItemModel& model, QList<int> selectedRows,
                               QList<int> selectedColumns)
{
    const QString text = dataSummaryText(model, std::move(selectedRows), std::move(selectedColumns));
    // toLatin1 does not report characters it cannot represent, so they are looked for first. "é"
    // (0xE9) passes and becomes one byte; "€" (0x20AC) stops the export.
    const auto beyondLatin1 =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
    if (beyondLatin1 != text.cend()) {
        logError(operation, QStringLiteral("cannot write %1 in ISO Latin 1: the table holds \"%2\"")
                                .arg(path, QString(*beyondLatin1)));
        return false;
    }
    const QString target = paths::resolve(path);
    QString reason;
    if (!plist::replaceFileWhole(target, text.toLatin1(), &reason)) {
        logError(operation, "cannot write " + target + ": " + reason);
        return false;
    }
    return true;
}

}  // namespace tp
