#include "data/plot/SymbolBatch_p.h"

#include "model/numerics/ParallelWork.h"
#include "model/numerics/VectorState.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tp {

namespace {

// Stamps per pixel along each axis; one more makes the stamp a whole pixel on.
constexpr int kSteps = 16;
constexpr int kStampsPerAxis = kSteps + 1;
// Families of stamps kept per thread: the symbols of one plot seldom need more than two.
constexpr std::size_t kKeptFamilies = 8;
// Stamp rows are padded to whole runs of this many columns, so that the composing loop has a
// fixed length the compiler turns into vector instructions.
constexpr int kRun = 8;
// The thinnest band of rows composed on a thread of its own.
constexpr int kMinimumBandRows = 16;
// How many far-apart stretches of a set are composed in turn (see compose).
constexpr std::size_t kStretches = 8;
// The largest symbol stamped, in device pixels: its stamps take (17 x (size + 8))^2 bytes to draw.
constexpr double kLargestStamped = 32;
// A batch goes over every pixel of the rectangle its symbols spread over three times (composing,
// the image, painting it); the painter spends about as long on one symbol as a batch on this many
// pixels.
constexpr double kPixelsPerSymbol = 128;

struct StampKey {
    PlotSymbol symbol;
    double size;
    double scaleX;
    double scaleY;
    int alpha;  // a translucent outline darkens where the painter's strokes meet; its stamps keep that
    bool antialiased;
    bool operator==(const StampKey&) const = default;
};

bool outlined(PlotSymbol symbol)
{
    return symbol == PlotSymbol::OutlinedSquare || symbol == PlotSymbol::OutlinedCircle;
}

}  // namespace

QRectF squareAround(QPointF centre, double size)
{
    return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

void paintSymbol(QPainter& painter, PlotSymbol symbol, const QRectF& rect, const QColor& colour)
{
    switch (symbol) {
    case PlotSymbol::FilledSquare:
        painter.fillRect(rect, colour);
        break;
    case PlotSymbol::FilledCircle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(rect);
        break;
    case PlotSymbol::OutlinedSquare:
        painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        break;
    case PlotSymbol::OutlinedCircle:
        painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rect);
        break;
    }
}

// The coverage of one symbol at one device scale, for each offset of its centre within its pixel
// in sixteenths (0 to 16 along each axis), over a window of pixels placed relative to the pixel
// that holds the centre: the smallest window outside which no stamp covers anything.
class SymbolStamps {
public:
    explicit SymbolStamps(const StampKey& key);

    const StampKey key;
    int left = 0, top = 0;  // the window's first column and row, from the centre's pixel
    int columns = 0, rows = 0;
    int stride = 0;  // columns padded with nothing covered to whole runs
    const float* stamp(int stepX, int stepY) const
    {
        return coverage.data() + std::size_t(stepY * kStampsPerAxis + stepX) * std::size_t(stride * rows);
    }

private:
    std::vector<float> coverage;
};

SymbolStamps::SymbolStamps(const StampKey& key) : key(key)
{
    // Room for the symbol, its outline's half width, a whole pixel of offset and one pixel of the
    // painter's antialiasing on every side.
    const double reach = key.size / 2 + (outlined(key.symbol) ? 0.5 : 0.0);
    const int margin = int(std::ceil(reach * std::max(key.scaleX, key.scaleY))) + 2;
    const int cell = 2 * margin + 2;
    QImage sheet(cell * kStampsPerAxis, cell * kStampsPerAxis, QImage::Format_Alpha8);
    sheet.fill(0);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing, key.antialiased);
        for (int sy = 0; sy < kStampsPerAxis; ++sy)
            for (int sx = 0; sx < kStampsPerAxis; ++sx) {
                const double x = sx * cell + margin + double(sx) / kSteps;
                const double y = sy * cell + margin + double(sy) / kSteps;
                painter.setTransform(QTransform(key.scaleX, 0, 0, key.scaleY, x, y));
                paintSymbol(painter, key.symbol, squareAround(QPointF(0, 0), key.size), QColor(0, 0, 0, key.alpha));
            }
    }
    int firstColumn = cell, lastColumn = -1, firstRow = cell, lastRow = -1;
    for (int y = 0; y < sheet.height(); ++y) {
        const uchar* line = sheet.constScanLine(y);
        for (int x = 0; x < sheet.width(); ++x)
            if (line[x] != 0) {
                firstColumn = std::min(firstColumn, x % cell);
                lastColumn = std::max(lastColumn, x % cell);
                firstRow = std::min(firstRow, y % cell);
                lastRow = std::max(lastRow, y % cell);
            }
    }
    if (lastColumn < 0)
        return;
    left = firstColumn - margin;
    top = firstRow - margin;
    columns = lastColumn - firstColumn + 1;
    rows = lastRow - firstRow + 1;
    stride = (columns + kRun - 1) / kRun * kRun;
    coverage.assign(std::size_t(kStampsPerAxis * kStampsPerAxis) * std::size_t(stride * rows), 0.0f);
    float* out = coverage.data();
    for (int sy = 0; sy < kStampsPerAxis; ++sy)
        for (int sx = 0; sx < kStampsPerAxis; ++sx)
            for (int row = 0; row < rows; ++row, out += stride) {
                const uchar* line = sheet.constScanLine(sy * cell + firstRow + row) + sx * cell + firstColumn;
                for (int column = 0; column < columns; ++column)
                    out[column] = float(line[column]) / 255.0f;
            }
}

