/*
 * Holds a picture either as a QImage or as one float buffer of two planes, the values and behind
 * them a mask of the same size. CombineWith() takes the common box of picture and source from
 * unionWith(), lets growTo() enlarge the picture to a power-of-two square when the box does not
 * fit, and has lay() combine the overlapping rows. Positions name the pixel at width / 2 and
 * height / 2, not a corner. The buffer, its float count, the size and the coding describe one
 * another and have to change together.
 */
#include "model/imaging/Image.h"

#include "model/files/Log.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace tp {
namespace {

// Beyond this side a picture's two planes would not be addressable.
constexpr int kLargestSide = 1 << 30;

// Floats of a picture of two planes, or 0 when the size cannot be held. An array new beyond
// PTRDIFF_MAX bytes throws even in its nothrow form, so that is the limit.
std::size_t floatsOf(int w, int h)
{
    if (w <= 0 || h <= 0)
        return 0;
    const auto width = std::size_t(w);
    const auto height = std::size_t(h);
    // The limit is divided rather than the sides multiplied, so the test itself cannot overflow.
    if (width > std::size_t(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(float) / 2 / height)
        return 0;
    return 2 * width * height;
}

// A zero-filled buffer, or null.
std::unique_ptr<float[]> newBuffer(std::size_t floats)
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[floats]());
}

int truncated(float value)
{
    // Bounded first, since casting a float beyond the range of int is undefined. The fraction is
    // dropped towards zero: -2.5 gives -2.
    const float held = std::clamp(value, float(-kLargestSide), float(kLargestSide));
    return int(std::trunc(held));
}

// v[i] = op(v[i], k s[i]) along one row.
template <typename Op>
void combineRow(float* __restrict v, const float* __restrict s, std::size_t n, float k, Op op)
{
    // __restrict promises that the two rows do not overlap, so the source must not lie in this
    // picture's own buffer.
    for (std::size_t i = 0; i < n; ++i)
        v[i] = op(v[i], k * s[i]);
}

void maskRow(float* __restrict m, const float* __restrict s, std::size_t n)
{
    // The larger value stays, so laying a further source does not lower a mask already set.
    for (std::size_t i = 0; i < n; ++i)
        m[i] = std::max(m[i], s[i]);
}

// One row of the source laid with one of the four operations; false for any other code.
bool combineRowWith(long operation, float* v, const float* s, std::size_t n, float k)
{
    switch (operation) {
    case CombineOperation::Add:
        combineRow(v, s, n, k, [](float d, float a) { return d + a; });
        return true;
    case CombineOperation::Multiply:
        combineRow(v, s, n, k, [](float d, float a) { return d * a; });
        return true;
    case CombineOperation::MultiplyBlend:
        // Where the scaled source is 0 the picture shows through unchanged, while plain Multiply
        // would make it 0.
        combineRow(v, s, n, k, [](float d, float a) { return a != 0.0f ? d * a : d; });
        return true;
    case CombineOperation::MultiplyAdd:
        // The source acts as a relative change: 0.5 with a scaled source of 0.2 becomes 0.6.
        combineRow(v, s, n, k, [](float d, float a) { return d + a * d; });
        return true;
    default:
        return false;
    }
}

}  // namespace

int powerOfTwoSide(int extent)
{
    if (extent <= 0)
        return 0;
    int side = 1;
    // 300 gives 512 and 256 stays 256. The cap ends the doubling before int overflows.
    while (side < extent && side < kLargestSide)
        side *= 2;
    return side;
}

Image::Image() = default;

Image::~Image() = default;

float* Image::initImage(const float* source, int Width, int withHeight)
{
    return initImage(source, Width, withHeight, 1.0f, QPointF());
}

float* Image::initImage(const float* source, int Width, int withHeight, float withContrast)
{
    return initImage(source, Width, withHeight, withContrast, QPointF());
}

