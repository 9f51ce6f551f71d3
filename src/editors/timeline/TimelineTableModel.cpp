/*
 * Presents the timeline's rows to Qt's table view without keeping a copy of their values. A cell
 * is found by turning its column number into an identifier, with which data and setData ask or
 * change the source. Changes in the source come back through tableReloaded, on which reloaded
 * tells the views what to refresh.
 */
#include "editors/timeline/TimelineTableModel_p.h"

#include "editors/timeline/TimelineDataSource.h"

#include <cstring>

namespace tp {

const std::vector<TimelineTableModel::Column>& TimelineTableModel::columns()
{
    // The order here fixes the column numbers, so columnOf("soaName") is 4. The identifiers must
    // be ones the source knows; the titles are only shown.
    static const std::vector<Column> shown{{"OrderName", "#"},       {"StimulusName", "Stimulus"},
                                           {"OnsetName", "Timeline"}, {"DurationName", "Duration"},
                                           {"soaName", "Link"},       {"ModeName", "Mode"}};
    return shown;
}

int TimelineTableModel::columnOf(const char* identifier)
{
    for (std::size_t i = 0; i < columns().size(); ++i)
        if (std::strcmp(columns()[i].identifier, identifier) == 0)
            return int(i);
    // Callers pass the result straight to the view, so an identifier has to match the list
    // exactly, case included.
    return -1;
}

TimelineTableModel::TimelineTableModel(TimelineDataSource& dataSource, QObject* parent)
    : QAbstractTableModel(parent), source(dataSource)
{
    // The count is kept rather than read live because Qt requires that rowCount changes only
    // between beginResetModel and endResetModel.
    shownRows = source.numberOfRows();
    connect(&source, &TimelineDataSource::tableReloaded, this, &TimelineTableModel::reloaded);
}

// A changed row count needs a full reset, which also drops the view's selection. With the same
// count, dataChanged over the whole table is enough and the selection stays; for three rows it
// spans cells (0, 0) to (2, 5).
void TimelineTableModel::reloaded()
{
    const int rows = source.numberOfRows();
    if (rows != shownRows) {
        beginResetModel();
        shownRows = rows;
        endResetModel();
    } else if (rows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    }
}

int TimelineTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRows;
}

int TimelineTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant TimelineTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const char* identifier = columns()[std::size_t(index.column())].identifier;
    const Value value = source.objectValue(QString::fromLatin1(identifier), index.row());
    if (value.isInteger())
        return value.toLongLong();
    // Editing gets the full number while display gets three decimals: one frame at 60 Hz is shown
    // as 0.017.
    if (value.isReal())
        return role == Qt::EditRole ? QVariant(value.toDouble()) : QVariant(QString::asprintf("%0.3f", value.toDouble()));
    return value.toString();
}

bool TimelineTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const char* identifier = columns()[std::size_t(index.column())].identifier;
    // A double, such as the onset from a dragged bar, stays a real; any other type is stored as a
    // whole number.
    const Value stored = value.typeId() == QMetaType::Double ? Value(value.toDouble()) : Value(value.toLongLong());
    source.setObjectValue(stored, QString::fromLatin1(identifier), index.row());
    return true;
}

Qt::ItemFlags TimelineTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    // Only the two pop-up columns open an editor. The onset needs no flag, since its cell calls
    // setData directly.
    if (column == columnOf("soaName") || column == columnOf("ModeName"))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TimelineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return QString::fromUtf8(columns()[std::size_t(section)].title);
}

}  // namespace tp
