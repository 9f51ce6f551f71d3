#pragma once
// Draws the outline's lock column as a check box whose face is the lock image ("locked" or
// "unlocked", centred) instead of a check mark beside it; a click on the cell turns the lock over
// through the model, which asks for the password where unlocking needs it. Main thread only.

#include <QStyledItemDelegate>

namespace tp {

class LockCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace tp
