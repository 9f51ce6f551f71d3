/*
 * Holds an array of row dictionaries and shows it to Qt views as a flat table. The column list
 * maps a column number to a dictionary key, and both data and setData go through the
 * identifier-based accessors, where the row checks are made.
 */
#include "app/designer/ClientExperimentsModel.h"

namespace tp {

ClientExperimentsModel::ClientExperimentsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset pair must enclose the assignment: the row count may change, and views drop their old
// indexes and selection on it.
void ClientExperimentsModel::setRows(const Array& rows)
{
    beginResetModel();
    clientRows = rows;
    endResetModel();
}

Value ClientExperimentsModel::tableViewObjectValue(const QString& identifier, int row) const
{
    // Row -1, the usual "no selection", and entries that aren't dictionaries give an empty value.
    if (row < 0 || row >= clientRows.count() || !clientRows.at(row).isDictionary())
        return {};
    return clientRows.at(row).toDictionary().value(identifier);
}

void ClientExperimentsModel::tableViewSetObjectValue(const Value& value, const QString& identifier,
                                                     int row)
{
    if (row >= 0 && row < clientRows.count() && clientRows.at(row).isDictionary())
        clientRows.at(row).toDictionary().setValue(identifier, value);
}

int ClientExperimentsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(clientRows.count());
}

int ClientExperimentsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant ClientExperimentsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return tableViewObjectValue(columns.value(index.column()), index.row()).toString();
}

bool ClientExperimentsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    tableViewSetObjectValue(value.toString(), columns.value(index.column()), index.row());
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags ClientExperimentsModel::flags(const QModelIndex& index) const
{
    // Without ItemIsEditable the standard views select cells but open no editor on them.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace tp
