#pragma once
// The experiment's response-device table as a Qt model over InputOutputDataSource: the columns
// "devType", "devName" and "devDefault", the first two edited in pop-ups (PopUpCellDelegate), the
// third a check box. The data source keeps the rows and their editing rules; the model only shows
// them and hands edits on.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace tp {

class InputOutputDataSource;

class InputOutputTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int typeColumn = 0;
    static constexpr int nameColumn = 1;
    static constexpr int defaultColumn = 2;
    // The role that gives a pop-up cell's items (a QStringList); Qt::EditRole gives the selected one.
    static constexpr int itemsRole = Qt::UserRole + 1;

    // Takes the data source's reload notice.
    explicit InputOutputTableModel(InputOutputDataSource& source, QObject* parent = nullptr);
    ~InputOutputTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The data source's column identifier of a model column.
    static QString columnIdentifier(int column);

private:
    void reloaded();

    InputOutputDataSource& source;
    int shownRows = 0;
};

// A pop-up editor for the cells whose model gives items under InputOutputTableModel::itemsRole:
// the items in order, the selected one current; choosing an item writes its position.
class PopUpCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    // A choice in the pop-up is the edit.
    void commitAndCloseEditor();
};

}  // namespace tp
