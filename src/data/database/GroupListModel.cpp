/*
 * Shows each group's name and session count from the rows that its base class holds, and sends a
 * typed name to the database controller without touching those rows itself; the lock is asked
 * whenever the flags are.
 */
#include "data/database/GroupListModel.h"

#include "data/database/DataController.h"

namespace tp {

namespace {

constexpr const char* kGroupColumnTitles[GroupListModel::ColumnCount] = {"Group", "Sessions"};

}  // namespace

GroupListModel::GroupListModel(DataController& controller, QObject* parent)
    : GroupRows(controller, kGroupColumnTitles, parent)
{
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const
{
    const GroupRow* row = rowAt(index);
    if (row && role == IdentifierRole)
        return row->group.id;
    if (!row || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == Name)
        return row->group.name;
    if (index.column() == Sessions)
        return row->sessionCount;
    return {};
}

bool GroupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const GroupRow* row = rowAt(index);
    if (!row || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The new name goes into a copy: the shown row stays as it is here, and changeGroup's answer
    // tells the view whether the edit was taken.
    GroupEntry changed = row->group;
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

}  // namespace tp
