/*
 * Flattens an image onto black and converts the result to 8-bit gray, keeping size and pixel
 * ratio.
 */
#include "model/values/ImageExtensions_p.h"

#include <QImage>
#include <QPainter>

namespace tp {

QImage grayRepresentation(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        QPainter painter(&opaque);
        QImage source = image;
        // At a ratio of 2 the painter would otherwise draw the image at half size, covering a
        // quarter of the canvas.
        source.setDevicePixelRatio(1.0);
        painter.drawImage(0, 0, source);
    }
    QImage gray = opaque.convertToFormat(QImage::Format_Grayscale8);
    gray.setDevicePixelRatio(image.devicePixelRatio());
    return gray;
}

}  // namespace tp
