// Symbols composed in one batch against the same symbols painted one at a time by QPainter.
#include "data/plot/DataGraph.h"
#include "data/plot/DataGraphDrawing.h"
#include "data/plot/DataGraphView.h"
#include "data/plot/SymbolBatch_p.h"
#include "model/numerics/ParallelWork.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tp;

namespace {

constexpr QSize kImageSize(80, 60);
// Between two stamps a sixteenth of a pixel apart the coverage is interpolated; the painter's thin
// outlines do not vary quite linearly in between.
constexpr int kBetweenStamps = 8;

QImage blank()
{
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QRectF squareAround(QPointF centre, double size)
{
    return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

// The symbols painted one at a time, as the plot paints them on a vector device.
QImage painted(PlotSymbol symbol, double size, double scale, const QColor& colour, const std::vector<QPointF>& centres)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    for (const QPointF& centre : centres)
        paintSymbol(painter, symbol, squareAround(centre, size), colour);
    return image;
}

QImage batched(PlotSymbol symbol, double size, double scale, const QColor& colour, const std::vector<QPointF>& centres)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    EXPECT_TRUE(SymbolBatch::accepts(painter));
    SymbolBatch().draw(painter, symbol, size, colour, centres, QRectF(QPointF(0, 0), QSizeF(kImageSize) / scale));
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

struct Shape {
    PlotSymbol symbol;
    const char* name;
};
constexpr Shape kShapes[] = {{PlotSymbol::FilledSquare, "filled square"},
                             {PlotSymbol::FilledCircle, "filled circle"},
                             {PlotSymbol::OutlinedSquare, "outlined square"},
                             {PlotSymbol::OutlinedCircle, "outlined circle"}};

}  // namespace

TEST(SymbolBatch, AnIsolatedSymbolIsTheOneThePainterDrawsAtAnyOffsetSizeAndScale)
{
    // Centres at whole pixels, on the stamps' sixteenths and between them, near the image's edge.
    const std::vector<QPointF> centres{{10, 10}, {20.5, 10.25}, {30.0625, 10.9375}, {40.37, 10.71}, {50.999, 10.001},
                                       {10.3, 30.6}, {30.81, 30.13}, {50.45, 30.55}, {1.2, 45.3}, {78.7, 58.9}};
    for (const Shape& shape : kShapes)
        for (const double size : {4.0, 7.3})
            for (const double scale : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << shape.name << ", size " << size << ", scale " << scale);
                std::vector<QPointF> spread;
                for (const QPointF& c : centres)
                    spread.push_back(c / scale);
                const QColor colour(200, 30, 90);
                EXPECT_LE(largestDifference(batched(shape.symbol, size, scale, colour, spread),
                                            painted(shape.symbol, size, scale, colour, spread)),
                          kBetweenStamps);
            }
}

TEST(SymbolBatch, OverlappingSymbolsComposeAsPaintingOneAfterAnotherDoes)
{
    // Two pairs half over each other, and a translucent colour, whose alpha multiplies each
    // symbol's coverage.
    const std::vector<QPointF> pairs{{20.3, 20.6}, {22.1, 21.4}, {50.7, 30.2}, {51.2, 32.9}};
    for (const Shape& shape : kShapes)
        for (const QColor& colour : {QColor(0, 0, 255), QColor(0, 128, 0, 128)}) {
            SCOPED_TRACE(testing::Message() << shape.name << ", alpha " << colour.alpha());
            EXPECT_LE(largestDifference(batched(shape.symbol, 6, 1, colour, pairs),
                                        painted(shape.symbol, 6, 1, colour, pairs)),
                      kBetweenStamps);
        }
}

TEST(SymbolBatch, ADenseBandKeepsTheCoverageOfItsSquaresUnion)
{
    // Two thousand squares a fortieth of a pixel apart: every pixel's background is left in the
    // product of what each square leaves of it, which the exact areas of the squares give. The
    // stamps hold the painter's coverage in steps of 1/255, which over a hundred faint overlaps
    // adds up to a few levels.
    std::vector<QPointF> centres;
    for (int k = 0; k < 2000; ++k)
        centres.emplace_back(10 + k / 40.0, 40 - 25 * std::pow(k / 2000.0, 2));
    const double size = 4;
    std::vector<double> left(std::size_t(kImageSize.width() * kImageSize.height()), 1.0);
    const auto overlap = [](double from, double to, int pixel) {
        return std::max(0.0, std::min(to, pixel + 1.0) - std::max(from, double(pixel)));
    };
    for (const QPointF& c : centres)
        for (int y = int(c.y() - size / 2) - 1; y <= int(c.y() + size / 2) + 1; ++y)
            for (int x = int(c.x() - size / 2) - 1; x <= int(c.x() + size / 2) + 1; ++x)
                left[std::size_t(y * kImageSize.width() + x)] *=
                    1 - overlap(c.x() - size / 2, c.x() + size / 2, x) * overlap(c.y() - size / 2, c.y() + size / 2, y);
    const QImage band = batched(PlotSymbol::FilledSquare, size, 1, Qt::black, centres);
    int largest = 0;
    for (int y = 0; y < kImageSize.height(); ++y)
        for (int x = 0; x < kImageSize.width(); ++x) {
            const int exact = int(std::lround(255 * left[std::size_t(y * kImageSize.width() + x)]));
            largest = std::max(largest, std::abs(qRed(band.pixel(x, y)) - exact));
        }
    EXPECT_LE(largest, 16);
}

