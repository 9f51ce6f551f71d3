/*
 * Shows a numeric array in a Qt table view and passes edits back to it. The array stays the only
 * store of values: data() reads it on request, and setData() announces a change only after the
 * array has accepted it. bindToTableView() first settles the formatter and font that data() uses,
 * then sets up the view, its delegate and its sizes.
 */
#include "data/arrays/NumericalArrayDS_p.h"

#include <QAbstractItemDelegate>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace tp {

namespace {

constexpr int kInitialColumnWidth = 25;
constexpr int kMinimumColumnWidth = 50;
constexpr int kDefaultFontSize = 10;

// A missing attribute gives 0, which the caller takes as not set.
int attributeWidth(const QVariantMap& attributes, const char* key)
{
    return attributes.value(QLatin1String(key)).toInt();
}

// A font sized in pixels reports a point size of -1, so its pixel size is used instead.
int fontSizeOf(const QFont& font)
{
    return font.pointSize() > 0 ? font.pointSize() : font.pixelSize();
}

}  // namespace

// Null is refused here because the constructor calls the array at once for its formatter.
std::unique_ptr<NumericalArrayDS> NumericalArrayDS::initWithNumericalArray(
    std::shared_ptr<NumericalArrayAccess> array, QObject* parent)
{
    if (!array)
        return nullptr;
    return std::unique_ptr<NumericalArrayDS>(new NumericalArrayDS(std::move(array), parent));
}

NumericalArrayDS::NumericalArrayDS(std::shared_ptr<NumericalArrayAccess> array, QObject* parent)
    : QAbstractTableModel(parent), array_(std::move(array)), formatter_(array_->defaultFormatter())
{
}

void NumericalArrayDS::bindToTableView(QTableView& tableView, const QVariantMap& attributes)
{
    // The formatter and font affect the whole table, so a reset tells views already attached to
    // read it again.
    beginResetModel();
    const QVariant formatter = attributes.value(QLatin1String(NumericalArrayDSFormatterKey));
    formatter_ = formatter.canConvert<NumericalFormat>() ? formatter.value<NumericalFormat>()
                                                         : array_->defaultFormatter();
    const QVariant font = attributes.value(QLatin1String(NumericalArrayDSFontKey));
    // Only a real QFont is taken; a font's name as text leads to the fixed-width system font at
    // size 10.
    if (font.typeId() == QMetaType::QFont) {
        font_ = font.value<QFont>();
    } else {
        font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font_.setPointSize(kDefaultFontSize);
    }
    endResetModel();

    auto* cellTemplate = attributes.value(QLatin1String(NumericalArrayDSCellTemplateKey))
                             .value<QAbstractItemDelegate*>();
    // The view does not take ownership of the delegate, so the caller must keep it alive while the
    // view uses it.
    if (cellTemplate)
        tableView.setItemDelegate(cellTemplate);

    int initial = attributeWidth(attributes, NumericalArrayDSInitialColumnWidthKey);
    if (initial <= 0)
        initial = kInitialColumnWidth;
    int minimum = attributeWidth(attributes, NumericalArrayDSMinimumColumnWidthKey);
    if (minimum <= initial)
        minimum = kMinimumColumnWidth;
    const int maximum = attributeWidth(attributes, NumericalArrayDSMaximumColumnWidthKey);

    // The model comes before the sizes, since the header has no columns to resize until it is set.
    tableView.setModel(this);
    QHeaderView* columns = tableView.horizontalHeader();
    columns->setMinimumSectionSize(minimum);
    // Without the attribute the maximum is 0, and the header keeps its own limit.
    if (maximum > initial)
        columns->setMaximumSectionSize(maximum);
    // The starting width may be below the minimum: with no width attributes, 25 and 50 give
    // columns of 50.
    for (int column = 0; column < array_->columns(); ++column)
        columns->resizeSection(column, std::max(initial, minimum));
    columns->hide();
    tableView.verticalHeader()->hide();
    // The low minimum lets rows be as short as the next line asks, 14 for a font of size 10.
    tableView.verticalHeader()->setMinimumSectionSize(1);
    tableView.verticalHeader()->setDefaultSectionSize(fontSizeOf(font_) + 4);
    tableView.setShowGrid(true);
    tableView.setFont(font_);
}

int NumericalArrayDS::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : array_->rows();
}

int NumericalArrayDS::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : array_->columns();
}

QVariant NumericalArrayDS::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return formatter_.text(array_->valueAtRow(index.row(), index.column()));
    // Editing starts from the stored value, not the rounded text: with three decimals, 1.23456 is
    // shown as "1.235" but edited in full.
    case Qt::EditRole:
        return array_->valueAtRow(index.row(), index.column());
    case Qt::ToolTipRole:
        // Counts from 1, so row 0, column 2 reads "(1,3)".
        return QStringLiteral("(%1,%2)").arg(index.row() + 1).arg(index.column() + 1);
    case Qt::TextAlignmentRole:
        return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        return font_;
    default:
        return {};
    }
}

bool NumericalArrayDS::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A refused value sends no signal, and the view goes on showing the old one.
    if (!array_->setValue(value, index.row(), index.column()))
        return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags NumericalArrayDS::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// bindToTableView() hides the headers, so these numbers appear only where a view shows them.
QVariant NumericalArrayDS::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString::number(section + 1);
    return {};
}

}  // namespace tp
