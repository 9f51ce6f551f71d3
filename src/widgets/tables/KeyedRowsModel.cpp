/*
 * Shows each cell by looking up its column's identifier in the row's dictionary, and writes edits
 * back into that dictionary. data() and setData() go through tableViewObjectValue() and
 * tableViewSetObjectValue(), which put up with rows that are out of range or no dictionary. The
 * list of check columns chooses the roles a column answers, while the list of editable columns
 * affects only its flags.
 */
#include "widgets/tables/KeyedRowsModel.h"

namespace tp {

KeyedRowsModel::KeyedRowsModel(QStringList columns, QObject* parent)
    : QAbstractTableModel(parent), columns(std::move(columns))
{
}

void KeyedRowsModel::setRows(const Array& rows)
{
    beginResetModel();
    keyedRows = rows;
    endResetModel();
}

void KeyedRowsModel::reloadData()
{
    // A full reset, as nothing here records which rows changed; the views lose their selection and
    // current cell with it.
    beginResetModel();
    endResetModel();
}

void KeyedRowsModel::setColumnIdentifiers(const QStringList& identifiers)
{
    beginResetModel();
    columns = identifiers;
    endResetModel();
}

Value KeyedRowsModel::tableViewObjectValue(const QString& identifier, int row) const
{
    if (row < 0 || row >= keyedRows.count() || !keyedRows.at(row).isDictionary())
        return {};
    return keyedRows.at(row).toDictionary().value(identifier);
}

void KeyedRowsModel::tableViewSetObjectValue(const Value& value, const QString& identifier, int row)
{
    // The changed dictionary is not put back into the array, so this relies on toDictionary()
    // giving the stored dictionary itself. No signal is sent from here: setData() sends its own,
    // and other callers have to see to a reload.
    if (row >= 0 && row < keyedRows.count() && keyedRows.at(row).isDictionary())
        keyedRows.at(row).toDictionary().setValue(identifier, value);
}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(keyedRows.count());
}

int KeyedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columns.size())
        return {};
    const QString& identifier = columns.at(index.column());
    const Value value = tableViewObjectValue(identifier, index.row());
    // A check column answers no other role, so no text appears beside the box.
    if (checkColumns.contains(identifier))
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return value.isInteger() ? QVariant(value.toLongLong()) : QVariant(value.toString());
}

bool KeyedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() >= columns.size())
        return false;
    const QString& identifier = columns.at(index.column());
    // The two branches mirror data(): a check column takes only the check role, any other column
    // only the edit role. A partially checked state is stored as false.
    if (role == Qt::CheckStateRole && checkColumns.contains(identifier))
        tableViewSetObjectValue(value.toInt() == Qt::Checked, identifier, index.row());
    else if (role == Qt::EditRole && !checkColumns.contains(identifier))
        tableViewSetObjectValue(value.toString(), identifier, index.row());
    else
        return false;
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags KeyedRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // value() gives an empty identifier for a column past the end, where at() would read out of
    // range.
    const QString identifier = columns.value(index.column());
    if (editableColumns.contains(identifier))
        itemFlags |= checkColumns.contains(identifier) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return itemFlags;
}

QVariant KeyedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columns.size())
        return {};
    // A column without a title of its own shows its identifier.
    return columnTitles.value(columns.at(section), columns.at(section));
}

}  // namespace tp
