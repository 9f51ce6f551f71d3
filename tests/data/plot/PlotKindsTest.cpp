// The plot kinds as drawn on a 400 x 300 view: plot area at (40, 40), 340 x 240.
#include "data/plot/PlotNames.h"
#include "model/files/Log.h"
#include "support/data/RecordedPlot.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tp;
using namespace tp::test;

namespace {

// The longest polyline drawn, in plot coordinates.
std::vector<QPointF> longestPolyline(const RecordedPlot& plot)
{
    // Starts empty and gives way only to an item with strictly more points, so the first of
    // equally long polylines is kept and a plot without one gives an empty vector. The tests
    // assert the size before they use an element.
    std::vector<QPointF> longest;
    for (const DrawnItem& item : plot.device.ofKind(DrawnItem::Kind::Polyline))
        if (item.points.size() > longest.size())
            longest = item.points;
    // Only y needs turning over: the device counts it downwards, the expected values count it
    // upwards from the bottom. The x values are compared as recorded.
    for (QPointF& p : longest)
        p.setY(plot.device.plotY(p.y()));
    return longest;
}

// Takes points whose y already counts upwards, as longestPolyline() returns them. With no points
// the result stays at -1e300, far from any expected height.
double highest(const std::vector<QPointF>& points)
{
    double top = -1e300;
    for (const QPointF& p : points)
        top = std::max(top, p.y());
    return top;
}

// Goes into a set under FitData. The named-function case below repeats the same numbers directly
// in its set, where the fixed ones are under StaticParams instead of FitStaticParams.
Dictionary weibullFit()
{
    return Dictionary{{"FitParams", Array{0.3, 3.0}},
                      {"FitStaticParams", Array{0.0, 1.0}},
                      {"FitFunction", "Increasing Weibull"}};
}

}  // namespace

