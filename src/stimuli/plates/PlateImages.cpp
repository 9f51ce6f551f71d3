/*
 * Renders, loads and scales the pictures that plate figures are taken from, and gives access to
 * pixels as plain bytes. Text is drawn with the first font that can be found, starting from the
 * requested name. For byte access, getDataFromImage paints an image into a zeroed ARGBBitmap,
 * takes its buffer and reorders the bytes, which getPixelColorFromData can then read. Failures
 * come back as null pictures, null pointers or empty optionals.
 */
#include "stimuli/plates/PlateImages_p.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "presentation/text/PlatformFont.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <new>

namespace tp {
namespace {

// Font sizes are whole pixels, at least one.
int pixelSize(float fontSize)
{
    // Written as a negation so that NaN also gives one pixel. The upper bound below keeps the
    // rounded value within int.
    if (!(fontSize >= 1.0f))
        return 1;
    return fontSize < float(1 << 24) ? int(std::lround(fontSize)) : 1 << 24;
}

QFont figureFont(const QString& fontText, float fontSize)
{
    const int pixels = pixelSize(fontSize);
    if (!fontText.isEmpty())
        if (const auto font = platformFont(getFontNamefromString(fontText), pixels))
            return *font;
    const QString defaultName = getFontNamefromString(appServices().getDefaultFont());
    if (const auto font = platformFont(defaultName, pixels))
        return *font;
    // The system's substitute for the name.
    QFont font(defaultName);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

QImage imageFromText(const QString& text, QSize size, float fontSize, const QString& fontText)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised pixels, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    const QFont font = figureFont(fontText, fontSize);
    const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Maps y to height - y: in a picture 100 high, y = 10 lands at 90. The centred text box stays
    // centred.
    painter.setTransform(QTransform(1.0, 0.0, 0.0, -1.0, 0.0, size.height()));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF box((size.width() - textSize.width()) / 2.0, (size.height() - textSize.height()) / 2.0,
                     textSize.width(), textSize.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return image;
}

QImage scaleconvertImage(const QImage& image, float height)
{
    if (image.isNull() || !(height >= 1.0f) || !std::isfinite(height))
        return {};
    const double aspect = double(image.width()) / double(image.height());
    // A 200 x 100 image at height 50 becomes 100 x 50. A very narrow one can round to width 0,
    // which the next test catches.
    const QSize size(int(std::lround(double(height) * aspect)), int(std::lround(height)));
    if (size.isEmpty())
        return {};
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage loadPlateImage(const QString& path)
{
    if (path.isEmpty())
        return {};
    // canonicalFilePath is empty for a file that does not exist.
    const QString file = QFileInfo(paths::resolve(pathRelativeToBundle(path))).canonicalFilePath();
    return file.isEmpty() ? QImage() : QImage(file);
}

// data is declared before bitmap and therefore initialised first, so data.get() already points to
// the buffer.
ARGBBitmap::ARGBBitmap(std::unique_ptr<uchar[]> buffer, int width, int height)
    : data(std::move(buffer)), bitmap(data.get(), width, height, width * 4, QImage::Format_ARGB32_Premultiplied)
{
}

std::unique_ptr<uchar[]> ARGBBitmap::takeData()
{
    // Detached first, so that the bitmap no longer refers to memory the caller now owns.
    bitmap = QImage();
    return std::move(data);
}

std::optional<ARGBBitmap> createARGBBitmapContextFromImage(const QImage& image)
{
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0) {
        appLog(QStringLiteral("Context not created!"));
        return std::nullopt;
    }
    std::unique_ptr<uchar[]> buffer(new (std::nothrow) uchar[std::size_t(width) * std::size_t(height) * 4]());
    if (!buffer) {
        appLog(QStringLiteral("Memory not allocated!"));
        return std::nullopt;
    }
    return ARGBBitmap(std::move(buffer), width, height);
}

std::unique_ptr<uchar[]> getDataFromImage(const QImage& image)
{
    std::optional<ARGBBitmap> bitmap = createARGBBitmapContextFromImage(image);
    if (!bitmap)
        return nullptr;
    const int width = image.width(), height = image.height();
    {
        // The painter's scope ends before takeData resets the image it paints on. Source mode
        // copies alpha as it is instead of blending.
        QPainter painter(&bitmap->image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
    }
    std::unique_ptr<uchar[]> data = bitmap->takeData();
    // Words of 0xAARRGGBB, stored most significant byte first.
    uchar* pixel = data.get();
    // Opaque red, 0xFFFF0000, becomes the bytes FF FF 00 00 on any machine.
    for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i, pixel += 4)
        qToBigEndian(qFromUnaligned<quint32>(pixel), pixel);
    return data;
}

QColor getPixelColorFromData(const uchar* data, int width, float x, float y)
{
    // With width 10, x = 3.7 and y = 2.2 give (2 x 10 + 3) x 4 = 92.
    const std::size_t offset =
        (std::size_t(std::floor(y)) * std::size_t(width) + std::size_t(std::floor(x))) * 4;
    const uchar* pixel = data + offset;
    return QColor::fromRgbF(pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f, pixel[0] / 255.0f);
}

}  // namespace tp
