#pragma once
// The editing of a DataSourceTableModel's cells: a pop-up cell is edited with a pop-up filled with
// its row's choices just before it opens, and the title chosen is stored at once; a text cell with
// a maximum length refuses every edit that would pass it.

#include "model/services/ConnectionScope.h"

#include <QStyledItemDelegate>

namespace tp {

class DataSourceCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
