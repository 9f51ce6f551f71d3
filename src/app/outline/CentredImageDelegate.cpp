/*
 * Paints and measures a cell as one centred image and lets a click anywhere in a checkable cell
 * flip its check state. Painting and measuring both pass through initStyleOption(), so they agree
 * on the missing check box. Clicks go through editorEvent() to the model's setData(), which may
 * refuse them.
 */
#include "app/outline/CentredImageDelegate_p.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace tp {

void CentredImageDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call comes first: it fills the option from the model and would set the check
    // indicator again.
    QStyledItemDelegate::initStyleOption(option, index);
    // A checkable cell's image is its check box: no separate indicator.
    option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    option->decorationAlignment = Qt::AlignCenter;
    option->displayAlignment = Qt::AlignCenter;
}

void CentredImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The image shrinks to the cell rather than spill over: 32 by 32 in a cell of 24 by 18 becomes
    // 24 by 18.
    if (cell.features & QStyleOptionViewItem::HasDecoration)
        cell.decorationSize = cell.rect.size().boundedTo(cell.decorationSize);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

QSize CentredImageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget);
}

bool CentredImageDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!model || !(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // The whole cell is the target, since no separate check box is drawn.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        // The press and a double click belong to the check box, not to the row's selection.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    default:
        return false;
    }
    // Any state but Checked turns to Checked. The model's answer is passed on, so a refused change
    // counts as unhandled.
    const bool locked = state.toInt() == Qt::Checked;
    return model->setData(index, locked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace tp
