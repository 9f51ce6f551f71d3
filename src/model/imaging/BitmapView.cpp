/*
 * Bridges QImage and the plain 8-bit view: eightBitBitmap() converts a picture to one of the
 * layouts that bitmapView() can describe.
 */
#include "model/imaging/BitmapView.h"

#include <QImage>

namespace tp {

BitmapView bitmapView(QImage& image)
{
    BitmapView view;
    switch (image.format()) {
    case QImage::Format_Grayscale8: view.samplesPerPixel = 1; break;
    case QImage::Format_RGB888: view.samplesPerPixel = 3; break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888: view.samplesPerPixel = 4; break;
    default: break;
    }
    if (image.isNull())
        return view;
    // The non-const bits() detaches an image that shares its pixels, so writes through the view do
    // not reach other copies. The view holds only as long as the image keeps this buffer.
    view.bits = image.bits();
    view.width = image.width();
    view.height = image.height();
    view.bytesPerRow = image.bytesPerLine();
    return view;
}

QImage eightBitBitmap(const QImage& image)
{
    if (image.isNull())
        return {};
    // Alpha is tested before grey, since a grey picture with transparency would lose it in
    // Grayscale8.
    if (image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isGrayscale())
        return image.convertToFormat(QImage::Format_Grayscale8);
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace tp
