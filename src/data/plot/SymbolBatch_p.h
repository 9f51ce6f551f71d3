#pragma once
// Plot symbols by the thousand on a painter that paints pixels. Drawn one at a time, each symbol
// costs the painter a shape set-up, and a gamma calibration of 32 768 readings per gun took tens of
// milliseconds to redraw. Here each symbol's coverage of the device pixels is read from stamps the
// painter itself drew in the symbols' colour alpha (the symbol alone, its centre moved in
// sixteenths of a pixel; between two stamps the coverage is interpolated), the symbols are composed
// over each other as painting one colour source-over again and again composes them (what is left of
// the background is the product of 1 - coverage over the symbols), and the result is painted once,
// as an image. An isolated symbol comes out as the painter draws it, within a few levels of 255;
// where hundreds overlap faintly, the product keeps the coverage that the painter's rounding to 8
// bits after every symbol loses.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

namespace tp {

// The shapes of the plot's symbols: the square (x - s/2, y - s/2, s, s) or the oval inscribed in
// it, filled, or outlined with a line of width 1.
enum class PlotSymbol : std::uint8_t { FilledSquare, FilledCircle, OutlinedSquare, OutlinedCircle };

// One symbol painted in a rectangle of the painter's coordinates, as the plot draws it one at a
// time; the stamps are painted with it too.
void paintSymbol(QPainter& painter, PlotSymbol symbol, const QRectF& rect, const QColor& colour);
// The square of side size centred on a point, in which a symbol of that size is painted.
QRectF squareAround(QPointF centre, double size);

class SymbolStamps;

class SymbolBatch {
public:
    // Whether symbols drawn on this painter can be batched: it paints pixels (an image or a
    // widget's backing store), its transform only scales and moves, and it paints source-over at
    // full opacity. Vector devices (PDF, printers, recording devices) draw symbol by symbol.
    static bool accepts(const QPainter& painter);

    // Whether a batch is faster than painting the symbols one at a time: its cost grows with the
    // pixels of the rectangle the symbols spread over, the painter's with their number. Symbols
    // larger than a few tens of pixels are never batched. Sizes in device pixels.
    static bool pays(std::size_t symbols, double size, const QSizeF& spread);

    // The symbols of a size centred at points of the painter's coordinates, in one colour, cut
    // to a rectangle of the painter's coordinates (the view's bounds). The painter must accept
    // batches; symbols too large to stamp are painted one at a time.
    void draw(QPainter& painter, PlotSymbol symbol, double size, const QColor& colour,
              const std::vector<QPointF>& centres, const QRectF& bounds);

private:
    struct Placed {
        int left, top;         // device pixel of the stamps' first column and row
        int stepX, stepY;      // the stamp at or below the centre's offset, in sixteenths
        float towardsX, towardsY;  // how far the offset lies towards the next stamp
    };
    void place(const QTransform& toDevice, const SymbolStamps& stamps, const std::vector<QPointF>& centres);
    void compose(const SymbolStamps& stamps);
    void paintLayer(QPainter& painter, const QTransform& toDevice, const QColor& colour);

    QRect area;                    // the device pixels the batch paints
    QRect extent;                  // the device pixels its stamps cover, the area and more
    std::vector<Placed> placed;
    std::vector<float> remaining;  // per pixel of the extent: what is left of what lay below
    QImage layer;
};

}  // namespace tp
