// The axes as drawn: a 400 x 300 view with the default sizes has its plot area at (40, 40),
// 340 x 240, so a value at fraction t of a linear range lies at 40 + 340 t across and 40 + 240 t up.
#include "support/data/RecordedPlot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;
using namespace tp::test;

namespace {

Dictionary xySet(Array xs, Array ys, double yMin, double yMax)
{
    return Dictionary{{"Type", "XY"}, {"X", xs}, {"Y", ys}, {"YMin", yMin}, {"YMax", yMax},
                      {"Symbols", "Filled Square"}};
}

// The vertical text centre of a one-line label, in plot coordinates.
double labelMiddle(const RecordedPlot& plot, const QString& text)
{
    const DrawnItem* item = plot.device.text(text);
    if (!item)
        return NAN;
    const QFontMetricsF metrics(item->font, &plot.device);
    return plot.device.textOrigin(*item).y() + metrics.lineSpacing() / 2;
}

}  // namespace

TEST(PlotAxes, TheAxesCrossAtZeroWhereTheRangeHoldsIt)
{
    struct Case {
        double xMin, xMax, yMin, yMax;
        double axisX, axisY;  // where the y axis and the x axis stand
    };
    const Case cases[] = {
        {-1, 1, 0, 1, kPlotLeft + kPlotWidth / 2, kPlotBottom},
        {2, 5, 0, 1, kPlotLeft, kPlotBottom},
        {0, 1, -10, 10, kPlotLeft, kPlotBottom + kPlotHeight / 2},
        {0, 4, 3, 9, kPlotLeft, kPlotBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xMin << ".." << c.xMax << " x " << c.yMin << ".." << c.yMax);
        RecordedPlot plot;
        plot.graph.addData(xySet(Array{c.xMin, c.xMax}, Array{c.yMin, c.yMax}, c.yMin, c.yMax));
        plot.draw();
        EXPECT_EQ(plot.linesBetween({c.axisX, kPlotBottom}, {c.axisX, kPlotBottom + kPlotHeight}), 1);
        EXPECT_EQ(plot.linesBetween({kPlotLeft, c.axisY}, {kPlotLeft + kPlotWidth, c.axisY}), 1);
    }
}

TEST(PlotAxes, TicksOnTheCompressiveScaleStandWhereTheirValuesMapAndKeepLinearLabels)
{
    RecordedPlot plot;
    ASSERT_TRUE(plot.graph.setAxesAndLabelsWithXTitle("Contrast", "Sensitivity", 0, 1, 0, 10, 11, 11, 0, 1));
    plot.graph.addData(xySet(Array{0.5}, Array{1}, 0, 10));
    plot.draw();
    const double tenth = kPlotBottom + kPlotHeight * std::log10(1.9);
    EXPECT_EQ(plot.linesBetween({kPlotLeft, tenth}, {kPlotLeft - 4, tenth}), 1);
    EXPECT_NEAR(labelMiddle(plot, "1"), tenth, 0.01);
    EXPECT_NEAR(labelMiddle(plot, "5"), kPlotBottom + kPlotHeight * std::log10(5.5), 0.01);
    // The last tick has its label but no mark: the arrow head stands there.
    EXPECT_NEAR(labelMiddle(plot, "10"), kPlotBottom + kPlotHeight, 0.01);
    EXPECT_EQ(plot.linesBetween({kPlotLeft, kPlotBottom + kPlotHeight}, {kPlotLeft - 4, kPlotBottom + kPlotHeight}), 0);
    // The x axis is linear: its labels have one decimal and stand evenly.
    const DrawnItem* half = plot.device.text("0.5");
    ASSERT_NE(half, nullptr);
    const QFontMetricsF metrics(half->font, &plot.device);
    EXPECT_NEAR(half->baseline.x() + metrics.horizontalAdvance("0.5") / 2, kPlotLeft + kPlotWidth / 2, 0.01);
}

