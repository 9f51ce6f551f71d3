/*
 * Translates Qt's item-model calls into calls on the source's functions, with the column's kind
 * deciding which roles a cell answers and which edits it takes. No cell value is kept here: data()
 * asks the source each time, setData() hands it the new value and announces the whole row, and
 * reloadData() announces changes made in the source itself. Besides the columns, the state is the
 * header images and the row count last announced, which decides between a reset and an update in
 * place.
 */
#include "widgets/tables/DataSourceTableModel.h"

namespace tp {

DataSourceTableModel::DataSourceTableModel(std::vector<DataSourceColumn> columns, Source source, QObject* parent)
    : QAbstractTableModel(parent), columns(std::move(columns)), source(std::move(source))
{
    // The parameter was moved from in the initialiser list, so the member has to be reached
    // through this->; the bare name would mean the moved-from vector, and headerData() needs one
    // image slot per column.
    headerImages.resize(this->columns.size());
    shownRows = rowCount();
}

void DataSourceTableModel::reloadData()
{
    // The same rows changed in place keep the view's selection and an editor that is committing.
    const int rows = rowCount();
    // rowCount() already gives the source's new number, so shownRows is the one record of what the
    // views were last told. Going from 5 rows to 6 resets the table; 5 and 5 announces only the
    // cells.
    if (rows != shownRows) {
        beginResetModel();
        shownRows = rows;
        endResetModel();
    } else if (rows > 0) {
        // Reached only with at least one row, as an empty table has no last cell to name.
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    }
}

void DataSourceTableModel::setHeaderImage(const QString& identifier, const QImage& image)
{
    const int column = columnOf(identifier);
    if (column < 0)
        return;
    headerImages[std::size_t(column)] = image;
    // A null image brings the title back, because headerData() tests isNull() on each request.
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int DataSourceTableModel::columnOf(const QString& identifier) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].identifier == identifier)
            return int(i);
    return -1;
}

int DataSourceTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's rows have no children, so a valid parent has to give 0.
    return parent.isValid() || !source.numberOfRows ? 0 : source.numberOfRows();
}

int DataSourceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

bool DataSourceTableModel::enabled(int row) const
{
    return !source.rowEnabled || source.rowEnabled(row);
}

QVariant DataSourceTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= int(columns.size()))
        return {};
    const DataSourceColumn& column = columns[std::size_t(index.column())];
    const int row = index.row();
    switch (column.kind) {
    case DataSourceColumn::Kind::Image:
        if (role == Qt::DecorationRole && source.image)
            return source.image(column.identifier, row);
        return {};
    case DataSourceColumn::Kind::Check:
        if (role == Qt::CheckStateRole)
            return source.objectValue(column.identifier, row).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case DataSourceColumn::Kind::PopUp: {
        // Choices and value are fetched before the role is looked at, so each role a view asks for
        // calls the source twice; both functions should be cheap and free of side effects.
        const QStringList choices = source.choices ? source.choices(column.identifier, row) : QStringList();
        const int chosen = source.objectValue(column.identifier, row).toInt();
        // With the choices A, B, C a stored 1 shows B, while -1 or 3 shows an empty text; the edit
        // role still gives the number as it is.
        if (role == Qt::DisplayRole)
            return chosen >= 0 && chosen < choices.size() ? choices.at(chosen) : QString();
        if (role == Qt::EditRole)
            return chosen;
        if (role == ChoicesRole)
            return choices;
        return {};
    }
    case DataSourceColumn::Kind::Text:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return source.objectValue(column.identifier, row).toString();
        if (role == MaximumLengthRole)
            return column.maximumLength;
        return {};
    }
    return {};
}

bool DataSourceTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() >= int(columns.size()) || !source.setObjectValue)
        return false;
    const DataSourceColumn& column = columns[std::size_t(index.column())];
    if (!column.editable)
        return false;
    Value stored;
    switch (column.kind) {
    case DataSourceColumn::Kind::Check:
        if (role != Qt::CheckStateRole)
            return false;
        // A partially checked state is stored as false, since only Qt::Checked compares equal.
        stored = Value(value.toInt() == Qt::Checked);
        break;
    case DataSourceColumn::Kind::PopUp:
        if (role != Qt::EditRole)
            return false;
        // What is stored is the index among the row's choices, not the title, so an editor has to
        // hand over the number.
        stored = Value(value.toInt());
        break;
    case DataSourceColumn::Kind::Text:
        if (role != Qt::EditRole)
            return false;
        stored = Value(value.toString());
        break;
    case DataSourceColumn::Kind::Image:
        return false;
    }
    // The column's maximumLength is not applied here; it is only given out under MaximumLengthRole
    // for the editor to keep. The views then read the row again, so they show what the source made
    // of the value.
    source.setObjectValue(stored, column.identifier, index.row());
    // A change may change other cells of the row (a command resets its type and value).
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags DataSourceTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= int(columns.size()))
        return Qt::NoItemFlags;
    if (!enabled(index.row()))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DataSourceColumn& column = columns[std::size_t(index.column())];
    // A check box is toggled in place and must not open an editor, so it gets the checkable flag
    // instead of the editable one.
    if (column.editable)
        flags |= column.kind == DataSourceColumn::Kind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

QVariant DataSourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    // headerImages has as many entries as columns, so the section test above covers both. Image
    // and title exclude each other: one role is answered, the other gives nothing.
    const QImage& image = headerImages[std::size_t(section)];
    if (role == Qt::DecorationRole && !image.isNull())
        return image;
    if (role == Qt::DisplayRole && image.isNull())
        return columns[std::size_t(section)].title;
    return {};
}

}  // namespace tp
