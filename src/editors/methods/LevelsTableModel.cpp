/*
 * Presents the levels editor to a Qt view as a single column of text, holding no copy of the
 * levels. Row count, cell text and editability are asked of the editor whenever the view wants
 * them, so a list changed behind the view's back shows reliably only after reload has reset the
 * model.
 */
#include "editors/methods/LevelsTableModel_p.h"

#include "methods/editors/ConstantStimuliLevels.h"

namespace tp {

LevelsTableModel::LevelsTableModel(ConstantStimuliLevels& levels, QObject* parent)
    : QAbstractTableModel(parent), levels(levels)
{
}

void LevelsTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int LevelsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : levels.numberOfRows();
}

int LevelsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant LevelsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return levels.levelAt(index.row());
}

bool LevelsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The editor judges the typed text: when setLevel refuses it, the edit fails and levelEdited
    // is not sent.
    if (!index.isValid() || role != Qt::EditRole || !levels.setLevel(index.row(), value.toString()))
        return false;
    Q_EMIT levelEdited(index.row());
    return true;
}

Qt::ItemFlags LevelsTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Asked anew on each call, so cells follow the editor's current spacing rule without a reset.
    if (index.isValid() && levels.canEditLevels())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant LevelsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return tr("Level");
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace tp