float* Image::initImage(const float* source, int Width, int withHeight, float withContrast, QPointF atPosition)
{
    imageRep.reset();
    width = std::max(0, Width);
    height = std::max(0, withHeight);
    xpos = float(atPosition.x());
    ypos = float(atPosition.y());
    contrast = withContrast;
    coding = FloatBuffer;
    const std::size_t floats = floatsOf(width, height);
    // Zero floats with both sides positive means the size is too large, which is logged; an empty
    // size returns null further down without an error.
    if (floats == 0 && width != 0 && height != 0) {
        data.reset();
        allocated = 0;
        logError(QStringLiteral("initImageWidth:withHeight:withContrast:atPosition:"),
                 QStringLiteral("cannot allocate image memory"));
        return nullptr;
    }
    // A buffer with the same number of floats is reused, whatever its shape: 4 x 2 and 2 x 4 share
    // one. Otherwise the old buffer is released before the new one is requested, so a failure
    // leaves none.
    if (floats != allocated || !data) {
        data.reset();
        allocated = 0;
        if (floats == 0)
            return nullptr;
        data = newBuffer(floats);
        if (!data) {
            logError(QStringLiteral("initImageWidth:withHeight:withContrast:atPosition:"),
                     QStringLiteral("cannot allocate image memory"));
            return nullptr;
        }
        allocated = floats;
        // A new buffer is already zeroed and needs no second fill.
        if (!source)
            return data.get();
    }
    // Both planes are copied, so the source must hold 2 * width * height floats.
    if (source)
        std::memcpy(data.get(), source, floats * sizeof(float));
    else
        std::fill_n(data.get(), floats, 0.0f);
    return data.get();
}

void Image::initImageWithImageRep(const QImage& bitmap)
{
    // Drops the float buffer too, so a picture coded Bitmap has null data.
    resetImage();
    if (bitmap.isNull())
        return;
    imageRep = std::make_unique<QImage>(bitmap);
    width = bitmap.width();
    height = bitmap.height();
    coding = Bitmap;
}

void Image::resetImage()
{
    imageRep.reset();
    data.reset();
    allocated = 0;
    width = 0;
    height = 0;
    xpos = 0.0f;
    ypos = 0.0f;
    coding = Empty;
}

Image::Box Image::unionWith(int w, int h, int x, int y) const
{
    // Halves are rounded down, so a source 5 wide at x = 10 spans 8 to 12, an extent of 4.
    const int hw = w / 2;
    const int hh = h / 2;
    Box box{float(x - hw), float(x + hw), float(y - hh), float(y + hh)};
    // An image without width (or height), or without pixels, gives the box no extent of its own.
    if (width > 0 && data) {
        box.left = std::min(box.left, xpos - float(width / 2));
        box.right = std::max(box.right, xpos + float(width / 2));
    }
    if (height > 0 && data) {
        box.bottom = std::min(box.bottom, ypos - float(height / 2));
        box.top = std::max(box.top, ypos + float(height / 2));
    }
    return box;
}

