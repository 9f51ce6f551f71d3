#include "stimuli/expression/ImageParameter_p.h"

#include "model/expression/VectorExpression.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/values/ValueStrings.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace tp {

namespace {

// One per-pixel variable made from an image: the suffix it adds to the parameter's name and the
// byte of the drawn pixel it reads.
struct PlaneSource {
    const char* suffix;
    int channel;
};

constexpr PlaneSource kGrey[] = {{"", 0}};
constexpr PlaneSource kGreyAlpha[] = {{"", 0}, {"a", 3}};
constexpr PlaneSource kColour[] = {{"r", 0}, {"g", 1}, {"b", 2}};
constexpr PlaneSource kColourAlpha[] = {{"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}};

// The layouts by samples per pixel, 1 to 4.
constexpr std::span<const PlaneSource> kLayouts[] = {kGrey, kGreyAlpha, kColour, kColourAlpha};

// Samples per pixel as the file holds them. Qt's readers give a grey file a grey format, but a
// grey file with alpha arrives as colour with alpha: that one is told by its pixels, all grey.
int samplesPerPixel(const QImage& image)
{
    if (image.hasAlphaChannel())
        return image.allGray() ? 2 : 4;
    const bool greyFormat = image.format() == QImage::Format_Grayscale8 ||
                            image.format() == QImage::Format_Grayscale16 ||
                            (image.depth() <= 8 && image.isGrayscale());
    return greyFormat ? 1 : 3;
}

// The image drawn into a d x d bitmap, d = min(w, size): the whole image scaled to it, or, when
// the element is smaller than the drawing size, the part of the image that falls on the element.
// The aspect ratio is not kept.
QImage drawnImage(const QImage& image, int samples, int w, int size)
{
    const int d = std::min(w, size);
    QImage bitmap(d, d, samples == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888);
    if (bitmap.isNull())
        return bitmap;
    QRectF source(image.rect());
    if (w < size) {
        const double fraction = double(w) / double(size);
        source.setSize(QSizeF(image.width() * fraction, image.height() * fraction));
        source.moveCenter(QRectF(image.rect()).center());
    }
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    painter.drawImage(QRectF(0, 0, d, d), image, source);
    return bitmap;
}

// Copies one channel of the bitmap, centred, into a zeroed w x w plane. Grey bitmaps go with their
// first row into the plane's first row, colour bitmaps with their last row there.
void copyChannel(const QImage& bitmap, int channel, bool lastRowFirst, float* plane, int w)
{
    const int bytesPerPixel = bitmap.depth() / 8;
    const int offsetX = (w - bitmap.width()) / 2;
    const int offsetY = (w - bitmap.height()) / 2;
    for (int j = 0; j < bitmap.height(); ++j) {
        const int row = offsetY + j;
        if (row < 0 || row >= w)
            continue;
        const uchar* source = bitmap.constScanLine(lastRowFirst ? bitmap.height() - 1 - j : j);
        float* destination = plane + std::size_t(row) * std::size_t(w);
        for (int i = 0; i < bitmap.width(); ++i) {
            const int column = offsetX + i;
            if (column >= 0 && column < w)
                destination[column] = float(source[i * bytesPerPixel + channel]) / 255.0f;
        }
    }
}

}  // namespace

QString resolvedImageParameterPath(const QString& path)
{
    return QFileInfo(paths::resolve(pathRelativeToBundle(path))).canonicalFilePath();
}

bool loadImageFileAsParameter(const QString& path, const QString& varName, int w, int size)
{
    const QString operation = QStringLiteral("loadImageFileAsParameter");
    const QString file = resolvedImageParameterPath(path);
    if (file.isEmpty()) {
        logError(operation, QStringLiteral("cannot load image because the file does not exist"));
        return false;
    }
    const QImage image(file);
    const int samples = image.isNull() ? 0 : samplesPerPixel(image);
    const QImage bitmap = samples ? drawnImage(image, samples, w, size) : QImage();
    const std::size_t count = std::size_t(std::max(w, 0)) * std::size_t(std::max(w, 0));
    std::vector<std::unique_ptr<float[]>> planes;
    if (!bitmap.isNull())
        for (const PlaneSource& source : kLayouts[samples - 1]) {
            std::unique_ptr<float[]>& plane = planes.emplace_back(new (std::nothrow) float[count]());
            if (!plane)
                break;
            copyChannel(bitmap, source.channel, samples > 2, plane.get(), w);
        }
    if (planes.empty() || !planes.back()) {
        logError(operation, QStringLiteral("cannot allocate image memory"));
        return false;
    }
    for (std::size_t k = 0; k < planes.size(); ++k) {
        const QByteArray name = (varName + QLatin1String(kLayouts[samples - 1][k].suffix)).toUtf8();
        vectClearVar(name.constData());
        vectSetVariablesExpression(name.constData(), std::move(planes[k]), quint32(count));
    }
    return true;
}

}  // namespace tp
