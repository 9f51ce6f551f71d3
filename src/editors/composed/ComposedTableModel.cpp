/*
 * Adapts one table of EventsDataSource to Qt's model interface, keeping no cell values of its own,
 * just the row count last told to the views. Reads turn a column number into its identifier and
 * ask the source for the value, which data() then shapes for the role. Edits go the other way
 * through setData(), and the source answers them with tableReloaded. That signal brings control
 * back to reloaded(), which alone tells the views what changed. The source is held by reference,
 * so it must outlive the model.
 */
#include "editors/composed/ComposedTableModel.h"

namespace tp {

ComposedTableModel::ComposedTableModel(EventsDataSource& dataSource, ComposedTable which, std::vector<Column> shown,
                                       QObject* parent)
    : QAbstractTableModel(parent), source(dataSource), table(which), columns(std::move(shown))
{
    // The count is cached because the source changes its rows before it signals; until reloaded()
    // runs, the views keep the count they were told.
    shownRows = source.numberOfRows(table);
    connect(&source, &EventsDataSource::tableReloaded, this, &ComposedTableModel::reloaded);
}

void ComposedTableModel::reloaded(ComposedTable reloadedTable)
{
    if (reloadedTable != table)
        return;
    const int rows = source.numberOfRows(table);
    // A reset makes views drop their selection and open editors, so it is kept for a changed row
    // count. With the same count dataChanged is enough, and with no rows there is no valid index
    // to report.
    if (rows != shownRows) {
        beginResetModel();
        shownRows = rows;
        endResetModel();
    } else if (rows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    }
}

int ComposedTableModel::columnOf(const QString& identifier) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (identifier == QLatin1String(columns[i].identifier))
            return int(i);
    return -1;
}

QString ComposedTableModel::identifierOf(int column) const
{
    return column >= 0 && column < int(columns.size()) ? QString::fromLatin1(columns[std::size_t(column)].identifier)
                                                       : QString();
}

int ComposedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRows;
}

int ComposedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant ComposedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
        return {};
    const QString identifier = identifierOf(index.column());
    // A row the source no longer has gives a null value, which shows as an empty cell.
    const Value value = source.objectValue(table, identifier, index.row());
    // Counts and times line up on the right; pop-up choices read as the titles they show.
    if (role == Qt::TextAlignmentRole)
        return value.isNumber() && identifier != QLatin1String("OperationName") &&
                       identifier != QLatin1String("StimulusName")
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (value.isNull())
        return {};
    if (value.isInteger())
        return value.toLongLong();
    if (value.isReal()) {
        // An editor gets the full number and the display a shortened one: 2 frames of 1/60 s show
        // as 0.033.
        if (role == Qt::EditRole)
            return value.toDouble();
        return identifier == QLatin1String("DurationName") ? QString::asprintf("%.3f", value.toDouble())
                                                            : QString::number(value.toDouble());
    }
    return value.toString();
}

bool ComposedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString identifier = identifierOf(index.column());
    Value stored;
    // Numbers keep their type and anything else is stored as text, which matters for association
    // values, since the source keeps those as given.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        stored = value.toLongLong();
    else if (value.typeId() == QMetaType::Double)
        stored = value.toDouble();
    else
        stored = value.toString();
    // No dataChanged is emitted here: the source's reload signal leads to it through reloaded().
    source.setObjectValue(table, stored, identifier, index.row());
    return true;
}

Qt::ItemFlags ComposedTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Asked afresh on each call, so a change of the dynamic mode takes effect without any state
    // here.
    if (source.isCellEditable(table, identifierOf(index.column()), index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ComposedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns.size()))
        return {};
    return QString::fromUtf8(columns[std::size_t(section)].title);
}

}  // namespace tp
