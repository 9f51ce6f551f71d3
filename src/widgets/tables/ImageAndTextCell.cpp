/*
 * Splits a cell into an image strip on the left and the text on the right. paint(), sizeHint() and
 * updateEditorGeometry() all take the strip from textOption(), so the drawn text, the requested
 * width and the open editor agree. The image comes from imageFor() and its size from drawnSize();
 * the style never draws it, because initStyleOption() removes the decoration.
 */
#include "widgets/tables/ImageAndTextCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace tp {

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRect ImageAndTextCell::imageFrameForCellFrame(const QRect& cellFrame, const QSize& imageSize)
{
    if (imageSize.isEmpty())
        return {};
    // In a cell at y 10 and 20 high, an image 15 high leaves 5; half of that rounds up to 3, so
    // the top is 13. Dividing by 2.0 keeps the half that ceil() needs.
    const int top = cellFrame.y() + int(std::ceil((cellFrame.height() - imageSize.height()) / 2.0));
    return {QPoint(cellFrame.x() + kImageMargin, top), imageSize};
}

QImage ImageAndTextCell::imageFor(const QModelIndex& index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
    case QMetaType::QImage: return decoration.value<QImage>();
    case QMetaType::QPixmap: return decoration.value<QPixmap>().toImage();
    case QMetaType::QIcon: {
        const QIcon icon = decoration.value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes();
        // An icon that lists no sizes is asked for 16 x 16, so that there is still a size to
        // request.
        return icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first()).toImage();
    }
    // Reached without a decoration, and also with one of another type, such as a colour.
    default: return cellImage;
    }
}

QSize ImageAndTextCell::drawnSize(const QImage& image, const QSize& iconSize)
{
    if (image.isNull())
        return {0, 0};
    const QSize own = image.size();
    // An empty icon size means no limit. With 16 x 16 allowed, an image of 64 x 32 becomes 16 x 8,
    // while one of 10 x 10 stays as it is.
    if (iconSize.isEmpty() || (own.width() <= iconSize.width() && own.height() <= iconSize.height()))
        return own;
    return own.scaled(iconSize, Qt::KeepAspectRatio);
}

void ImageAndTextCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Has to follow the base class, which fills the icon in from the index. Without the feature
    // flag the style reserves no room for a decoration, which would otherwise push the text
    // further right.
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
}

QStyleOptionViewItem ImageAndTextCell::textOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                  int* strip) const
{
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    *strip = drawnSize(imageFor(index), option.decorationSize).width() + kImageMargin;
    // Only the left edge moves, so the text gets narrower by the strip: 19 pixels for an image 16
    // wide.
    text.rect.setLeft(text.rect.left() + *strip);
    return text;
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QImage image = imageFor(index);
    // Has to come before textOption(), whose strip is 3 pixels even without an image and would
    // shift the text.
    if (image.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    int strip = 0;
    const QStyleOptionViewItem text = textOption(option, index, &strip);
    // The strip under the image gets the cell's background (and selection) like the text.
    QStyleOptionViewItem whole = text;
    whole.rect = option.rect;
    // The panel goes first, as it would cover an image already drawn. The text's own panel, drawn
    // last, leaves the image alone: in a cell at x 0 an image 16 wide covers 3 to 18, and the
    // text's rectangle starts at 19.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, widget);
    const QRect frame = imageFrameForCellFrame(option.rect, drawnSize(image, option.decorationSize));
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(frame, image);
    painter->restore();
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    int strip = 0;
    QStyleOptionViewItem text = textOption(option, index, &strip);
    // The text is measured with the cell's full rectangle; the strip is added to the resulting
    // width below.
    text.rect = option.rect;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &text, QSize(), widget);
    const QSize image = drawnSize(imageFor(index), option.decorationSize);
    size.rwidth() += strip;
    size.setHeight(std::max(size.height(), image.height()));
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    int strip = 0;
    const QStyleOptionViewItem text = textOption(option, index, &strip);
    // Handing on the narrowed rectangle keeps the editor off the image.
    QStyledItemDelegate::updateEditorGeometry(editor, text, index);
}

}  // namespace tp