bool Image::growTo(const Box& box, int x, int y)
{
    const int boxW = truncated(box.right - box.left);
    const int boxH = truncated(box.top - box.bottom);
    // The content of an odd-sized picture is one column (row) wider than its half-width box; a
    // picture without pixels has no content to hold.
    const int heldW = data ? width : 0;
    const int heldH = data ? height : 0;
    const int side = std::max(powerOfTwoSide(std::max(boxW, heldW)), powerOfTwoSide(std::max(boxH, heldH)));
    // A box without extent (a source of one pixel into an empty picture) has nothing to hold.
    if (side == 0)
        return true;
    const std::size_t floats = floatsOf(side, side);
    // The new buffer is obtained before any member changes, so a failure leaves the old picture
    // whole.
    std::unique_ptr<float[]> grown = floats != 0 ? newBuffer(floats) : nullptr;
    if (!grown) {
        logError(QStringLiteral("CombineWith:withWidth:withHeight:atLocationX:atLocationY:withOperation:withStrength:"
                                "withContrast:"),
                 QStringLiteral("cannot allocate image memory"));
        return false;
    }
    // The common box sits in the middle of the grown picture.
    const int marginX = (side - boxW) / 2;
    const int marginY = (side - boxH) / 2;
    const bool wasEmpty = !data || width == 0 || height == 0;
    if (!wasEmpty) {
        // Finds where the old content's lower corner falls in the grown picture. A picture 256
        // wide at 0 and a source 100 wide at 150 share the box -128 to 200: 328 wide, side 512,
        // margin 92, so the old columns start at 92.
        const int offX = truncated(float(marginX) + ((xpos - float(width / 2)) - box.left));
        const int offY = truncated(float(marginY) + ((ypos - float(height / 2)) - box.bottom));
        // Columns and rows that would fall outside the grown picture are cut off, which keeps the
        // copies within both buffers.
        const int c0 = std::max(0, -offX);
        const int c1 = std::min(width, side - offX);
        const auto oldPlane = std::size_t(width) * std::size_t(height);
        const auto newPlane = std::size_t(side) * std::size_t(side);
        for (int r = std::max(0, -offY); r < std::min(height, side - offY) && c0 < c1; ++r) {
            const std::size_t from = std::size_t(r) * std::size_t(width) + std::size_t(c0);
            const std::size_t to = std::size_t(r + offY) * std::size_t(side) + std::size_t(c0 + offX);
            const auto n = std::size_t(c1 - c0);
            std::copy_n(data.get() + from, n, grown.get() + to);
            // The mask needs its own offsets, as the second plane starts at a different place in
            // each buffer.
            std::copy_n(data.get() + oldPlane + from, n, grown.get() + newPlane + to);
        }
        // The centre moves so that the old content keeps its absolute place: in the example above
        // xpos becomes -128 - 92 + 256 = 36, and old position 0 is column 220.
        xpos = box.left - float(marginX) + float(side / 2);
        ypos = box.bottom - float(marginY) + float(side / 2);
    } else {
        // An empty picture has no place to keep and takes over the source's centre.
        xpos = float(x);
        ypos = float(y);
        coding = FloatBuffer;
    }
    data = std::move(grown);
    allocated = floats;
    width = side;
    height = side;
    return true;
}

void Image::lay(const float* source, int w, int h, int x, int y, long operation, float k)
{
    // Column of the source's left edge; continuing the example, 256 + (150 - 36) - 50 = 320.
    int col0 = truncated(float(width / 2) + (float(x) - xpos) - float(w / 2));
    int row0 = truncated(float(height / 2) + (float(y) - ypos) - float(h / 2));
    // A source of the picture's own size is laid pixel on pixel, whatever its location.
    if (w == width && h == height)
        col0 = row0 = 0;
    // The source is clipped to the picture: with col0 = -10 its first ten columns are skipped.
    const int j0 = std::max(0, -col0);
    const int j1 = std::min(w, width - col0);
    if (j0 >= j1)
        return;
    const auto n = std::size_t(j1 - j0);
    const auto plane = std::size_t(width) * std::size_t(height);
    const auto sourcePlane = std::size_t(w) * std::size_t(h);
    for (int r = std::max(0, -row0); r < std::min(h, height - row0); ++r) {
        const std::size_t from = std::size_t(r) * std::size_t(w) + std::size_t(j0);
        const std::size_t to = std::size_t(r + row0) * std::size_t(width) + std::size_t(col0 + j0);
        // An unknown operation ends the loop at its first row, before values or mask are touched;
        // CombineWith() still returns the buffer.
        if (!combineRowWith(operation, data.get() + to, source + from, n, k))
            return;
        // The mask is merged without the strength factor k.
        maskRow(data.get() + plane + to, source + sourcePlane + from, n);
    }
}

float* Image::CombineWith(const float* source, int withWidth, int withHeight, int atLocationX, int atLocationY,
                          long withOperation, float withStrength, float withContrast)
{
    // A picture coded Bitmap has no float planes to combine into.
    if (!source || coding == Bitmap)
        return nullptr;
    // A source without pixels lays nothing.
    if (withWidth <= 0 || withHeight <= 0)
        return data.get();
    const Box box = unionWith(withWidth, withHeight, atLocationX, atLocationY);
    const int boxW = truncated(box.right - box.left);
    const int boxH = truncated(box.top - box.bottom);
    if ((!data || boxW > width || boxH > height) && !growTo(box, atLocationX, atLocationY))
        return nullptr;
    // growTo() also succeeds without making a buffer, when a one-pixel source meets an empty
    // picture.
    if (!data)
        return nullptr;
    lay(source, withWidth, withHeight, atLocationX, atLocationY, withOperation, withStrength * withContrast);
    return data.get();
}

}  // namespace tp
