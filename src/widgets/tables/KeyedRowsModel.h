#pragma once
// A table over rows that are dictionaries: each column shows and edits the row's value under the
// column's identifier. The rows are the caller's own array (shared, not copied), so what the table
// edits is what the caller reads back. Flags show as check boxes in the columns named so.

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

namespace tp {

class KeyedRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit KeyedRowsModel(QStringList columns, QObject* parent = nullptr);

    // Keeps the given array itself and reloads the table.
    void setRows(const Array& rows);
    Array rows() const { return keyedRows; }

    void setColumnIdentifiers(const QStringList& identifiers);
    QStringList columnIdentifiers() const { return columns; }
    void setColumnTitles(const QHash<QString, QString>& titles) { columnTitles = titles; }
    // Columns shown as check boxes, and the columns the user may change.
    void setCheckColumns(const QStringList& identifiers) { checkColumns = identifiers; }
    void setEditableColumns(const QStringList& identifiers) { editableColumns = identifiers; }

    // The row's value under an identifier; null for a row out of range (-1: no row).
    Value tableViewObjectValue(const QString& identifier, int row) const;
    void tableViewSetObjectValue(const Value& value, const QString& identifier, int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // Tells the views that the rows changed in place.
    void reloadData();

private:
    Array keyedRows;
    QStringList columns;
    QHash<QString, QString> columnTitles;
    QStringList checkColumns;
    QStringList editableColumns;
};

}  // namespace tp