TEST(SymbolBatch, TheBandsComposedOnSeveralThreadsGiveThePictureOfOne)
{
    // A curve from the top of the image to its bottom, so that every band of rows holds symbols
    // and many symbols cross from one band into the next.
    std::vector<QPointF> centres;
    for (int k = 0; k < 3000; ++k)
        centres.emplace_back(5 + k / 43.0, 2 + 56 * std::pow(k / 3000.0, 1.7));
    setParallelThreadLimit(1);
    const QImage alone = batched(PlotSymbol::FilledCircle, 5, 1, QColor(20, 90, 200, 160), centres);
    setParallelThreadLimit(0);
    const QImage shared = batched(PlotSymbol::FilledCircle, 5, 1, QColor(20, 90, 200, 160), centres);
    EXPECT_EQ(alone, shared);
}

TEST(SymbolBatch, SymbolsOutsideTheBoundsOrFarAwayLeaveTheImageAlone)
{
    const std::vector<QPointF> far{{-1e12, 10}, {30, 1e15}, {200, 20}, {-10, -10}};
    EXPECT_EQ(batched(PlotSymbol::OutlinedCircle, 4, 1, Qt::red, far), blank());
}

TEST(SymbolBatch, OnlyManySmallSymbolsOnPaintersThatPaintPixelsWithoutTurningAreBatched)
{
    EXPECT_TRUE(SymbolBatch::pays(32768, 4, QSizeF(500, 330)));
    EXPECT_FALSE(SymbolBatch::pays(32, 4, QSizeF(500, 330)));
    EXPECT_FALSE(SymbolBatch::pays(32768, 200, QSizeF(500, 330)));
    // Too large to stamp even when asked: painted one at a time, as the painter paints them.
    const std::vector<QPointF> two{{20.3, 25.5}, {50.5, 30.25}};
    EXPECT_EQ(batched(PlotSymbol::OutlinedCircle, 40, 1, Qt::red, two),
              painted(PlotSymbol::OutlinedCircle, 40, 1, Qt::red, two));

    QImage image = blank();
    QPainter onImage(&image);
    EXPECT_TRUE(SymbolBatch::accepts(onImage));
    onImage.rotate(30);
    EXPECT_FALSE(SymbolBatch::accepts(onImage));
    onImage.resetTransform();
    onImage.setOpacity(0.5);
    EXPECT_FALSE(SymbolBatch::accepts(onImage));
    onImage.end();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    QPainter onPdf(&pdf);
    EXPECT_FALSE(SymbolBatch::accepts(onPdf));
}

// A widget recording whether its painter takes batches.
class PainterProbe : public QWidget {
public:
    bool batches = false;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        batches = SymbolBatch::accepts(painter);
        ++paints;
    }
};

TEST(SymbolBatch, TheViewOnScreenDrawsTheBatchedPicture)
{
    PainterProbe shown;
    shown.resize(40, 30);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    shown.repaint();
    ASSERT_GT(shown.paints, 0);
    EXPECT_TRUE(shown.batches);

    // A dense set of outlined circles: the widget shows what the image holds.
    DataGraphView view;
    view.resize(300, 200);
    Array xs, ys;
    for (int k = 0; k < 4000; ++k) {
        xs.append(k / 3999.0);
        ys.append(std::pow(k / 3999.0, 2.2));
    }
    view.graph().addData(Dictionary{{"Type", "XY"}, {"X", xs}, {"Y", ys}, {"YMin", 0}, {"YMax", 1},
                                    {"Symbols", "Empty Circle"}, {"SymbolSize", 4},
                                    {"Color", "0.000000;0.000000;1.000000;1.000000"}});
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              DataGraphDrawing(view.graph()).image());
}
