#include "data/database/SessionListModel.h"

#include "data/DataController.h"

#include <QLocale>

namespace tp {

namespace {

constexpr const char* kSessionColumnTitles[SessionListModel::ColumnCount] = {
    "Import", "Exp ID", "Experiment", "Group", "Session", "Date", "Notes"};

}  // namespace

SessionListModel::SessionListModel(DataController& controller, QObject* parent)
    : QAbstractTableModel(parent), controller(controller)
{
}

void SessionListModel::setRows(std::vector<SessionRow> rows)
{
    beginResetModel();
    sessions = std::move(rows);
    endResetModel();
}

int SessionListModel::rowOf(qint64 id) const
{
    for (std::size_t row = 0; row < sessions.size(); ++row)
        if (sessions[row].session.id == id)
            return int(row);
    return -1;
}

void SessionListModel::updateRow(const SessionEntry& entry)
{
    const int row = rowOf(entry.id);
    if (row < 0)
        return;
    sessions[std::size_t(row)].session = entry;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int SessionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(sessions.size());
}

int SessionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SessionRow& row = sessions[std::size_t(index.row())];
    if (index.column() == Selected)
        return role == Qt::CheckStateRole ? QVariant(row.session.selected ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == Qt::ToolTipRole)
        return row.session.path;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ExpID:
        return row.expid;
    case Experiment:
        return row.experimentName;
    case Group:
        return row.groupName;
    case Index:
        return row.session.index;
    case Date:
        return QLocale().toString(row.session.date.toLocalTime(), QLocale::ShortFormat);
    case Notes:
        return row.session.notes;
    default:
        return {};
    }
}

bool SessionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    SessionEntry changed = sessions[std::size_t(index.row())].session;
    if (index.column() == Selected && role == Qt::CheckStateRole)
        changed.selected = value.toInt() == Qt::Checked;
    else if (index.column() == Notes && role == Qt::EditRole && (flags(index) & Qt::ItemIsEditable))
        changed.notes = value.toString();
    else
        return false;
    return controller.changeSession(changed);
}

Qt::ItemFlags SessionListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Selected)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == Notes && !controller.isLocked())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant SessionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(kSessionColumnTitles[section]);
}

}  // namespace tp
