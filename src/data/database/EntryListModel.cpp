/*
 * Serves the fixed titles and column count of the entry tables and tells views when a row changed;
 * the rows themselves live in the subclasses.
 */
#include "data/database/EntryListModel_p.h"

namespace tp {

EntryListModel::EntryListModel(DataController& controller, std::span<const char* const> columnTitles,
                               QObject* parent)
    : QAbstractTableModel(parent), controller(controller)
{
    for (const char* title : columnTitles)
        titles << QString::fromLatin1(title);
}

void EntryListModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int EntryListModel::columnCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children, so it gets no
    // columns.
    return parent.isValid() ? 0 : int(titles.size());
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return titles[section];
}

}  // namespace tp
