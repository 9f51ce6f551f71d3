/*
 * Presents the conversion list to a table view by passing reads, edits and drops on to the data
 * source, with no copy of the steps. A cell has two forms: its category's index for editing and
 * the title for display. The delegate loads that index into a combo box and hands the chosen one
 * back through setData. A drop reorders the list and then resets the model rather than announcing
 * moved rows.
 */
#include "editors/media/ImageConversionTableModel_p.h"

#include "editors/media/ImageConversionDataSource_p.h"
#include "widgets/tables/RowDrops.h"

#include <QComboBox>
#include <QMimeData>

#include <algorithm>

namespace tp {

ImageConversionTableModel::ImageConversionTableModel(ImageConversionDataSource& list, QObject* parent)
    : QAbstractTableModel(parent), list(list)
{
}

// Called after the list has changed. The reset makes views read rows and header again, and they
// lose their selection, so the caller restores it if it is needed.
void ImageConversionTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ImageConversionTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : list.numberOfRows();
}

int ImageConversionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ImageConversionTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const std::optional<int> item =
        list.objectValue(QString::fromLatin1(ImageConversionDataSource::kFunctionName), index.row());
    if (!item)
        return {};
    if (role == Qt::EditRole)
        return *item;
    // An unknown category has index -1, for which value() gives an empty string, so the cell stays
    // blank.
    return list.functions().value(*item);
}

bool ImageConversionTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    list.setObjectValue(value.toInt(), QString::fromLatin1(ImageConversionDataSource::kFunctionName), index.row());
    // No roles are named, so views refresh both the title and the index.
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ImageConversionTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space outside the cells. Only it takes drops, so a step
    // lands between others, never on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

QVariant ImageConversionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section != 0)
        return {};
    // The title holds the step count, so three steps read "Conversion List (3)".
    return list.title();
}

QStringList ImageConversionTableModel::mimeTypes() const
{
    return {QString::fromLatin1(ImageConversionDataSource::kDragType)};
}

QMimeData* ImageConversionTableModel::mimeData(const QModelIndexList& indexes) const
{
    // Ownership passes to the caller, as Qt expects of mimeData.
    auto* data = new QMimeData;
    list.writeRowsWithIndexes(draggedRows(indexes), data);
    return data;
}

bool ImageConversionTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                                const QModelIndex&) const
{
    return data && data->hasFormat(mimeTypes().first());
}

bool ImageConversionTableModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                             const QModelIndex& parent)
{
    // Qt passes row -1 for a drop that is not between rows, so the target is worked out from the
    // parent and row count too.
    row = dropRow(row, parent, rowCount());
    if (!list.acceptDrop(data, row))
        return false;
    reload();
    return true;
}

CategoryPopUpDelegate::CategoryPopUpDelegate(const QStringList& categories, QObject* parent)
    : QStyledItemDelegate(parent), categories(categories)
{
}

QWidget* CategoryPopUpDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* popUp = new QComboBox(parent);
    popUp->addItems(categories);
    popUp->setFrame(false);
    return popUp;
}

void CategoryPopUpDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The -1 of an unknown category is raised to 0, so the pop-up opens on the first category
    // instead of blank.
    static_cast<QComboBox*>(editor)->setCurrentIndex(std::max(0, index.data(Qt::EditRole).toInt()));
}

void CategoryPopUpDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The role defaults to Qt::EditRole, the only one setData accepts. The combo box lists the
    // categories in the list's order, so its position serves as the index.
    model->setData(index, static_cast<QComboBox*>(editor)->currentIndex());
}

}  // namespace tp
