#pragma once
// The image conversion list as a Qt model: one row per step, the "FunctionName" column showing the
// step's category (edited as the pop-up's item index), rows dragged under the list's private type.
// It keeps nothing of its own; CategoryPopUpDelegate edits its cells with a pop-up.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace tp {

class ImageConversionDataSource;

class ImageConversionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ImageConversionTableModel(ImageConversionDataSource& list, QObject* parent = nullptr);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    ImageConversionDataSource& list;
};

// The category pop-up of a step's cell: the four categories, the step's own selected.
class CategoryPopUpDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CategoryPopUpDelegate(const QStringList& categories, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList categories;
};

}  // namespace tp
