/*
 * Presents one table of the block design, chosen at construction, to Qt's views. Reads, edits and
 * drops are passed to the shared BlockDesignDataSource together with the table's identity and a
 * column key, so the model stores no rows. Because it cannot notice changes made elsewhere, reload
 * has to be called after them. Dragging is offered for the condition table alone: mimeData lets
 * the data source write the rows, canDropMimeData checks format and position, and dropMimeData has
 * the data source reorder them.
 */
#include "editors/methods/BlockDesignTableModel_p.h"

#include "widgets/tables/RowDrops.h"

#include <QMimeData>

namespace tp {
namespace {

using Table = BlockDesignView::Table;

// The order of the keys is the order of the columns. Table::Other has none, so a model for it
// shows nothing.
QStringList columnsOf(Table table)
{
    switch (table) {
    case Table::Condition: return {QStringLiteral("ConditionName")};
    case Table::Variable: return {QStringLiteral("VarName")};
    case Table::Value: return {QStringLiteral("ValuesName"), QStringLiteral("TrialsName")};
    case Table::Other: break;
    }
    return {};
}

QString titleOf(const QString& key)
{
    if (key == QLatin1String("ConditionName"))
        return QObject::tr("Condition");
    if (key == QLatin1String("VarName"))
        return QObject::tr("Variable");
    if (key == QLatin1String("ValuesName"))
        return QObject::tr("Value");
    // Reached for TrialsName, the one remaining key that columnsOf hands out; a new column key
    // needs its own case above.
    return QObject::tr("Trials");
}

}  // namespace

BlockDesignTableModel::BlockDesignTableModel(BlockDesignDataSource& dataSource, Table table, QObject* parent)
    : QAbstractTableModel(parent), dataSource(dataSource), which(table), columns(columnsOf(table))
{
}

void BlockDesignTableModel::reload()
{
    // A full reset makes attached views drop their selection and current cell, so whoever needs
    // these has to restore them afterwards.
    beginResetModel();
    endResetModel();
}

QString BlockDesignTableModel::columnKey(int column) const
{
    // value() gives an empty key for a column out of range, where at() would assert.
    return columns.value(column);
}

int BlockDesignTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : dataSource.numberOfRowsInTableView(which);
}

int BlockDesignTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant BlockDesignTableModel::data(const QModelIndex& index, int role) const
{
    // Display and edit roles share one answer, so an editor opens with exactly the text the cell
    // shows.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Value value = dataSource.objectValueForTableColumn(which, columnKey(index.column()), index.row());
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

bool BlockDesignTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The value travels as text, whatever type the editor delivered. The signal covers this one
    // cell; an edit that alters other rows needs a reload.
    dataSource.setObjectValue(which, value.toString(), columnKey(index.column()), index.row());
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags BlockDesignTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Rows can be dragged but do not accept drops themselves; only the invalid index, the table's
    // space outside its cells, does. A dragged condition therefore goes between rows and does not
    // replace one.
    if (which == Table::Condition)
        flags |= index.isValid() ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
    if (index.isValid() && dataSource.shouldEditTableColumn(which, columnKey(index.column()), index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant BlockDesignTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections outside the columns and other roles, as well as the row headers, get Qt's default
    // answer.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.size())
        return titleOf(columns.at(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QStringList BlockDesignTableModel::mimeTypes() const
{
    return {QString::fromLatin1(BlockDesignDataSource::kDragType)};
}

QMimeData* BlockDesignTableModel::mimeData(const QModelIndexList& indexes) const
{
    // Ownership passes to the caller, as Qt expects of mimeData.
    auto* data = new QMimeData;
    dataSource.writeRowsWithIndexes(which, draggedRows(indexes), data);
    return data;
}

bool BlockDesignTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                            const QModelIndex&) const
{
    // The tests run from left to right, so null data is refused before its format is asked for,
    // and the data source judges the row only for its own drag type.
    return which == Table::Condition && data && data->hasFormat(mimeTypes().first()) &&
           dataSource.validateDrop(which, row);
}

bool BlockDesignTableModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                         const QModelIndex& parent)
{
    // A drop on a row stands above it; one below the last row, at the end.
    row = dropRow(row, parent, rowCount());
    // The data source reorders in place: the view is told by the reload it asks for, so no row is
    // removed after the drop (the move action is answered as handled here).
    return dataSource.acceptDrop(which, data, row);
}

}  // namespace tp
