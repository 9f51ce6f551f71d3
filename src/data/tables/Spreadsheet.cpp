/*
 * Presents a dictionary of columns as a read-only Qt table model. bindToTableView has columnsOf
 * order, title and flatten the dictionary, then keeps the columns, their value arrays and a
 * dictionary keyed by title. The view's later calls to data and headerData read these, with
 * objectValue answering for columns shorter than the longest one. Binding replaces the whole
 * content within one model reset, so the same model can be bound again to other data.
 */
#include "data/tables/Spreadsheet_p.h"

#include "model/values/NumberWords.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// The columns an event's report entry leads with, moved to the front last first.
constexpr const char* reportLeaders[] = {"stimulusRT", "Duration", "Offset",    "Onset", "Prefly",
                                         "EndTime",    "StartTime", "Name", "Kind"};

bool isBracketed(const QString& key)
{
    return key.size() >= 2 && key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']'));
}

// Cuts off the first and last character unchecked, so the key must be bracketed: "[3]" gives
// "Stimulus 3".
QString stimulusTitle(const QString& key) { return QStringLiteral("Stimulus %1").arg(key.mid(1, key.size() - 2)); }

QString titleInGroup(const QString& group, const QString& key)
{
    // Outside "Measurements" the group's name goes in front, which keeps equal keys of two groups
    // apart: "Mean" in group "A" becomes "A Mean".
    if (group != QLatin1String("Measurements"))
        return QStringLiteral("%1 %2").arg(group, key);
    if (key == QLatin1String("Selection"))
        return QStringLiteral("Choice Index");
    if (key == QLatin1String("Scoring"))
        return QStringLiteral("Scoring (%)");
    if (key == QLatin1String("Test>Standard"))
        return QStringLiteral("Test>Standard (%)");
    if (isBracketed(key))
        return stimulusTitle(key);
    return key;
}

// Only the presence of "Data" counts here, not its type.
bool isColumn(const Value& value)
{
    return value.isDictionary() && value.toDictionary().contains(QStringLiteral("Data"));
}

}  // namespace

Spreadsheet::Spreadsheet(QObject* parent) : QAbstractTableModel(parent) {}

QString Spreadsheet::defaultFormatter(int code)
{
    if (code >= 0 && code <= 2)
        return QStringLiteral("#;#;#");
    if (code == 3 || code == 4)
        return QStringLiteral("#0.000;0.000;#0.000");
    return {};
}

void Spreadsheet::moveToFirstColumn(const QString& key, QStringList& inColumns)
{
    const qsizetype at = inColumns.indexOf(key);
    if (at < 0)
        return;
    // The other keys keep their relative order, so calls made one after another stack up: the last
    // key moved stands first.
    inColumns.move(at, 0);
}

std::vector<Spreadsheet::Column> Spreadsheet::columnsOf(const Dictionary& data)
{
    QStringList keys = data.keys();
    // QString compares by character code, so capitals come before small letters and "10" before
    // "2".
    std::sort(keys.begin(), keys.end());
    moveToFirstColumn(QStringLiteral("Trial Index"), keys);
    // A "Prefly" key picks out an event's report entry. With every leader present, the order
    // begins "Kind", "Name", "StartTime", "EndTime", and "Trial Index" falls behind the leaders.
    if (keys.contains(QStringLiteral("Prefly")))
        for (const char* leader : reportLeaders)
            moveToFirstColumn(QString::fromLatin1(leader), keys);

    std::vector<Column> made;
    for (const QString& key : keys) {
        const Value value = data.value(key);
        // Plain values at the top level have no column to show and are left out.
        if (!value.isDictionary())
            continue;
        const Dictionary entry = value.toDictionary();
        if (entry.contains(QStringLiteral("Data"))) {
            made.push_back({isBracketed(key) ? stimulusTitle(key) : key, entry});
            continue;
        }
        // Inner columns follow the order that keys() gives and are not sorted here. An inner value
        // without "Data" is skipped, so groups are opened one level deep and no further.
        for (const QString& inner : entry.keys()) {
            const Value column = entry.value(inner);
            if (isColumn(column))
                made.push_back({titleInGroup(key, inner), column.toDictionary()});
        }
    }
    return made;
}

