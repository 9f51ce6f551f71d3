#pragma once
// A table column edited with a borderless pop-up menu: the cell's value is the index of the chosen
// item (-1 for none), and it shows the item's title.

#include "model/services/ConnectionScope.h"

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

namespace tp {

class PopUpDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The items, asked for whenever the cell is shown or edited (they may change with each fill).
    PopUpDelegate(std::function<QStringList()> items, QObject* parent = nullptr);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<QStringList()> items;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
