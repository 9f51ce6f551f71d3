/*
 * Translates between Qt's cell indexes and the data source's string columns, keeping no row data
 * but the last row count shown. An edit goes from the delegate through setData to the source,
 * whose reload calls back into reloaded; the change signals are sent there, not in setData. The
 * source has a single callback slot, so it can notify one model at a time.
 */
#include "app/devices/InputOutputTableModel_p.h"

#include "app/devices/InputOutputDataSource_p.h"

#include <QComboBox>

namespace tp {

namespace {

// Both arrays are indexed by model column, so their order must match typeColumn, nameColumn and
// defaultColumn.
constexpr const char* identifiers[] = {"devType", "devName", "devDefault"};
constexpr const char* ioColumnTitles[] = {"Type", "Device", "Default"};

}  // namespace

InputOutputTableModel::InputOutputTableModel(InputOutputDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source(source), shownRows(source.numberOfRows())
{
    source.onReload = [this] { reloaded(); };
}

// The callback holds this, so it is taken out before the model goes; the source must still exist
// at that point.
InputOutputTableModel::~InputOutputTableModel()
{
    source.onReload = nullptr;
}

QString InputOutputTableModel::columnIdentifier(int column)
{
    return column >= 0 && column < int(std::size(identifiers)) ? QLatin1String(identifiers[column]) : QString();
}

int InputOutputTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : source.numberOfRows();
}

int InputOutputTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(identifiers));
}

QVariant InputOutputTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString column = columnIdentifier(index.column());
    if (index.column() == defaultColumn) {
        // The default column answers for its check state only, which leaves no text beside the
        // box.
        if (role == Qt::CheckStateRole)
            return source.objectValue(column, index.row()).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const InputOutputDataSource::Cell cell = source.cell(column, index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A selection of -1 lies outside the items, and value then gives an empty string instead
        // of failing.
        return cell.items.value(cell.selected);
    case Qt::EditRole:
        return cell.selected;
    case itemsRole:
        return cell.items;
    default:
        return {};
    }
}

// The lock takes effect here through flags, because the source's setObjectValue doesn't look at
// it. True means the edit was handed on, not that the source accepted the value.
bool InputOutputTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QString column = columnIdentifier(index.column());
    if (index.column() == defaultColumn && role == Qt::CheckStateRole)
        source.setObjectValue(value.value<Qt::CheckState>() == Qt::Checked, column, index.row());
    else if (index.column() != defaultColumn && role == Qt::EditRole)
        source.setObjectValue(value.toInt(), column, index.row());
    else
        return false;
    return true;
}

Qt::ItemFlags InputOutputTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == defaultColumn)
        return shown | Qt::ItemIsUserCheckable;
    if (source.cell(columnIdentifier(index.column()), index.row()).enabled)
        shown |= Qt::ItemIsEditable;
    else
        shown &= ~Qt::ItemIsEnabled;
    return shown;
}

QVariant InputOutputTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(std::size(ioColumnTitles)))
        return {};
    return QLatin1String(ioColumnTitles[section]);
}

// A changed row count, say 3 shown and 4 in the source, resets the model, and views then drop
// their selection. With an equal count only the values are announced, so selection and current
// cell stay.
void InputOutputTableModel::reloaded()
{
    // Rows come and go through the add and remove buttons only; an edit in a cell changes values.
    if (source.numberOfRows() != shownRows) {
        beginResetModel();
        shownRows = source.numberOfRows();
        endResetModel();
    } else if (shownRows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(shownRows - 1, columnCount() - 1));
    }
}

QWidget* PopUpCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* popUp = new QComboBox(parent);
    popUp->addItems(index.data(InputOutputTableModel::itemsRole).toStringList());
    // activated comes only from a user's choice, so the setCurrentIndex in setEditorData doesn't
    // commit. It also comes when the current item is chosen again, which closes the pop-up.
    connect(popUp, &QComboBox::activated, this, &PopUpCellDelegate::commitAndCloseEditor);
    return popUp;
}

void PopUpCellDelegate::commitAndCloseEditor()
{
    // sender() is the combo box only while this runs as the slot of its signal, so a direct call
    // has no editor to commit.
    auto* popUp = qobject_cast<QWidget*>(sender());
    // The commit must come first: it makes the view call setModelData, which still reads the combo
    // box that closeEditor gives up.
    Q_EMIT commitData(popUp);
    Q_EMIT closeEditor(popUp);
}

void PopUpCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor))
        popUp->setCurrentIndex(index.data(Qt::EditRole).toInt());
}

void PopUpCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor))
        model->setData(index, popUp->currentIndex(), Qt::EditRole);
}

}  // namespace tp