void Spreadsheet::bindToTableView(QTableView* tableView, const std::optional<Dictionary>& withData,
                                  const std::optional<Dictionary>& withDisplayAttributes)
{
    // Everything the view reads changes between here and endResetModel, so a view already attached
    // drops its old indexes and asks for sizes and cells anew.
    beginResetModel();
    columns = withData ? columnsOf(*withData) : std::vector<Column>{};
    bound = Dictionary();
    columnData.clear();
    rows = 0;
    // A later column of the same title replaces the earlier one's data.
    for (const Column& column : columns)
        bound.setValue(column.title, column.column);
    // Reading back through bound makes two columns of the same title show the same data, and lets
    // rows count what is really shown.
    for (const Column& column : columns) {
        columnData.push_back(bound.dictionaryValue(column.title).arrayValue(QStringLiteral("Data")));
        // The longest column sets the row count: lengths 3 and 5 give 5 rows, the last two blank
        // in the shorter column.
        rows = std::max(rows, int(columnData.back().count()));
    }
    // An invalid variant leaves the cells in the view's own font. It stays that way when the font
    // text is empty or cannot be parsed.
    cellFont = QVariant();
    if (withDisplayAttributes) {
        const QString font = withDisplayAttributes->stringValue(QStringLiteral("Font"));
        QFont chosen;
        if (!font.isEmpty() && chosen.fromString(font))
            cellFont = chosen;
    }
    endResetModel();
    // Without a view the model is still filled, and can be read through objectValue and content.
    if (!tableView)
        return;
    tableView->setModel(this);
    // Binding the same view again would otherwise add a second connection, and one double click
    // would copy twice.
    connect(tableView, &QTableView::doubleClicked, this, &Spreadsheet::cellDoubleClicked, Qt::UniqueConnection);
    QHeaderView* header = tableView->horizontalHeader();
    // A column is as wide as its title, or as the words it holds (a sentence of how an estimate came
    // about) up to a width that leaves room for the other columns.
    const int widest = tableView->fontMetrics().averageCharWidth() * 48;
    // QTableView makes sizeHintForColumn protected while its base class has it public, hence the
    // call through a base pointer.
    const QAbstractItemView* view = tableView;
    for (int i = 0; i < nbColumns(); ++i) {
        // The limit applies to the contents but not to the title: with a limit of 300, contents of
        // 500 and a title of 90 give 300, while a title of 350 gives 350.
        const int width = std::max(header->sectionSizeHint(i), std::min(view->sizeHintForColumn(i), widest));
        header->resizeSection(i, width);
    }
    header->setMinimumSectionSize(24);
}

Value Spreadsheet::objectValue(int column, int row) const
{
    if (column < 0 || column >= nbColumns() || row < 0)
        return {};
    const Array& values = columnData[std::size_t(column)];
    if (row >= values.count())
        return {};
    return values.at(row);
}

// A valid parent is a cell, and the cells of a flat table have no child rows, so Qt expects 0
// there.
int Spreadsheet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows; }

int Spreadsheet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nbColumns(); }

QVariant Spreadsheet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const Value value = objectValue(index.column(), index.row());
        // Null stands both for an empty value and for a row past the column's end; either way the
        // cell stays blank.
        if (value.isNull())
            return {};
        // Infinities and NaN take their text from nonFiniteWord instead of toString.
        if (value.isReal() && !std::isfinite(value.toDouble()))
            return nonFiniteWord(value.toDouble());
        return value.toString();
    }
    case Qt::ToolTipRole: return columns[std::size_t(index.column())].title;
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole: return cellFont;
    default: return {};
    }
}

QVariant Spreadsheet::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections count from 0, but the rows are numbered from 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= nbColumns())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return columns[std::size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags Spreadsheet::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool Spreadsheet::setData(const QModelIndex&, const QVariant&, int) { return false; }

void Spreadsheet::cellDoubleClicked(const QModelIndex& index)
{
    // The row and column of another model's index, such as a proxy's, need not match the arrays
    // kept here.
    if (!index.isValid() || index.model() != this)
        return;
    const Value value = objectValue(index.column(), index.row());
    if (value.isNull())
        return;
    QApplication::clipboard()->setText(value.toString());
}

}  // namespace tp
