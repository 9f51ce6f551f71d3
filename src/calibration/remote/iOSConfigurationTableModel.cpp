/*
 * Presents the controller's configurations as one editable, draggable column and keeps no copy of
 * them. Reads, renames and drops are passed to the controller, and its configurationsChanged
 * signal resets the whole model. A drag leaves as row numbers written by mimeData, is read again
 * by draggedRows and ends in the controller's acceptDrop, which performs the move.
 */
#include "calibration/remote/iOSConfigurationTableModel_p.h"

#include "calibration/remote/iOSIntegrationController.h"
#include "widgets/tables/RowDrops.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace tp {

namespace {

QString dragType() { return QLatin1String(iOSIntegrationController::kConfigurationDragType); }

}  // namespace

iOSConfigurationTableModel::iOSConfigurationTableModel(iOSIntegrationController& controller, QObject* parent)
    : QAbstractTableModel(parent), controller(controller)
{
    // The signal does not say which rows changed, so everything is reset. Views then lose their
    // selection and persistent indexes and fetch the rows again.
    connect(&controller, &iOSIntegrationController::configurationsChanged, &lambdaScope, [this] {
        beginResetModel();
        endResetModel();
    });
}

int iOSConfigurationTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children; a count here would turn the
    // list into a tree.
    return parent.isValid() ? 0 : int(controller.numberOfRowsInTableView());
}

int iOSConfigurationTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant iOSConfigurationTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return controller.objectValueForTableColumn(iOSIntegrationController::kNameColumn, index.row()).toString();
}

bool iOSConfigurationTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The controller emits nothing for a rename, so dataChanged has to be sent from here for other
    // views to follow.
    controller.setObjectValue(Value(value.toString()), iOSIntegrationController::kNameColumn, index.row());
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant iOSConfigurationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return iOSIntegrationController::kNameColumn;
    return QVariant();
}

Qt::ItemFlags iOSConfigurationTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space around the rows. Without the drop flag here, rows
    // could be dropped only onto other rows, not between them or below the last.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

QStringList iOSConfigurationTableModel::mimeTypes() const { return {dragType()}; }

QMimeData* iOSConfigurationTableModel::mimeData(const QModelIndexList& indexes) const
{
    // A row is taken once even if several of its indexes are passed, and sorting makes the order
    // of selection irrelevant: rows picked as 3, 1 travel as 1, 3.
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    stream << rows;
    auto* data = new QMimeData;
    data->setData(dragType(), encoded);
    // The caller takes ownership of the returned object.
    return data;
}

QList<int> iOSConfigurationTableModel::draggedRows(const QMimeData* data)
{
    if (!data || !data->hasFormat(dragType()))
        return {};
    QList<int> rows;
    QDataStream stream(data->data(dragType()));
    stream >> rows;
    // A list cut short leaves the stream in an error state; the part already read is then
    // discarded, and canDropMimeData refuses the empty result.
    return stream.status() == QDataStream::Ok ? rows : QList<int>();
}

bool iOSConfigurationTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                                 const QModelIndex&) const
{
    return action == Qt::MoveAction && !draggedRows(data).isEmpty();
}

bool iOSConfigurationTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                              const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The controller completes the move in one step, so removeRows is not implemented here and a
    // view has no dragged rows left to take out afterwards.
    return controller.acceptDrop(draggedRows(data), dropRow(row, parent, rowCount()));
}

// The drag carries row numbers, not configurations, so it can only rearrange this list and a copy
// is not offered.
Qt::DropActions iOSConfigurationTableModel::supportedDropActions() const { return Qt::MoveAction; }

Qt::DropActions iOSConfigurationTableModel::supportedDragActions() const { return Qt::MoveAction; }

}  // namespace tp
