/*
 * Paints a cell in two layers: the style draws the row's background and selection, then the arrow
 * and title go on top where the style would place them in a combo box. popUpOption turns the cell
 * into the combo box option that both paint and sizeHint work from. Whether the kind can change is
 * asked of the model on each call, so nothing is cached here.
 */
#include "app/outline/KindPopUpDelegate_p.h"

#include "app/outline/ExperimentTreeModel.h"
#include "app/structure/KindCatalogue_p.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace tp {

KindPopUpDelegate::KindPopUpDelegate(const ExperimentTreeModel& model, QObject* parent)
    : QStyledItemDelegate(parent), tree(model)
{
}

bool KindPopUpDelegate::popUpOption(const QStyleOptionViewItem& cell, const QModelIndex& index,
                                    QStyleOptionComboBox& popUp) const
{
    const QVariant kind = index.data(Qt::DisplayRole);
    if (!kind.isValid())
        return false;
    // initFrom overwrites rectangle, palette, direction, font metrics and state with the widget's,
    // so it must run before the cell's own values are set.
    if (cell.widget)
        popUp.initFrom(cell.widget);
    popUp.rect = cell.rect;
    popUp.palette = cell.palette;
    popUp.direction = cell.direction;
    popUp.fontMetrics = cell.fontMetrics;
    popUp.currentText = kind.toString();
    popUp.frame = false;
    popUp.editable = false;
    popUp.subControls = QStyle::SC_ComboBoxArrow | QStyle::SC_ComboBoxEditField;
    popUp.state = cell.state & ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (tree.canChangeKind(tree.nodeForIndex(index))) {
        popUp.state |= QStyle::State_Enabled;
    } else {
        popUp.state &= ~QStyle::State_Enabled;
        // Greys what is drawn from this palette, such as the arrow; the title gets its colour from
        // titleColour instead.
        popUp.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    return true;
}

QColor KindPopUpDelegate::titleColour(const QStyleOptionViewItem& cell, const QModelIndex& index) const
{
    // A fixed category is still the node's kind: drawn in black, not in the disabled grey.
    if (!tree.canChangeKind(tree.nodeForIndex(index)))
        return QColor(Qt::black);
    // Read from the Active group, so the title keeps its colour when the window loses focus.
    return cell.palette.color(QPalette::Active, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text);
}

void KindPopUpDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The row's background and selection, without the item's own text.
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionComboBox popUp;
    // Leaves before the painter is saved, so save and restore stay paired; the cell then shows
    // only its background.
    if (!popUpOption(cell, index, popUp))
        return;
    // The pen and clip set below must not carry over into the cells painted next with the same
    // painter.
    painter->save();
    // Borderless: the title and the pop-up's arrow on the row itself.
    QStyleOption arrow;
    arrow.rect = style->subControlRect(QStyle::CC_ComboBox, &popUp, QStyle::SC_ComboBoxArrow, widget);
    arrow.state = popUp.state;
    arrow.palette = popUp.palette;
    arrow.direction = popUp.direction;
    // Sets the role in all colour groups, so on a selected row the arrow of a disabled pop-up
    // takes the highlighted text colour too.
    if (cell.state & QStyle::State_Selected)
        arrow.palette.setColor(QPalette::ButtonText, cell.palette.color(QPalette::HighlightedText));
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
    const QRect title = style->subControlRect(QStyle::CC_ComboBox, &popUp, QStyle::SC_ComboBoxEditField, widget);
    painter->setPen(titleColour(cell, index));
    painter->setClipRect(title);
    // The text is inset by one pixel on each side, hence the 2 taken off for eliding: a title 80
    // wide leaves 78 for the text.
    painter->drawText(title.adjusted(1, 0, -1, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                      cell.fontMetrics.elidedText(popUp.currentText, Qt::ElideRight, title.width() - 2));
    painter->restore();
}

QSize KindPopUpDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyleOptionComboBox popUp;
    if (!popUpOption(cell, index, popUp))
        return QStyledItemDelegate::sizeHint(option, index);
    int widest = 0;
    // Measures both kind lists rather than this cell's kind, so the width stays enough when the
    // kind changes.
    for (const QStringList& kindList : {kinds::groupKinds(), kinds::leafKinds()})
        for (const QString& kind : kindList)
            widest = std::max(widest, cell.fontMetrics.horizontalAdvance(kind));
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style adds room for the arrow, and expandedTo takes the larger of each dimension: 90x20
    // against 60x24 gives 90x24.
    return style->sizeFromContents(QStyle::CT_ComboBox, &popUp, QSize(widest, cell.fontMetrics.height()), widget)
        .expandedTo(QStyledItemDelegate::sizeHint(option, index));
}

}  // namespace tp