// Each set gets a plot of its own, and its curve must reach both sides of the plot area, even for
// the Function set, which gives no X values and no ranges. The third case can be traced by hand:
// a*x with a = 0.5 reaches 0.5 at x = 1, half of the range 0 to 1, so its top lies at 40 + 240 / 2
// = 160.
TEST(PlotKinds, FittedCurvesSpanTheXRangeAndPsychometricOnesFillTheYRangeToItsTop)
{
    struct Case {
        const char* what;
        Dictionary set;
        // The highest y of the curve in plot coordinates, counted upwards.
        double top;
    };
    const Case cases[] = {
        {"a fit to proportions",
         Dictionary{{"Type", "XY"}, {"X", Array{0, 0.5, 1}}, {"Y", Array{0.1, 0.6, 1}}, {"YMin", 0}, {"YMax", 1},
                    {"FitTag", 1}, {"FitData", weibullFit()}},
         kPlotBottom + kPlotHeight},
        {"a named function with its fixed values",
         Dictionary{{"Type", "Function"}, {"Function", "Increasing Weibull"}, {"FitParams", Array{0.3, 3.0}},
                    {"StaticParams", Array{0.0, 1.0}}},
         kPlotBottom + kPlotHeight},
        {"a custom fit program, unscaled",
         Dictionary{{"Type", "XY"}, {"X", Array{0, 1}}, {"Y", Array{0, 0.5}}, {"YMin", 0}, {"YMax", 1},
                    {"FitTag", 12}, {"FitData", Dictionary{{"FitParams", Array{0.5}}, {"FitFunction", "x=$0;a=$1;a*x"}}}},
         kPlotBottom + kPlotHeight / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedPlot plot;
        plot.graph.addData(c.set);
        plot.draw();
        const std::vector<QPointF> curve = longestPolyline(plot);
        // The sets hold at most three data points, so more than 100 points can only be a sampled
        // curve, not a line joining the data. The assertion also keeps front() and back() off an
        // empty vector.
        ASSERT_GT(curve.size(), 100u);
        EXPECT_NEAR(highest(curve), c.top, 0.01);
        EXPECT_NEAR(curve.front().x(), kPlotLeft, 0.01);
        EXPECT_NEAR(curve.back().x(), kPlotLeft + kPlotWidth, 0.01);
    }
}

// The set has its two FitParams but no StaticParams. The legend must still appear, which shows
// that the set itself was drawn and only its curve was left out.
TEST(PlotKinds, AFunctionWithoutTheFixedValuesItsModelNeedsDrawsNoCurve)
{
    RecordedPlot plot;
    plot.graph.addData(Dictionary{{"Type", "Function"}, {"Function", "Increasing Weibull"},
                                  {"FitParams", Array{0.3, 3.0}}, {"Legends", createDataGraphViewLegend("P", "Top Left")}});
    plot.draw();
    EXPECT_TRUE(plot.device.ofKind(DrawnItem::Kind::Polyline).empty());
    EXPECT_TRUE(plot.drewText("P"));
}

// Three trials give an x range of 0 to 4 with a label at each whole number; eleven ticks would
// stand 0.4 apart. The y range 5 to 5 becomes 4 to 6, whose ticks are 0.2 apart and labelled with
// one decimal.
TEST(PlotKinds, TrialHistoriesSpaceTheirTicksAtLeastOneTrialApartAndWidenAFlatRange)
{
    RecordedPlot plot;
    plot.graph.addData(Dictionary{{"Type", "TrialHistory"}, {"Y", Array{5, 5, 5}}, {"YMin", 5}, {"YMax", 5}});
    plot.draw();
    const std::vector<QString> texts = plot.textsDrawn();
    for (const char* label : {"0", "1", "2", "3", "4", "4.0", "4.2", "6.0"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
    // A label "5" would mean that the x axis runs past 4. The middle of the y axis cannot be
    // mistaken for it, since y labels carry a decimal.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "5"), texts.end());
    // Trial i is at x = i + 1 of the range 0 to 4, all at the middle of 4 to 6.
    const std::vector<QPointF> track = longestPolyline(plot);
    // Three points, one for each trial. The first is at x = 1 of 0 to 4, a quarter of the width,
    // and the value 5 is half way from 4 to 6.
    ASSERT_EQ(track.size(), 3u);
    EXPECT_NEAR(track[0].x(), kPlotLeft + kPlotWidth / 4, 0.01);
    EXPECT_NEAR(track[0].y(), kPlotBottom + kPlotHeight / 2, 0.01);
}

// The custom axes ask for y from 0 to 100, but the bars are proportions and must be measured
// against 0 to 1. The custom x range of 0 to 2 does apply: the bar and curve positions below
// depend on it.
TEST(PlotKinds, HistogramsKeepYFromZeroToOneUnderCustomAxesAndSkipEmptyBins)
{
    RecordedPlot plot;
    ASSERT_TRUE(plot.graph.setAxesAndLabelsWithXTitle("RT (s)", "Proportion", 0, 2, 0, 100, 11, 11, 0, 0));
    // The colour identifies the bars further down: axis arrow heads are polygons too, and blue
    // tells the two apart.
    plot.graph.settings().SymbolColor = RGBAColor{0, 0, 1, 1};
    const Dictionary fit{{"FitParams", Array{0.2, 4.0, 1.8}},
                         {"FitStDeviations", Array{0.1, 0.1, 0.1}},
                         {"FitFunction", "Weibull Distribution"},
                         {"ParamsName", Array{"shift", "rate", "shape"}}};
    plot.graph.addData(Dictionary{{"Type", "RT"},
                                  {"HistoXY", Dictionary{{"X", Array{0, 0.5, 1, 1.5}},
                                                         {"Y", Array{0.2, 0, 0.5, 1}},
                                                         {"XStep", 0.5}}},
                                  {"FitTag", 9},
                                  {"FitData", fit}});
    plot.draw();
    // The fitted distribution across the whole x range, its box with the values only.
    const std::vector<QPointF> curve = longestPolyline(plot);
    // Four bins could not give a polyline of this length, so it is the fitted curve.
    ASSERT_GT(curve.size(), 100u);
    EXPECT_NEAR(curve.front().x(), kPlotLeft, 0.01);
    EXPECT_NEAR(curve.back().x(), kPlotLeft + kPlotWidth, 0.01);
    EXPECT_TRUE(plot.drewText("shift = " + formattedValueWithSignificantDigits(0.2, 0, 2)));
    EXPECT_TRUE(plot.drewText("rate = " + formattedValueWithSignificantDigits(4.0, 0, 2)));
    // Eleven ticks from 0 to 1 include 0.1. From 0 to 100 they would be ten apart and end with the
    // "100" that the next line rules out.
    EXPECT_TRUE(plot.drewText("0.1"));
    EXPECT_FALSE(plot.drewText("100"));
    std::vector<DrawnItem> bars;
    for (const DrawnItem& polygon : plot.painted(DrawnItem::Kind::Polygon))
        if (polygon.brush.color() == QColor(Qt::blue))
            bars.push_back(polygon);
    // Four bins, of which the second has height 0 and gets no polygon. That shifts the indexes:
    // bars[1] is the third bin, not the second.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_TRUE(bars[0].stroked());
    // The third bin: from x 1 to 1.5 of 0 to 2, up to half the height.
    const QRectF third = QPolygonF(QList<QPointF>(bars[1].points.begin(), bars[1].points.end())).boundingRect();
    EXPECT_NEAR(third.left(), kPlotLeft + kPlotWidth / 2, 0.01);
    EXPECT_NEAR(third.width(), kPlotWidth / 4, 0.01);
    EXPECT_NEAR(plot.device.plotY(third.top()), kPlotBottom + kPlotHeight / 2, 0.01);
}

// The two limits are treated differently: a value under YMin is dropped, one over YMax is not. For
// lines, only the points before the first one in range are dropped; a later low point stays, so
// the line may run below the plot area.
TEST(PlotKinds, PointsBelowTheMinimaAreLeftOutAndLinesStartAtTheFirstPointInRange)
{
    RecordedPlot symbols;
    symbols.graph.addData(Dictionary{{"Type", "XY"}, {"X", Array{0, 1, 2, 3}}, {"Y", Array{-1, 2, 6, 1}},
                                     {"YMin", 0}, {"YMax", 4}, {"Symbols", "Filled Circle"}, {"SymbolSize", 6}});
    symbols.draw();
    const std::vector<DrawnItem> dots = symbols.device.ofKind(DrawnItem::Kind::Ellipse);
    // Of the values -1, 2, 6 and 1 the first is dropped, so dots[1] is the 6. In the range 0 to 4
    // it lies at 6 / 4 = 1.5 times the height.
    ASSERT_EQ(dots.size(), 3u);
    // A point above the maximum is drawn, above the plot area.
    EXPECT_NEAR(symbols.device.plotY(dots[1].rect.center().y()), kPlotBottom + kPlotHeight * 1.5, 0.01);
    EXPECT_NEAR(dots[1].rect.width(), 6, 1e-9);

    RecordedPlot line;
    line.graph.addData(Dictionary{{"Type", "XY"}, {"X", Array{0, 1, 2, 3, 4}}, {"Y", Array{-1, -2, 1, 2, -1}},
                                  {"YMin", 0}, {"YMax", 4}, {"Symbols", "Plain Line"}});
    line.draw();
    const std::vector<QPointF> polyline = longestPolyline(line);
    // The points at x = 0 and 1 are dropped, leaving x = 2, 3 and 4. The line starts at 2 of 4,
    // half the width, and its last value of -1 lies a quarter of the height below the axis.
    ASSERT_EQ(polyline.size(), 3u);
    EXPECT_NEAR(polyline[0].x(), kPlotLeft + kPlotWidth / 2, 0.01);
    EXPECT_NEAR(polyline[2].y(), kPlotBottom - kPlotHeight / 4, 0.01);
}

TEST(PlotKinds, AnErrorBarBelowOnlyHasALowerCapAndABarUpToThePoint)
{
    RecordedPlot plot;
    plot.graph.addData(Dictionary{{"Type", "XY"}, {"X", Array{0, 1}}, {"Y", Array{0.5, 0.5}}, {"-Y", Array{0.25, 0.25}},
                                  {"YMin", 0}, {"YMax", 1}, {"Symbols", "Empty Square"}, {"SymbolSize", 6}});
    plot.draw();
    // In the range 0 to 1 the bar's lower end is at 0.25 and the point at 0.5. The cap reaches 3
    // to each side, half the SymbolSize of 6.
    const double low = kPlotBottom + kPlotHeight / 4, point = kPlotBottom + kPlotHeight / 2;
    for (const double x : {kPlotLeft, kPlotLeft + kPlotWidth}) {
        EXPECT_EQ(plot.linesBetween({x - 3, low}, {x + 3, low}), 1);
        EXPECT_EQ(plot.linesBetween({x - 3, point}, {x + 3, point}), 0);
        EXPECT_EQ(plot.linesBetween({x, low}, {x, point}), 1);
    }
}

// With one point both ranges have no extent, and mapping a value into them would divide by zero.
// Widening puts the point in the middle of the plot area.
TEST(PlotKinds, RangesWithEqualEndsAreWidenedAndOnesThatAreNotFiniteDrawNoData)
{
    RecordedPlot single;
    single.graph.addData(Dictionary{{"Type", "XY"}, {"X", Array{3}}, {"Y", Array{2}}, {"YMin", 2}, {"YMax", 2},
                                    {"Symbols", "Filled Square"}, {"SymbolSize", 4}});
    single.draw();
    const std::vector<DrawnItem> squares = single.painted(DrawnItem::Kind::Rect);
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_NEAR(squares[0].rect.center().x(), kPlotLeft + kPlotWidth / 2, 0.01);
    EXPECT_NEAR(single.device.plotY(squares[0].rect.center().y()), kPlotBottom + kPlotHeight / 2, 0.01);
    // The single x value 3 gives an axis from 2 to 4, so these are its end labels.
    EXPECT_TRUE(single.drewText("2.0"));
    EXPECT_TRUE(single.drewText("4.0"));

    RecordedPlot endless;
    endless.graph.addData(Dictionary{{"Type", "XY"}, {"X", Array{0, qInf()}}, {"Y", Array{1, 2}}, {"YMin", 0},
                                     {"YMax", 4}, {"Symbols", "Filled Square"}});
    endless.draw();
    // An infinite x value leaves no usable x range, so even the finite point at x = 0 is not
    // drawn. The axes still are.
    EXPECT_TRUE(endless.painted(DrawnItem::Kind::Rect).empty());
    EXPECT_EQ(endless.linesBetween({kPlotLeft, kPlotBottom}, {kPlotLeft, kPlotBottom + kPlotHeight}), 1);
}

// The view is 300 high and the margins take 60, which leaves a y range of 0 to 240. Eleven ticks
// make ten steps of 24, hence the labels "24" and "240".
TEST(PlotKinds, AnXYSetWithoutItsYRangeRunsFromZeroToTheViewsHeightLessItsMargins)
{
    RecordedPlot plot;
    plot.graph.addData(Dictionary{{"Type", "XY"}, {"X", Array{0, 10}}, {"Y", Array{3, 4}}});
    plot.draw();
    EXPECT_TRUE(plot.drewText("240"));
    EXPECT_TRUE(plot.drewText("24"));
}

// One set has an unknown type and the other has none. Asking for "XY" then finds no match and
// leaves the current type empty, while both sets stay counted.
TEST(PlotKinds, SetsOfAnyOtherTypeStayInTheListAndDrawNothing)
{
    RecordedPlot plot;
    plot.graph.addData(Dictionary{{"Type", "Pie"}, {"X", Array{0, 1}}, {"Y", Array{0, 1}}});
    plot.graph.addData(Dictionary{{"X", Array{0, 1}}});
    plot.graph.setCurrentPlotTo("XY");
    plot.draw();
    EXPECT_EQ(plot.graph.currentPlotType(), QString());
    EXPECT_EQ(plot.graph.dataSets().count(), 2);
    // Not even axes are drawn for such sets.
    EXPECT_EQ(plot.device.items().size(), 1u);  // the white background
}
