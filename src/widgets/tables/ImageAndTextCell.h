#pragma once
// An item delegate that draws an image to the left of a cell's text: the image sits 3 pixels from
// the cell's left edge, centred in the row's height, and the text takes the rest of the cell, from
// 3 pixels past the image (the whole cell when there is no image). The field editor of a name being
// edited and the cell's size always leave the strip of the image's width plus 3. The image of a row is
// its decoration (Qt::DecorationRole: a QImage, QPixmap or QIcon), or the delegate's own image when
// the row has none; it is drawn at its own size, scaled down to fit the view's icon size when it is
// larger. The designer's outline draws its names through it. Main thread only.

#include <QImage>
#include <QStyledItemDelegate>

namespace tp {

class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The blank between the cell's edge and the image, and between the image and the text.
    static constexpr int kImageMargin = 3;

    explicit ImageAndTextCell(QObject* parent = nullptr);

    // The image drawn in rows that give no decoration of their own.
    void setImage(const QImage& image) { cellImage = image; }
    QImage image() const { return cellImage; }

    // Where an image of that size is drawn in a cell: x + 3, y + ceil((height - image height) / 2);
    // the null rectangle for an empty size.
    static QRect imageFrameForCellFrame(const QRect& cellFrame, const QSize& imageSize);

    // The image a row shows and the size it is drawn at in that cell (0 x 0 without an image).
    QImage imageFor(const QModelIndex& index) const;
    static QSize drawnSize(const QImage& image, const QSize& iconSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // The row's decoration is drawn by the cell itself, never by the style beside the text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The option of the text alone, in the cell less the image's strip; strip gets the image's width
    // (0 without an image) plus the margin.
    QStyleOptionViewItem textOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                                    int* strip) const;

    QImage cellImage;
};

}  // namespace tp
