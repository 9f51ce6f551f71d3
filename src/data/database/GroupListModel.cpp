#include "data/database/GroupListModel.h"

#include "data/DataController.h"

namespace tp {

GroupListModel::GroupListModel(DataController& controller, QObject* parent)
    : QAbstractTableModel(parent), controller(controller)
{
}

void GroupListModel::setRows(std::vector<GroupRow> rows)
{
    beginResetModel();
    groups = std::move(rows);
    endResetModel();
}

int GroupListModel::rowOf(qint64 id) const
{
    for (std::size_t row = 0; row < groups.size(); ++row)
        if (groups[row].group.id == id)
            return int(row);
    return -1;
}

void GroupListModel::updateRow(const GroupEntry& entry)
{
    const int row = rowOf(entry.id);
    if (row < 0)
        return;
    groups[std::size_t(row)].group = entry;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int GroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(groups.size());
}

int GroupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const GroupRow& row = groups[std::size_t(index.row())];
    if (index.column() == Name)
        return row.group.name;
    if (index.column() == Sessions)
        return row.sessionCount;
    return {};
}

bool GroupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    GroupEntry changed = groups[std::size_t(index.row())].group;
    changed.name = value.toString();
    return controller.changeGroup(changed);
}

Qt::ItemFlags GroupListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Name && !controller.isLocked())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == Name)
        return QStringLiteral("Group");
    if (section == Sessions)
        return QStringLiteral("Sessions");
    return {};
}

}  // namespace tp
