/*
 * Presents the experiment parameters as a three-column Qt table. The model holds no rows itself:
 * reads and edits go straight to the data source, addressed by a column key and a row number. Rows
 * changed in the source by other code therefore show up reliably only after reload(). A drag
 * carries row numbers rather than contents, and the drop hands them back to the source, which
 * rearranges its own rows.
 */
#include "app/sheets/ExperimentParametersModel_p.h"

#include "data/database/SessionInformationDataSource.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <set>

namespace tp {

namespace {

// Indexed by table column, in step with titles; lockColumn is the position of "lockName", and
// columnCount() and headerData() repeat the length 3.
constexpr const char* columns[] = {"varName", "valueName", "lockName"};
constexpr const char* titles[] = {"Variable", "Default Value", "Locked"};
constexpr int lockColumn = 2;

}  // namespace

ExperimentParametersModel::ExperimentParametersModel(SessionInformationDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source(source)
{
}

void ExperimentParametersModel::reload()
{
    // Nothing happens between the two calls because the source has already changed; the reset
    // makes views discard their indexes and selection and read everything again.
    beginResetModel();
    endResetModel();
}

int ExperimentParametersModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : source.numberOfExperimentRows();
}

int ExperimentParametersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ExperimentParametersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Value value = source.experimentValue(QLatin1String(columns[index.column()]), index.row());
    // The lock answers only the check-state role, so no text appears beside its box.
    if (index.column() == lockColumn)
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value.toString();
    return {};
}

bool ExperimentParametersModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (index.column() == lockColumn && role == Qt::CheckStateRole)
        source.setExperimentValue(value.toInt() == Qt::Checked, QLatin1String(columns[lockColumn]), index.row());
    else if (role == Qt::EditRole)
        source.setExperimentValue(value.toString(), QLatin1String(columns[index.column()]), index.row());
    else
        return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant ExperimentParametersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return QString::fromLatin1(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ExperimentParametersModel::flags(const QModelIndex& index) const
{
    // The invalid index is the space outside the cells; accepting drops there permits drops
    // between rows and below the last.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags | (index.column() == lockColumn ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QStringList ExperimentParametersModel::mimeTypes() const
{
    return {QLatin1String(SessionInformationDataSource::parametersDragType)};
}

QMimeData* ExperimentParametersModel::mimeData(const QModelIndexList& indexes) const
{
    // A selection lists cells, so a row can occur several times; the set keeps one of each in
    // ascending order: cells in rows 4, 4, 1 give 1, 4.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        rows.insert(index.row());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QList<int>(rows.begin(), rows.end());
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(SessionInformationDataSource::parametersDragType), bytes);
    return mime;
}

Qt::DropActions ExperimentParametersModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

bool ExperimentParametersModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                             const QModelIndex& parent)
{
    (void)action;
    (void)column;
    if (!data || !data->hasFormat(QLatin1String(SessionInformationDataSource::parametersDragType)))
        return false;
    QList<int> rows;
    // Must read the same type that mimeData() streamed, a QList<int>.
    QDataStream in(data->data(QLatin1String(SessionInformationDataSource::parametersDragType)));
    in >> rows;
    // On a row: that row; between rows: the insertion row; below the last row: past the end.
    const int dropRow = parent.isValid() ? parent.row() : row >= 0 ? row : rowCount();
    // The source reorders rows inside this call, so the reset has to enclose it.
    beginResetModel();
    const bool accepted = source.acceptParametersDrop(rows, dropRow);
    endResetModel();
    // The rows are moved here; the view's removal of the dragged rows afterwards finds no
    // removeRows and leaves the table as it is.
    return accepted;
}

}  // namespace tp
