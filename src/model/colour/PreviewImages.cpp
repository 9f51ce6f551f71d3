/*
 * Renders planes of floats as 8-bit QImages and, when a path is given, saves them as TIFF.
 * chromaticPreviewBitmap fills a ChromaticPixel with the per-channel terms of the mode, gathers
 * the plane values of each pixel and rounds the answer with toByte.
 * createChromaticPreviewWithOverlay passes that picture to finishPreview, which writes the file
 * and then draws the outline. The achromatic preview computes its own grey bytes and ends in the
 * same finishPreview. No state is kept between calls.
 */
#include "model/colour/PreviewImages.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/values/PropertyListIO.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tp {

namespace {

using Bytes = std::array<double, 3>;

// A channel value rounded to the nearest byte; values beyond 0-255 are limited (not wrapped), and
// a value that is not a number gives 0.
std::uint8_t toByte(double value)
{
    // std::clamp would pass NaN through, and std::lround has no defined result for it.
    if (std::isnan(value))
        return 0;
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// Colour rule for one pixel, set up once per picture so that the products with the background are
// not repeated per pixel. It keeps pointers to the colour arrays, so it must not outlive them.
// Results are unrounded and may leave 0-255 until toByte limits them.
struct ChromaticPixel {
    int mode;
    Bytes B, C1, C2, G;  // 255 x background, light colour, dark colour, background bytes
    const float* rgb1;
    const float* rgb2;
    const float* background;

    Bytes operator()(const float* p) const
    {
        // For mode 1, a background of 0.5, rgb1 of 1 and v of 0.5 give B = C1 = 127.5 and 127.5 x
        // 0.5 + 127.5 = 191.25, byte 191.
        const double v = static_cast<double>(p[0]) * p[1];
        Bytes out = G;
        for (int c = 0; c < 3; ++c) {
            switch (mode) {
            case 1: out[c] = C1[c] * v + B[c]; break;
            // The sign of v picks the light or dark colour, and -v makes the dark amount positive.
            // If v is not a number, the background bytes from G stay.
            case 4:
                if (!std::isnan(v))
                    out[c] = v < 0 ? C2[c] * -v + B[c] : C1[c] * v + B[c];
                break;
            // Plane 1 acts as opacity: 0.25 there and 1 in plane 0 give a quarter of rgb1 plus
            // three quarters of the background.
            case 2: out[c] = 255.0 * p[1] * p[0] * rgb1[c] + (255.0 - 255.0 * p[1]) * background[c]; break;
            // The colour replaces the background instead of adding to it: -0.5 at weight 1 gives u
            // = -127.5 and thus 127.5 x rgb2. A u of zero or NaN passes neither test and keeps the
            // background.
            case 3: {
                const double u = 255.0 * p[0] * p[1];
                if (u < 0)
                    out[c] = -u * rgb2[c];
                else if (u > 0)
                    out[c] = u * rgb1[c];
                break;
            }
            case 5: out[c] = 255.0 * (p[3] * p[c] + (1.0 - p[3]) * background[c]); break;
            default: break;
            }
        }
        return out;
    }
};

bool writeTiff(const QImage& picture, const QString& filePath)
{
    // Encoded whole first: the image writer does not tell a short write on a full disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // && skips the file replacement when encoding fails, so an existing file is then left alone.
    return writer.write(picture) && plist::replaceFileWhole(paths::resolve(filePath), bytes);
}

void finishPreview(QImage& picture, const QString& filePath, int overlaySize)
{
    // Saved before the outline is drawn, which keeps the square out of the file. A failed write is
    // only logged; the caller still gets the picture.
    if (!filePath.isEmpty() && !writeTiff(picture, filePath))
        logError(QStringLiteral("createChromaticPreview"), QStringLiteral("cannot write '%1'").arg(filePath));
    if (overlaySize != 0) {
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 1.0));
        const int cx = picture.width() / 2;
        const int cy = picture.height() / 2;
        const double half = overlaySize / 2.0;
        painter.drawRect(QRectF(cx - half, cy - half, overlaySize, overlaySize));
    }
}

}  // namespace

QImage chromaticPreviewBitmap(const float* image, int mode, const float* rgb1, const float* rgb2,
                              const float* background, int w, int h)
{
    QImage picture(w, h, QImage::Format_RGBA8888);
    if (picture.isNull())
        return picture;
    // Unusable arguments return this transparent all-zero picture; a null picture means that
    // QImage could not create one.
    picture.fill(0);
    if (mode < 1 || mode > 5 || !image || !background)
        return picture;
    static constexpr float kNoColour[3] = {0.0f, 0.0f, 0.0f};
    ChromaticPixel pixel{mode, {}, {}, {}, {}, rgb1 ? rgb1 : kNoColour, rgb2 ? rgb2 : kNoColour, background};
    for (int c = 0; c < 3; ++c) {
        pixel.B[c] = 255.0 * background[c];
        pixel.C1[c] = mode == 5 ? 0.0 : pixel.B[c] * pixel.rgb1[c];
        pixel.C2[c] = mode == 4 ? pixel.B[c] * pixel.rgb2[c] : 0.0;
        pixel.G[c] = toByte(pixel.B[c]);
    }
    const std::size_t plane = static_cast<std::size_t>(w) * h;
    const int planes = mode == 5 ? 4 : 2;
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = picture.scanLine(row);
        // The source starts with its bottom row: with h = 4, picture row 0 reads source row 3.
        const std::size_t source = static_cast<std::size_t>(h - 1 - row) * w;
        for (int x = 0; x < w; ++x, out += 4) {
            float p[4] = {};
            for (int k = 0; k < planes; ++k)
                p[k] = image[k * plane + source + x];
            const Bytes value = pixel(p);
            out[0] = toByte(value[0]);
            out[1] = toByte(value[1]);
            out[2] = toByte(value[2]);
            out[3] = 255;
        }
    }
    return picture;
}

QImage createChromaticPreviewWithOverlay(const float* image, int mode, const float* rgb1, const float* rgb2,
                                         const float* background, int w, int h, const QString& filePath,
                                         int overlaySize)
{
    QImage picture = chromaticPreviewBitmap(image, mode, rgb1, rgb2, background, w, h);
    if (picture.isNull()) {
        appLog(QStringLiteral("Problem with nil imageRep!!!"));
        return {};
    }
    finishPreview(picture, filePath, overlaySize);
    return picture;
}

QImage createChromaticPreview(const float* image, int mode, const float* rgb1, const float* rgb2,
                              const float* background, int w, int h, const QString& filePath)
{
    return createChromaticPreviewWithOverlay(image, mode, rgb1, rgb2, background, w, h, filePath, 0);
}

// A product of contrast and value of 0 gives grey 127, 1 gives 254 and -1 gives 0. Rows are not
// flipped here, unlike in the chromatic picture.
QImage createAchromaticContrastPreview(const float* image, float contrast, int w, int h,
                                       const QString& filePath)
{
    QImage picture(w, h, QImage::Format_Grayscale8);
    if (picture.isNull() || !image) {
        appLog(QStringLiteral("Problem with nil imageRep!!!"));
        return {};
    }
    for (int row = 0; row < h; ++row) {
        // Fetched per row because QImage aligns scan lines to four bytes, so a grey row may be
        // longer than w.
        std::uint8_t* out = picture.scanLine(row);
        for (int x = 0; x < w; ++x)
            out[x] = toByte(127.0 * (static_cast<double>(contrast) * image[static_cast<std::size_t>(row) * w + x] + 1.0));
    }
    finishPreview(picture, filePath, 0);
    return picture;
}

}  // namespace tp
