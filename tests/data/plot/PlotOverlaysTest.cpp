// Symbols, line styles, legends, markers, overlay series and fit boxes as drawn on a 400 x 300 view
// (plot area at (40, 40), 340 x 240; margins EX = EY = 40, fontsize 9).
#include "data/plot/PlotNames.h"
#include "model/files/Log.h"
#include "support/Pictures.h"
#include "support/data/RecordedPlot.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tp;
using namespace tp::test;

namespace {

// The base set for most tests here, which replace or add keys with setValue(). The string in
// symbols may name a line style or a symbol, so the same data can be drawn either way.
Dictionary lineSet(const QString& symbols)
{
    return Dictionary{{"Type", "XY"}, {"X", Array{0, 0.5, 1}}, {"Y", Array{0.2, 0.8, 0.4}}, {"YMin", 0},
                      {"YMax", 1}, {"Symbols", symbols}};
}

}  // namespace

// The expected dashes are lengths at LineSize 2: 16 and 8 are eight and four line widths, and the
// dotted 2 and 2 are one width each. A solid line has no dash lengths.
TEST(PlotOverlays, LineStylesScaleTheirDashesWithTheLineSize)
{
    struct Case {
        const char* style;
        std::vector<double> dashes;
    };
    const Case cases[] = {
        {"Plain Line", {}},
        {"Dashed Line", {16, 8}},
        {"Dotted Line", {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        RecordedPlot plot;
        plot.graph.settings().LineSize = 2;
        plot.graph.addData(lineSet(c.style));
        plot.draw();
        const std::vector<DrawnItem> lines = plot.device.ofKind(DrawnItem::Kind::Polyline);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].pen.widthF(), 2);
        EXPECT_EQ(lines[0].pen.capStyle(), Qt::FlatCap);
        EXPECT_EQ(lines[0].dashLengths(), c.dashes);
    }
    // Starts before the set is added so that it catches both messages: one names the unknown
    // style, the other the value 0 that the style was read as.
    LogCapture log;
    RecordedPlot unstyled;
    unstyled.graph.addData(lineSet("Pie Chart"));
    unstyled.draw();
    EXPECT_TRUE(log.contains("Invalid Style: Pie Chart"));
    EXPECT_TRUE(log.contains("Invalid Line Style: 0"));
}

// The anchor is the lower left corner at 1.5 margins, (60, 60). Line i of n, counted from 0, has
// its origin at 60 + (n - i) line heights, so the first of three is at 60 + 3 h0 and the last at
// 60 + h0. The text therefore reads downwards although the block is built up from the bottom.
TEST(PlotOverlays, LegendsStackTheirLinesDownwardsFromTheirAnchor)
{
    RecordedPlot plot;
    Dictionary set = lineSet("Plain Line");
    set.setValue("Y", Array{0.9, 0.95, 0.9});  // clear of the legend's corner
    set.setValue("Legends", createDataGraphViewLegend("Subject A\nSubject B\nSubject C", "Bottom Left",
                                                      RGBAColor{1, 0, 0, 1}));
    plot.graph.addData(set);
    plot.draw();
    const DrawnItem* first = plot.device.text("Subject A");
    const DrawnItem* last = plot.device.text("Subject C");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->font.family(), "Lucida Grande");
    // Legends are 1.3 times the font size of 9, that is 11.7 points. Other tests here use the same
    // figure to tell legend lines from smaller text.
    EXPECT_NEAR(first->font.pointSizeF(), 1.3 * 9, 1e-9);
    EXPECT_EQ(first->pen.color(), QColor(Qt::red));
    const double h0 = QFontMetricsF(first->font, &plot.device).lineSpacing();
    EXPECT_NEAR(plot.device.textOrigin(*first).x(), 1.5 * 40, 0.01);
    EXPECT_NEAR(plot.device.textOrigin(*first).y(), 1.5 * 40 + 3 * h0, 0.01);
    EXPECT_NEAR(plot.device.textOrigin(*last).y(), 1.5 * 40 + h0, 0.01);
}

