#pragma once
// A table column edited with a pop-up menu of fixed items (the subjects table's gender and
// handedness): a small borderless menu in the cell, the chosen item's text stored.

#include <QStringList>
#include <QStyledItemDelegate>

namespace tp {

class PopUpColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    PopUpColumnDelegate(QStringList items, QObject* parent = nullptr);

    const QStringList& items() const { return choices; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void commitAndCloseEditor();

    QStringList choices;
};

}  // namespace tp