namespace {

// Made once per thread and kept: a redraw reuses them. Plot drawing runs on the main thread; a
// drawing made elsewhere gets stamps of its own.
const SymbolStamps& stampsFor(const StampKey& key)
{
    thread_local std::vector<std::unique_ptr<SymbolStamps>> families;
    for (const auto& family : families)
        if (family->key == key)
            return *family;
    if (families.size() >= kKeptFamilies)
        families.erase(families.begin());
    families.push_back(std::make_unique<SymbolStamps>(key));
    return *families.back();
}

}  // namespace

bool SymbolBatch::accepts(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform transform = painter.deviceTransform();
    return engine && engine->type() == QPaintEngine::Raster && transform.type() <= QTransform::TxScale &&
           transform.m11() > 0 && transform.m22() > 0 && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool SymbolBatch::pays(std::size_t symbols, double size, const QSizeF& spread)
{
    return size <= kLargestStamped &&
           double(symbols) * kPixelsPerSymbol >= (spread.width() + 1) * (spread.height() + 1);
}

void SymbolBatch::draw(QPainter& painter, PlotSymbol symbol, double size, const QColor& colour,
                       const std::vector<QPointF>& centres, const QRectF& bounds)
{
    if (centres.empty() || !(size > 0) || colour.alpha() == 0)
        return;
    const QTransform toDevice = painter.deviceTransform();
    if (size * std::max(toDevice.m11(), toDevice.m22()) > kLargestStamped) {
        for (const QPointF& centre : centres)
            paintSymbol(painter, symbol, squareAround(centre, size), colour);
        return;
    }
    clearUpperVectorState();
    const StampKey key{symbol, size, toDevice.m11(), toDevice.m22(), colour.alpha(),
                       painter.testRenderHint(QPainter::Antialiasing)};
    const SymbolStamps& stamps = stampsFor(key);
    if (stamps.columns == 0)
        return;
    area = toDevice.mapRect(bounds).toAlignedRect();
    place(toDevice, stamps, centres);
    if (placed.empty() || area.isEmpty())
        return;
    compose(stamps);
    paintLayer(painter, toDevice, colour);
}

// Where each centre's stamps go. A symbol that covers nothing of the area is left out; the
// others' windows make the extent composed, and the area shrinks to the part of it inside.
void SymbolBatch::place(const QTransform& toDevice, const SymbolStamps& stamps, const std::vector<QPointF>& centres)
{
    placed.clear();
    const double lowestX = area.left() - stamps.left - stamps.columns;
    const double highestX = area.right() - stamps.left + 1.0;
    const double lowestY = area.top() - stamps.top - stamps.rows;
    const double highestY = area.bottom() - stamps.top + 1.0;
    int firstX = area.right(), lastX = area.left(), firstY = area.bottom(), lastY = area.top();
    for (const QPointF& centre : centres) {
        const double x = toDevice.m11() * centre.x() + toDevice.dx();
        const double y = toDevice.m22() * centre.y() + toDevice.dy();
        if (!(x > lowestX && x < highestX && y > lowestY && y < highestY))
            continue;
        const double pixelX = std::floor(x);
        const double pixelY = std::floor(y);
        const double offsetX = (x - pixelX) * kSteps;
        const double offsetY = (y - pixelY) * kSteps;
        const int stepX = std::min(int(offsetX), kSteps - 1);
        const int stepY = std::min(int(offsetY), kSteps - 1);
        const Placed p{int(pixelX) + stamps.left, int(pixelY) + stamps.top, stepX, stepY, float(offsetX - stepX),
                       float(offsetY - stepY)};
        placed.push_back(p);
        firstX = std::min(firstX, p.left);
        lastX = std::max(lastX, p.left + stamps.stride - 1);
        firstY = std::min(firstY, p.top);
        lastY = std::max(lastY, p.top + stamps.rows - 1);
    }
    extent = QRect(QPoint(firstX, firstY), QPoint(lastX, lastY));
    area &= extent;
}

namespace {

// One run of a stamp row: the coverage interpolated between the four stamps around the centre's
// offset, and what lies below multiplied by what the symbol leaves of it.
inline void composeRun(float* __restrict below, const float* __restrict s00, const float* __restrict s01,
                       const float* __restrict s10, const float* __restrict s11, float w00, float w01, float w10,
                       float w11)
{
    for (int lane = 0; lane < kRun; ++lane)
        below[lane] *= 1.0f - (w00 * s00[lane] + w01 * s01[lane] + w10 * s10[lane] + w11 * s11[lane]);
}

}  // namespace

// Every stamp row is a whole number of runs inside the extent, so nothing is cut and the loop over
// a run has a fixed length. The extent's rows are composed in bands on the cores; each pixel still
// takes its symbols' factors in the same order, so the product does not depend on the bands.
void SymbolBatch::compose(const SymbolStamps& stamps)
{
    const std::size_t width = std::size_t(extent.width());
    const int height = extent.height();
    remaining.assign(width * std::size_t(height), 1.0f);
    const int stride = stamps.stride;
    // Neighbouring points of a dense set overlap, and a symbol that reads pixels the one before has
    // just written waits for those writes. The product does not depend on the order, so the
    // symbols are taken from several far-apart stretches of the set in turn.
    const std::size_t count = placed.size();
    const std::size_t stretch = (count + kStretches - 1) / kStretches;
    // Each band passes over every symbol to find those reaching into it: a band per thread, and
    // none thinner than a symbol's stamps.
    const unsigned threads = parallelThreadCount();
    const int bands = std::clamp(height / std::max(stamps.rows, kMinimumBandRows), 1, int(threads));
    const int bandRows = (height + bands - 1) / bands;
    parallelFor(threads, std::size_t(bands), 1, [&](std::size_t first, std::size_t last, unsigned) {
        clearUpperVectorState();
        for (std::size_t band = first; band < last; ++band) {
            const int bandTop = int(band) * bandRows;
            const int bandBottom = std::min(height, bandTop + bandRows);
            for (std::size_t i = 0; i < kStretches * stretch; ++i) {
                const std::size_t index = (i % kStretches) * stretch + i / kStretches;
                if (index >= count)
                    continue;
                const Placed& p = placed[index];
                const int top = p.top - extent.top();
                const int firstRow = std::max(0, bandTop - top);
                const int endRow = std::min(stamps.rows, bandBottom - top);
                if (firstRow >= endRow)
                    continue;
                const float w00 = (1 - p.towardsX) * (1 - p.towardsY);
                const float w01 = p.towardsX * (1 - p.towardsY);
                const float w10 = (1 - p.towardsX) * p.towardsY;
                const float w11 = p.towardsX * p.towardsY;
                const float* s00 = stamps.stamp(p.stepX, p.stepY);
                const float* s01 = stamps.stamp(p.stepX + 1, p.stepY);
                const float* s10 = stamps.stamp(p.stepX, p.stepY + 1);
                const float* s11 = stamps.stamp(p.stepX + 1, p.stepY + 1);
                float* below = remaining.data() + std::size_t(top + firstRow) * width +
                               std::size_t(p.left - extent.left());
                for (int row = firstRow; row < endRow; ++row, below += width) {
                    const std::size_t at = std::size_t(row * stride);
                    for (int run = 0; run < stride; run += kRun)
                        composeRun(below + run, s00 + at + run, s01 + at + run, s10 + at + run, s11 + at + run, w00,
                                   w01, w10, w11);
                }
            }
        }
    });
}

// The composed symbols as one premultiplied image over the area, painted with the painter's own
// source-over, so that what lies below is kept in the proportion the product left of it.
void SymbolBatch::paintLayer(QPainter& painter, const QTransform& toDevice, const QColor& colour)
{
    if (layer.size() != area.size())
        layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    const float red = float(colour.red()), green = float(colour.green()), blue = float(colour.blue());
    const std::size_t width = std::size_t(extent.width());
    for (int y = 0; y < area.height(); ++y) {
        const float* below = remaining.data() + std::size_t(area.top() - extent.top() + y) * width +
                             std::size_t(area.left() - extent.left());
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const float covered = 1.0f - below[x];
            line[x] = covered <= 0.0f ? 0u
                                      : qRgba(int(red * covered + 0.5f), int(green * covered + 0.5f),
                                              int(blue * covered + 0.5f), int(255.0f * covered + 0.5f));
        }
    }
    painter.drawImage(toDevice.inverted().mapRect(QRectF(area)), layer);
}

}  // namespace tp