// A legend that would cross the data drawn at its corner stands at the first corner clear of it:
// its own side first. Where every corner is crossed, it keeps its own.
TEST(PlotOverlays, ALegendStandsClearOfTheDataWhereACornerIsClear)
{
    // Draws one plot and gives the origin of the legend's first line in plot coordinates, or (-1,
    // -1) if that line was not drawn whole. The plot is local, so the position is returned and not
    // the recorded item.
    const auto legendOrigin = [](const Array& ys, const char* position) {
        RecordedPlot plot;
        Dictionary set = lineSet("Plain Line");
        set.setValue("Y", ys);
        set.setValue("Legends", createDataGraphViewLegend("Not fitted: the scores\nrise at 2.25", position));
        plot.graph.addData(set);
        plot.draw();
        const DrawnItem* first = plot.device.text("Not fitted: the scores");
        return first ? plot.device.textOrigin(*first) : QPointF(-1, -1);
    };
    // Scores of at most 0.35 leave the top right corner free. This position is the reference for
    // both cases below.
    const QPointF clear = legendOrigin(Array{0.2, 0.3, 0.35}, "Top Right");
    // A track at the top, as a staircase's or scores of 100 %: the legend goes below it, on its side.
    const QPointF moved = legendOrigin(Array{0.2, 1.0, 1.0}, "Top Right");
    EXPECT_NEAR(moved.x(), clear.x(), 1.0) << "on its own side";
    // A drop of more than 100 in a plot area 240 high means that the legend went to another place,
    // not that it was nudged down a little.
    EXPECT_LT(moved.y(), clear.y() - 100) << "below the data, not over it";
    // Data in every corner: it stays where it was asked to stand.
    RecordedPlot zigzag;
    // The line climbs from the bottom left to the top at x = 0.25, falls to the bottom at 0.75 and
    // climbs again to the top right, so it passes through all four corners.
    Dictionary many = lineSet("Plain Line");
    many.setValue("X", Array{0, 0.25, 0.5, 0.75, 1});
    many.setValue("Y", Array{0, 1, 0.5, 0, 1});
    many.setValue("Legends", createDataGraphViewLegend("Not fitted: the scores\nrise at 2.25", "Top Right"));
    zigzag.graph.addData(many);
    zigzag.draw();
    const DrawnItem* kept = zigzag.device.text("Not fitted: the scores");
    ASSERT_NE(kept, nullptr);
    // The same height as in the reference plot: with no free corner the legend is not moved at
    // all.
    EXPECT_NEAR(zigzag.device.textOrigin(*kept).y(), clear.y(), 0.01);
}

