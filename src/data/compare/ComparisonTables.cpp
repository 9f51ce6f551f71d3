/*
 * Feeds two Qt table views straight from a ResultsDataSource: one lists the imported sessions with
 * a tick box each, the other shows the property values that differ. Neither model caches anything,
 * so each call reads the source's lists afresh and the source must outlive both models. A
 * comparison rewrites the ticks as well as the result columns, so both models need reset() after
 * it.
 */
#include "data/compare/ComparisonTables_p.h"

#include "data/compare/ResultsDataSource.h"

#include <QDateTime>

#include <iterator>

namespace tp {

namespace {

struct SessionColumn {
    const char* key;
    const char* title;
};

constexpr SessionColumn kSessionColumns[] = {
    {"IsSelectedColumn", "Compared"}, {"subjectName", "Subject"}, {"groupName", "Group"},
    {"sessionName", "Session"},       {"dateName", "Date"},       {"IDName", "ID"},
    {"expName", "Experiment"},
};
// This is the position of "IsSelectedColumn" in kSessionColumns and has to move with it.
constexpr int kIncludedColumn = 0;

// Dates read day first with a two-digit year, so 5 March 2024 at 14:07:09 shows as "05/03/24
// 14:07:09".
QString cellText(const Value& value)
{
    if (value.isDate())
        return value.toDateTime().toString(QStringLiteral("dd/MM/yy HH:mm:ss"));
    if (value.isArray() || value.isDictionary())
        return describe(value);
    return value.toString();
}

}  // namespace

SessionsTableModel::SessionsTableModel(ResultsDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source(source)
{
}

// The reset brackets no change of its own: the list has already changed, and the pair just makes
// attached views drop their indexes and read everything again.
void SessionsTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

int SessionsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(source.sessionsList().count());
}

int SessionsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(kSessionColumns));
}

QVariant SessionsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Value value =
        source.sessionsList().at(index.row()).toDictionary().value(QLatin1String(kSessionColumns[index.column()].key));
    // The box column answers the check state role alone, so no text appears beside the box.
    if (index.column() == kIncludedColumn)
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(value);
    return {};
}

bool SessionsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != kIncludedColumn || role != Qt::CheckStateRole)
        return false;
    // The entry is not put back into the list, so this relies on toDictionary() giving access to
    // the listed entry itself. The next compareSessions overwrites the tick.
    Dictionary entry = source.sessionsList().at(index.row()).toDictionary();
    entry.setValue(QLatin1String(kSessionColumns[kIncludedColumn].key), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags SessionsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == kIncludedColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant SessionsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get nothing here, which suppresses the row numbers Qt's base model would
    // supply.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return QString::fromLatin1(kSessionColumns[section].title);
}

ComparisonResultsModel::ComparisonResultsModel(ResultsDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source(source)
{
}

void ComparisonResultsModel::reset()
{
    beginResetModel();
    endResetModel();
}

int ComparisonResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : source.resultRowCount();
}

int ComparisonResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(source.resultColumns().size());
}

QVariant ComparisonResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.column() >= columnCount())
        return {};
    const Array& values = source.resultColumns()[index.column()].values;
    // The row count comes from the longest column, so a shorter one leaves its last cells empty.
    if (index.row() >= values.count())
        return {};
    return cellText(values.at(index.row()));
}

QVariant ComparisonResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    // The tool tip repeats the title because long group paths may not fit the column's width.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return source.resultColumns()[section].title;
    return {};
}

}  // namespace tp