// In a plot too narrow for every x label, a label that would run into the one before it is left out;
// every tick keeps its mark. A wide plot shows them all.
TEST(PlotAxes, XLabelsThatWouldRunTogetherInANarrowPlotAreThinnedOut)
{
    for (const double width : {160.0, 800.0}) {
        SCOPED_TRACE(width);
        RecordedPlot plot(QSizeF(width, 300));
        ASSERT_TRUE(plot.graph.setAxesAndLabelsWithXTitle("Contrast", "Percent", 0.5, 3.5, 0, 100, 11, 2, 0, 0));
        plot.graph.addData(xySet(Array{1.0}, Array{50}, 0, 100));
        plot.draw();
        std::vector<const DrawnItem*> labels;
        for (const char* text : {"0.5", "0.8", "1.1", "1.4", "1.7", "2.0", "2.3", "2.6", "2.9", "3.2", "3.5"})
            if (const DrawnItem* label = plot.device.text(text))
                labels.push_back(label);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front()->text, "0.5");
        if (width > 400)
            EXPECT_EQ(labels.size(), 11u);
        else
            EXPECT_LT(labels.size(), 11u);
        for (std::size_t i = 1; i < labels.size(); ++i) {
            const QFontMetricsF metrics(labels[i - 1]->font, &plot.device);
            EXPECT_LT(labels[i - 1]->baseline.x() + metrics.horizontalAdvance(labels[i - 1]->text),
                      labels[i]->baseline.x())
                << labels[i - 1]->text.toStdString() << " runs into " << labels[i]->text.toStdString();
        }
        // Ten marks below the x axis: the eleventh tick is the arrow head.
        int marks = 0;
        for (const DrawnItem& line : plot.painted(DrawnItem::Kind::Line))
            marks += line.points[0].x() == line.points[1].x() && line.points[0].x() > 0 &&
                     std::abs(plot.device.plotY(line.points[0].y()) - plot.device.plotY(line.points[1].y())) < 5;
        EXPECT_EQ(marks, 10);
    }
}

TEST(PlotAxes, OnePlotDrawsTheFirstSetsAxesOnlyAndSplitModeEachCellsOwn)
{
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "one plot");
        RecordedPlot plot(QSizeF(800, 300));
        plot.graph.resetData(split);
        Dictionary first = xySet(Array{0, 1}, Array{0, 1}, 0, 1);
        first.setValue("XTitle", "Contrast");
        Dictionary second = xySet(Array{0, 50}, Array{0, 1}, 0, 1);
        second.setValue("XTitle", "Duration");
        plot.graph.addData(first);
        plot.graph.addData(second);
        plot.draw();
        EXPECT_TRUE(plot.drewText("Contrast"));
        EXPECT_EQ(plot.drewText("Duration"), split);
        EXPECT_EQ(plot.drewText("50"), split);
        int arrowHeads = 0;
        for (const DrawnItem& polygon : plot.painted(DrawnItem::Kind::Polygon))
            arrowHeads += polygon.points.size() == 4 ? 1 : 0;
        EXPECT_EQ(arrowHeads, split ? 4 : 2);
    }
}

TEST(PlotAxes, TickCountsOfOneAndZero)
{
    RecordedPlot one;
    Dictionary set = xySet(Array{2, 6}, Array{0, 1}, 0, 1);
    set.setValue("NbTicks", 1);
    one.graph.addData(set);
    one.draw();
    // The one tick stands at the axis start, marked, with the low label.
    EXPECT_EQ(one.textsDrawn(), (std::vector<QString>{"0", "2"}));
    EXPECT_EQ(one.linesBetween({kPlotLeft, kPlotBottom}, {kPlotLeft - 4, kPlotBottom}), 1);
    EXPECT_EQ(one.linesBetween({kPlotLeft, kPlotBottom}, {kPlotLeft, kPlotBottom - 4}), 1);

    RecordedPlot none;
    set.setValue("NbTicks", 0);
    set.setValue("XTitle", "Level");
    none.graph.addData(set);
    none.draw();
    EXPECT_EQ(none.textsDrawn(), (std::vector<QString>{"Level"}));
    EXPECT_EQ(none.painted(DrawnItem::Kind::Line).size(), 2u);  // the two axis lines
}

TEST(PlotAxes, TitlesAreCentredAlongTheirAxesAndTheYTitleReadsUpwards)
{
    RecordedPlot plot;
    ASSERT_TRUE(plot.graph.setAxesAndLabelsWithXTitle("Time (s)", "Amplitude", 0, 1, 0, 1, 11, 11, 0, 0));
    plot.graph.addData(xySet(Array{0, 1}, Array{0, 1}, 0, 1));
    plot.draw();
    const DrawnItem* x = plot.device.text("Time (s)");
    const DrawnItem* y = plot.device.text("Amplitude");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    const QFontMetricsF xMetrics(x->font, &plot.device);
    EXPECT_EQ(x->font.family(), "Lucida Grande");
    EXPECT_NEAR(x->font.pointSizeF(), 11, 1e-9);
    EXPECT_NEAR(x->baseline.x() + xMetrics.horizontalAdvance("Time (s)") / 2, kPlotLeft + kPlotWidth / 2, 0.01);
    EXPECT_NEAR(plot.device.textOrigin(*x).y(), xMetrics.lineSpacing() / 4, 0.01);
    // Turned a quarter up: the text runs from bottom to top.
    EXPECT_NEAR(y->transform.map(QPointF(1, 0)).y() - y->transform.map(QPointF(0, 0)).y(), -1, 1e-9);
}
