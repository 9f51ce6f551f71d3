#pragma once
// Draws an outline cell's image centred, without text: the validity mark, and the lock column,
// where the image ("locked" or "unlocked") is the face of the check box instead of a check mark
// beside it; a click on a checkable cell turns it over through the model, which asks for the
// password where unlocking needs it. Main thread only.

#include <QStyledItemDelegate>

namespace tp {

class CentredImageDelegate : public QStyledItemDelegate {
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