// A fit's result line is longer than a small plot is wide: rather than being cut off at both sides,
// it is broken after its commas; a sentence is broken between its words, and only a line with nothing
// to break at is drawn smaller. A short legend is left as it is.
TEST(PlotOverlays, ALegendWiderThanItsPlotIsBrokenAfterItsCommasOrDrawnSmaller)
{
    // The expected lines are in drawing order, from top to bottom. The last field says whether the
    // font must be below the usual 11.7 points.
    struct Case {
        const char* text;
        std::vector<const char*> drawn;
        bool smaller;
    };
    // The first text has a comma too but fits as it is, so it must stay whole. In the second the
    // comma stays at the end of its line and the space after it goes, while the double space
    // inside the first part is kept. The third has neither commas nor spaces to break at.
    const Case cases[] = {
        {"Threshold = 1.75, Slope = 28.18", {"Threshold = 1.75, Slope = 28.18"}, false},
        {"Criterion =  75.0%, Threshold = 1.75\u00b10.18, Slope = 28.18\u00b17.85",
         {"Criterion =  75.0%,", "Threshold = 1.75\u00b10.18,", "Slope = 28.18\u00b17.85"}, false},
        {"Impossible_to_compute_the_threshold_and_the_slope_of_this_fit",
         {"Impossible_to_compute_the_threshold_and_the_slope_of_this_fit"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordedPlot plot(QSizeF(300, 300));
        Dictionary set = lineSet("Plain Line");
        set.setValue("Legends", createDataGraphViewLegend(QString::fromUtf8(c.text), "Bottom Center",
                                                          RGBAColor{0, 0, 0, 1}));
        plot.graph.addData(set);
        plot.draw();
        // Higher than any line can stand, so the first comparison passes. After that each line
        // must have a smaller y than the one before it.
        double above = 1e9;
        for (const char* text : c.drawn) {
            // The lookup is by the text of a whole line, so a legend broken at another place is
            // reported here as a missing line.
            const DrawnItem* line = plot.device.text(QString::fromUtf8(text));
            ASSERT_NE(line, nullptr) << text;
            // The slack of 1e-9 keeps a rounding difference in 1.3 * 9 from counting as a smaller
            // font.
            EXPECT_EQ(line->font.pointSizeF() < 1.3 * 9 - 1e-9, c.smaller);
            // Within the plot, clear of its edges by at least half a margin, each line below the one before.
            const double width = QFontMetricsF(line->font, &plot.device).horizontalAdvance(line->text);
            // Half a margin is 20, so a line may lie between 20 and 280 of the 300.
            EXPECT_GE(line->baseline.x(), 20);
            EXPECT_LE(line->baseline.x() + width, 300 - 20);
            EXPECT_LT(plot.device.textOrigin(*line).y(), above);
            above = plot.device.textOrigin(*line).y();
        }
    }

    // There is no comma in this text, so it can only be broken between words.
    const QString sentence = "Answers below chance (binomial test p < 0.001): the response keys may have been swapped";
    RecordedPlot plot(QSizeF(300, 300));
    Dictionary set = lineSet("Plain Line");
    set.setValue("Legends", createDataGraphViewLegend(sentence, "Top Right"));
    plot.graph.addData(set);
    plot.draw();
    QStringList drawn;
    for (const DrawnItem& item : plot.device.texts()) {
        // Tells the tick labels from the legend by font size. A legend line drawn smaller would be
        // skipped as well, and the comparison of the joined text below would then fail.
        if (item.font.pointSizeF() < 1.3 * 9 - 1e-9)
            continue;  // the tick labels
        drawn << item.text;
        EXPECT_LE(item.baseline.x() + QFontMetricsF(item.font, &plot.device).horizontalAdvance(item.text), 300 - 20);
    }
    EXPECT_GE(drawn.size(), 2);
    // Joining with one space gives the sentence back only if each break took the place of exactly
    // one space, no word was lost or repeated, and the lines were drawn in reading order.
    EXPECT_EQ(drawn.join(u' '), sentence) << "at its own size, each word once";
}

// A refit refused in the window says why in a legend of long lines. On the plot of a laptop's
// analysis window and on smaller ones, with the y axis at the left of the plot or in its middle, its
// lines keep to one side of the axis: none runs over the axis line or any tick label ("100" at the
// top beside a legend at the top right), and none is cut off at the cell's sides.
TEST(PlotOverlays, ALongLegendKeepsClearOfTheAxisAndItsLabels)
{
    // Four lines, separated by line breaks, and each much longer than the narrower plots are wide.
    const QString legend =
        "Not fitted: 43 of the parametric bootstrap's 200 resampled fits ran away, and their mean with them: "
        "alpha 934.422 lies far outside the levels tested (0.5 to 4)\n"
        "The fit to the answers themselves stands, with alpha 27.5212 and threshold 27.0182\n"
        "Performance never above chance (50 %)\n"
        "Answers below chance (binomial test p < 0.001): the response keys may have been swapped or the "
        "instruction misread";
    // The x values decide where the y axis stands. Levels from 0.5 to 4 do not hold zero, so it is
    // at the left edge; tilts from -40 to 40 do, so it stands in the middle and leaves a legend
    // about half the width.
    const struct {
        QSizeF size;
        Array x;
    } plots[] = {
        {{487, 768}, Array{0.5, 1.375, 2.25, 3.125, 4.0}},  // the analysis window at 1366 x 768
        {{401, 720}, Array{0.5, 1.375, 2.25, 3.125, 4.0}},
        {{200, 560}, Array{0.5, 1.375, 2.25, 3.125, 4.0}},  // a narrow window's
        {{487, 768}, Array{-40, -24, -8, 8, 24, 40}},
        {{300, 300}, Array{-40, -24, -8, 8, 24, 40}},
    };
    // Sorts the recorded texts: one made up of digits and points, with or without a minus sign, is
    // a tick label. What is neither that nor one of the two axis titles counts as a legend line,
    // so a change of the titles below must be made in the comparison too.
    const QRegularExpression number("^-?[0-9.]+$");
    for (const auto& plotted : plots) {
        for (const char* position : {"Top Right", "Bottom Right", "Top Left", "Top Center"}) {
            const QString name = QStringLiteral("%1x%2 from %3, %4")
                                     .arg(plotted.size.width())
                                     .arg(plotted.size.height())
                                     .arg(plotted.x.first().toDouble())
                                     .arg(position);
            SCOPED_TRACE(name.toStdString());
            RecordedPlot plot(plotted.size);
            // A score of 0 for each x value keeps the data on the lower edge of the range 0 to
            // 100.
            Array y;
            for (qsizetype i = 0; i < plotted.x.count(); ++i)
                y.append(0.0);
            plot.graph.addData(Dictionary{{"Type", "XY"}, {"X", plotted.x}, {"Y", y}, {"YMin", 0}, {"YMax", 100},
                                          {"XTitle", "Tilt"}, {"YTitle", "Percent Correct"},
                                          {"Legends", createDataGraphViewLegend(legend, position)}});
            plot.draw();
            std::vector<QRectF> labels;
            std::vector<std::pair<QString, QRectF>> lines;
            for (const DrawnItem& item : plot.device.texts()) {
                const QFontMetricsF metrics(item.font, &plot.device);
                // The boxes stay in device coordinates, where y grows downwards, so the top is the
                // baseline less the ascent. They are compared only with each other and with x
                // positions, and need no conversion.
                const QRectF box(item.baseline.x(), item.baseline.y() - metrics.ascent(),
                                 metrics.horizontalAdvance(item.text), metrics.height());
                if (number.match(item.text).hasMatch())
                    labels.push_back(box);
                else if (item.text != "Tilt" && item.text != "Percent Correct")
                    lines.emplace_back(item.text, box);
            }
            // Only a lower limit, because x labels that would run together in a narrow plot are
            // left out and their number depends on the width.
            ASSERT_GE(labels.size(), 11u) << "the y axis' eleven labels and the x axis'";
            // The legend has four lines to begin with, and breaking them can only add more.
            ASSERT_GE(lines.size(), 4u);
            // The y axis: the longest vertical line drawn.
            double axisX = 0, longest = 0;
            // Tick marks of the x axis are vertical lines too, but only a few units long, so
            // keeping the longest one finds the axis at the left edge as well as in the middle.
            for (const DrawnItem& line : plot.device.ofKind(DrawnItem::Kind::Line))
                if (std::abs(line.points[0].x() - line.points[1].x()) < 1e-9
                    && std::abs(line.points[0].y() - line.points[1].y()) > longest) {
                    longest = std::abs(line.points[0].y() - line.points[1].y());
                    axisX = line.points[0].x();
                }
            for (const auto& [text, box] : lines) {
                SCOPED_TRACE(text.toStdString());
                EXPECT_GE(box.left(), 0);
                EXPECT_LE(box.right(), plotted.size.width());
                // The whole box must lie on one side. One that merely touches the axis line fails
                // too.
                EXPECT_TRUE(box.right() < axisX || box.left() > axisX) << "the line runs over the y axis";
                for (const QRectF& label : labels)
                    EXPECT_FALSE(box.intersects(label)) << "over the tick label at " << label.x() << ", " << label.y();
            }
            // The file name holds only the size, and 487 x 768 occurs twice in the list. Limiting
            // the pictures to one position and to positive x values gives each name a single
            // picture.
            if (QString(position) == "Top Right" && plotted.x.first().toDouble() > 0)
                keepPicture(DataGraphDrawing(plot.graph).image(),
                            QStringLiteral("PlotOverlays-LongLegend-%1x%2").arg(plotted.size.width()).arg(plotted.size.height()));
        }
    }
}

// The legend is built by hand because createDataGraphViewLegend() takes a position. The missing
// key is read as position 0, the number in the warning.
TEST(PlotOverlays, ALegendWithoutAPositionIsDrawnAtTheLeftEdgeWithAWarningPerLine)
{
    LogCapture log;
    RecordedPlot plot;
    Dictionary set = lineSet("Plain Line");
    set.setValue("Legends", Dictionary{{"Text", Array{"one", "two"}}});
    plot.graph.addData(set);
    plot.draw();
    // Two lines of text give two warnings. Both lines are still drawn, starting at x = 0.
    EXPECT_EQ(log.lines().count("Warning: unsupported position (0) in showLegends"), 2);
    for (const char* line : {"one", "two"}) {
        ASSERT_NE(plot.device.text(line), nullptr);
        EXPECT_NEAR(plot.device.text(line)->baseline.x(), 0, 1e-9);
    }
}

// The three parameters take different paths through the box. The estimate marked true is shown
// plain, the one marked false gets a star, and df loses its decimals: 30.7 becomes 30, cut off and
// not rounded to 31.
TEST(PlotOverlays, AFitBoxMarksUnstableEstimatesAndShowsDegreesOfFreedomAsAnInteger)
{
    LogCapture log;
    RecordedPlot plot;
    plot.graph.settings().LegendPosition = TopLeft;
    // Values, deviations, stability marks and names belong together by index. The last stability
    // mark is an empty Value, and df must come out without a star.
    const Dictionary fit{{"FitParams", Array{0.0123, 2.5, 30.7}},
                         {"FitStaticParams", Array{0.5, 1.0}},
                         {"FitStDeviations", Array{0.004, 0.25, 0.0}},
                         {"FitStability", Array{true, false, Value()}},
                         {"FitFunction", "Increasing Weibull"},
                         {"ParamsName", Array{"alpha", "beta", "df"}}};
    Dictionary set = lineSet("Filled Square");
    set.setValue("FitTag", 1);
    set.setValue("FitData", fit);
    plot.graph.addData(set);
    plot.draw();
    EXPECT_TRUE(log.contains("FitStability: "));

    // The expected texts come from the formatter itself, called with each estimate and its
    // deviation. The test therefore checks which numbers are passed and where the star goes, not
    // how the digits are chosen.
    const QString alpha = "alpha = " + formattedValueWithSignificantDigits(0.0123, 0.004, 2);
    const QString beta = "beta = " + formattedValueWithSignificantDigits(2.5, 0.25, 2) + "*";
    for (const QString& line : {QString("Best-fit values for"), QString("Increasing Weibull"), alpha, beta,
                                QString("df = 30")})
        EXPECT_TRUE(plot.drewText(line)) << line.toStdString();

    // The title in bold italic Helvetica, the lines right-aligned under it in the default font.
    const DrawnItem* title = plot.device.text("Best-fit values for");
    EXPECT_EQ(title->font.family(), "Helvetica");
    EXPECT_TRUE(title->font.bold());
    EXPECT_TRUE(title->font.italic());
    // The title is 1.625 times the font size of 9, that is 14.625 points.
    EXPECT_NEAR(title->font.pointSizeF(), 1.625 * 9, 1e-9);
    const DrawnItem* df = plot.device.text("df = 30");
    const QFontMetricsF titleMetrics(title->font, &plot.device);
    const QFontMetricsF lineMetrics(df->font, &plot.device);
    // The title has two lines, and the wider one sets the width of the box.
    const double titleWidth = std::max(titleMetrics.horizontalAdvance("Best-fit values for"),
                                       titleMetrics.horizontalAdvance("Increasing Weibull"));
    const double right = title->baseline.x() + titleWidth;
    // The title gives the right edge and the df line has to end there, each measured with the
    // metrics of its own font.
    EXPECT_NEAR(df->baseline.x() + lineMetrics.horizontalAdvance("df = 30"), right, 0.01);
    // Top-left: the box's right edge is the title's width in from 1.5 EX, its top EY below the top.
    EXPECT_NEAR(right, 1.5 * 40 + titleWidth, 0.01);
    // A text's origin is at its lower edge, so one line height is added to reach the top of the
    // box: 300 - 40 = 260.
    EXPECT_NEAR(plot.device.textOrigin(*title).y() + titleMetrics.lineSpacing(), 300 - 40, 0.01);
}

// The fit has its parameters, fixed values and function, and lacks only ParamsName. The set is
// added once and drawn again after each change of position, which covers the settings from 0 to
// 10.
TEST(PlotOverlays, AFitWithoutParameterNamesDrawsNoBox)
{
    RecordedPlot plot;
    Dictionary set = lineSet("Filled Square");
    set.setValue("FitTag", 1);
    set.setValue("FitData", Dictionary{{"FitParams", Array{0.5, 2}}, {"FitStaticParams", Array{0, 1}},
                                       {"FitFunction", "Increasing Weibull"}});
    plot.graph.addData(set);
    for (long position = 0; position <= 10; ++position) {
        plot.graph.settings().LegendPosition = position;
        plot.draw();
        EXPECT_FALSE(plot.drewText("Best-fit values for")) << position;
    }
}

// The marker has two points at the same x, so its line rises straight from the x axis to the
// marked point at (0.5, 0.5). The first y of -1 lies under the range and is moved to the axis,
// unlike the points of a data set, which would be dropped there.
TEST(PlotOverlays, MarkersDrawADottedLineToTheMarkedPointOnlyInsideTheirCell)
{
    const Dictionary marker{{"Type", "SingleXY"}, {"X", Array{0.5, 0.5}}, {"Y", Array{-1, 0.5}},
                            {"Color", "0.000000;0.000000;1.000000;1.000000"},
                            {"Legends", createDataGraphViewLegend("Threshold", "Top Right")}};
    RecordedPlot inside;
    Dictionary set = lineSet("Plain Line");
    set.setValue("Markers", marker);
    inside.graph.addData(set);
    inside.draw();
    std::vector<DrawnItem> dotted;
    // The set's own plain line has no dashes, so the pattern picks out the marker's line.
    for (const DrawnItem& line : inside.device.ofKind(DrawnItem::Kind::Polyline))
        if (line.dashLengths() == std::vector<double>{2, 2})
            dotted.push_back(line);
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_EQ(dotted[0].pen.color(), QColor(Qt::blue));
    // The point below YMin is raised to it, not left out.
    EXPECT_NEAR(inside.device.plotY(dotted[0].points[0].y()), kPlotBottom, 0.01);
    const std::vector<DrawnItem> dots = inside.device.ofKind(DrawnItem::Kind::Ellipse);
    ASSERT_EQ(dots.size(), 1u);
    // The dot is green although the marker's colour is blue: the colour applies to the line and
    // not to the dot.
    EXPECT_EQ(dots[0].brush.color(), QColor(Qt::green));
    EXPECT_NEAR(dots[0].rect.center().x(), kPlotLeft + kPlotWidth / 2, 0.01);
    EXPECT_TRUE(inside.drewText("Threshold"));

    // One point marks (0, 0), outside the second cell of a split view.
    LogCapture log;
    RecordedPlot outside(QSizeF(800, 300));
    outside.graph.resetData(true);
    outside.graph.addData(lineSet("Plain Line"));
    Dictionary second = lineSet("Plain Line");
    // The marker has one point instead of two and belongs to the second set, so it is checked
    // against that set's cell.
    second.setValue("Markers", Dictionary{{"Type", "SingleXY"}, {"X", Array{0.5}}, {"Y", Array{0.5}},
                                          {"Legends", createDataGraphViewLegend("Threshold", "Top Right")}});
    outside.graph.addData(second);
    outside.draw();
    EXPECT_TRUE(log.contains("marker outside rect!"));
    // Outside its cell the marker leaves nothing behind, neither dot nor legend nor dotted line,
    // and the log is the one trace of it.
    EXPECT_TRUE(outside.device.ofKind(DrawnItem::Kind::Ellipse).empty());
    EXPECT_FALSE(outside.drewText("Threshold"));
    for (const DrawnItem& line : outside.device.ofKind(DrawnItem::Kind::Polyline))
        EXPECT_TRUE(line.dashLengths().empty());
}

// The opacity is a point's N divided by the largest N of its series: 5 of 10 gives 0.5 and 10 of
// 10 gives 1. The point with N = 0 is not drawn, so three values leave two squares.
TEST(PlotOverlays, OverlaySeriesAreMoreOpaqueWhereMoreTrialsBackThem)
{
    RecordedPlot plot;
    Dictionary set = lineSet("Plain Line");
    set.setValue("Subplots",
                 Array{Dictionary{{"Type", "XY"}, {"X", Array{0.2, 0.4, 0.6}}, {"Y", Array{0.5, 0.5, 0.5}},
                                  {"N", Array{5, 0, 10}}, {"Color", "1.000000;0.000000;0.000000;1.000000"},
                                  {"Symbols", "Filled Square"}},
                       Dictionary{{"Type", "XY"}, {"X", Array{0.2, 0.4}}, {"Y", Array{0.9, 0.9}},
                                  {"Color", "0.000000;1.000000;0.000000;1.000000"}, {"Symbols", "Filled Circle"}},
                       Dictionary{{"Type", "Bars"}, {"X", Array{0.2}}, {"Y", Array{0.1}}, {"N", Array{1}},
                                  {"Symbols", "Filled Circle"}}});
    plot.graph.addData(set);
    plot.draw();
    const std::vector<DrawnItem> squares = plot.painted(DrawnItem::Kind::Rect);
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_NEAR(squares[0].brush.color().alphaF(), 0.5, 1e-3);
    EXPECT_NEAR(squares[1].brush.color().alphaF(), 1.0, 1e-3);
    // rgb() leaves the opacity out, so this compares the colour alone.
    EXPECT_EQ(squares[1].brush.color().rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(squares[1].rect.width(), 8, 1e-9);
    // With the middle point gone, squares[1] is the third one, at x = 0.6.
    EXPECT_NEAR(squares[1].rect.center().x(), kPlotLeft + 0.6 * kPlotWidth, 0.01);
    // Both other series ask for circles and neither may draw any: the first has no N, and the
    // second has the type "Bars".
    EXPECT_TRUE(plot.device.ofKind(DrawnItem::Kind::Ellipse).empty());
}

// The two positions are measured differently. At the top the title is centred across and also
// within the margin's height; at the bottom its lower edge stands on the margin line, 1.5 margins
// in from the left.
TEST(PlotOverlays, TheTitleStandsInTheTopMarginOrOnTheBottomMargin)
{
    for (const char* position : {"Top Center", "Bottom Left"}) {
        SCOPED_TRACE(position);
        RecordedPlot plot;
        plot.graph.settings().Title = "Contrast sensitivity";
        plot.graph.settings().TitleSize = 14;
        plot.graph.settings().TitlePosition = positionTag(position);
        plot.graph.addData(lineSet("Plain Line"));
        plot.draw();
        const DrawnItem* title = plot.device.text("Contrast sensitivity");
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->font.bold());
        const QFontMetricsF metrics(title->font, &plot.device);
        const QPointF origin = plot.device.textOrigin(*title);
        if (QString(position) == "Top Center") {
            // The centre is at 40 + 180 = 220, half way between the left margin and the right edge
            // of the view. The plot area ends at 380 and has its centre at 210, so the title is
            // not centred on that.
            EXPECT_NEAR(origin.x(), 40 + 360 / 2.0 - metrics.horizontalAdvance("Contrast sensitivity") / 2, 0.01);
            // The top margin's middle is at 300 - 20 = 280, and the text reaches half a line
            // height to either side of it.
            EXPECT_NEAR(origin.y(), 300 - 20 - metrics.lineSpacing() / 2, 0.01);
        } else {
            EXPECT_NEAR(origin.x(), 60, 0.01);
            EXPECT_NEAR(origin.y(), 40, 0.01);
        }
    }
}

// Scores that never vary leave R² undefined: the box says so in words, not as a number.
TEST(PlotOverlays, AFitBoxSaysRSquaredIsUndefinedForScoresThatNeverVary)
{
    // Turns the fit box on at the top right. The undefined value is supplied as a NaN in
    // FitParams, so what is tested is how the box words it and not how it is computed.
    RecordedPlot plot;
    plot.graph.settings().LegendPosition = TopRight;
    Dictionary set{{"Type", "XY"}, {"X", Array{0, 4, 8}}, {"Y", Array{50, 50, 50}}, {"YMin", 0}, {"YMax", 100},
                   {"Symbols", "Filled Square"}, {"FitTag", 5}};
    // The third value is the NaN and the third name is "R²". They are paired by index, so the
    // order of both lists has to stay the same.
    set.setValue("FitData", Dictionary{{"FitParams", Array{4.0, 2.0, std::nan(""), 1.0}},
                                       {"FitStaticParams", Array{0.5, 1.0}},
                                       {"FitFunction", "Increasing Logistic"},
                                       {"ParamsName", Array{"Offset", "Std", "R²", "df"}}});
    plot.graph.addData(set);
    plot.draw();
    EXPECT_TRUE(plot.drewText("R² undefined: the scores do not vary"));
    // The sentence must replace the usual line and not stand beside it, so no text may begin with
    // the name and an equals sign.
    for (const QString& text : plot.textsDrawn())
        EXPECT_FALSE(text.startsWith("R² =")) << text.toStdString();

    // Draws the same graph a second time with an ordinary painter, because the plot above only
    // records its items. A new QImage has undefined contents until it is filled.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    DataGraphDrawing(plot.graph).drawRect(painter);
    // The painter has to let go of the image before the picture is kept.
    painter.end();
    keepPicture(picture, "PlotOverlays-RSquaredUndefined");
}
