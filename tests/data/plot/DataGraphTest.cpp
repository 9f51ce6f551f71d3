/*
 * Checks what a DataGraph works out before anything is drawn: the grid of cells, the margins and
 * font sizes, the axis settings and the numbers it gives to its data sets. A reset chooses between
 * split mode and one plot, sets are then added, and the sizes follow from the cells once their
 * number is known. The axes setter and the style dictionary write into the same settings, each
 * with its own rule for values it refuses or finds absent. The last tests cover the names and
 * legends such a style is made of.
 */
#include "data/plot/DataGraph.h"
#include "data/plot/PlotNames.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Each call builds a new dictionary, so a cell number written into one set does not appear in
// another.
Dictionary xySet() { return Dictionary{{"Type", "XY"}, {"X", Array{0, 1}}, {"Y", Array{0, 1}}}; }

}  // namespace

// In the split cases the margin is an eighth of the cell's shorter side, the font a quarter of the
// margin and the arrow an eighth of it. Five sets make 2 rows of 3 cells, each 200 x 200, which
// gives 25, 6.25 and 3.125. The rows with 40, 9 and 5 show the default sizes.
TEST(DataGraph, GridMarginsAndFontsFollowTheViewAndItsCells)
{
    enum class Axes { None, Setter };
    struct Case {
        const char* what;
        QSizeF view;
        bool split;
        int sets;
        Axes axes;
        std::uint32_t rows, columns;
        double margin, fontsize, arrowsize;
    };
    const Case cases[] = {
        {"five sets in split mode", {600, 400}, true, 5, Axes::None, 2, 3, 25, 6.25, 3.125},
        {"a 600 x 400 cell in split mode", {600, 400}, true, 1, Axes::None, 1, 1, 50, 12.5, 6.25},
        {"three sets in one plot keep the default sizes", {600, 400}, false, 3, Axes::None, 1, 1, 40, 9, 5},
        {"a 100 x 100 view through the axes setter", {100, 100}, false, 0, Axes::Setter, 1, 1, 25, 6.25, 3.125},
        {"a 400 x 300 view through the axes setter", {400, 300}, false, 0, Axes::Setter, 1, 1, 40, 9, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataGraph graph(QRectF(QPointF(0, 0), c.view));
        graph.resetData(c.split);
        // These cases add no sets and never call updateSizes: the setter has to fit the sizes to
        // the view by itself.
        if (c.axes == Axes::Setter) {
            ASSERT_TRUE(graph.setAxesAndLabelsWithXTitle("x", "y", 0, 1, 0, 1, 11, 11, 0, 0));
        }
        for (int i = 0; i < c.sets; ++i)
            graph.addData(xySet());
        // Called after the last set is added, because the number of sets decides the grid and so
        // the size of a cell.
        if (c.axes == Axes::None)
            graph.updateSizes();
        EXPECT_EQ(graph.rows(), c.rows);
        EXPECT_EQ(graph.columns(), c.columns);
        EXPECT_DOUBLE_EQ(graph.settings().edgeoffsetX, c.margin);
        EXPECT_DOUBLE_EQ(graph.settings().edgeoffsetY, c.margin);
        EXPECT_DOUBLE_EQ(graph.settings().fontsize, c.fontsize);
        EXPECT_DOUBLE_EQ(graph.settings().arrowsize, c.arrowsize);
    }
}

TEST(DataGraph, SplitModeNumbersTheCallersSetsIntoCellsFromTheBottomLeft)
{
    DataGraph graph(QRectF(0, 0, 600, 400));
    graph.resetData(true);
    std::vector<Dictionary> sets;
    for (int i = 0; i < 5; ++i) {
        sets.push_back(xySet());
        // The number goes into the caller's own dictionary, not only into the graph's list. The
        // loop below reads it from there and checks that both are the same object.
        graph.addData(sets.back());
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sets[i].intValue("Subplot"), i + 1);
        EXPECT_TRUE(graph.dataSets().at(i).toDictionary().isIdenticalTo(sets[i]));
    }
    // 2 rows x 3 columns of 200 x 200: set 4 opens the upper row.
    EXPECT_EQ(graph.boundsForSubview(1), QRectF(0, 0, 200, 200));
    EXPECT_EQ(graph.boundsForSubview(3), QRectF(400, 0, 200, 200));
    // For index n the column is (n - 1) % 3 and the row (n - 1) / 3, counted upward. Index 3 gives
    // column 2, so x is 400; index 4 gives column 0 of row 1, so y is 200.
    EXPECT_EQ(graph.boundsForSubview(4), QRectF(0, 200, 200, 200));
    EXPECT_EQ(graph.boundsForSubview(std::nullopt), QRectF(0, 0, 200, 200));

    LogCapture log;
    // Cells count from 1, so 0 is an error: it is logged, and the first cell is answered just as
    // when no index is given.
    EXPECT_EQ(graph.boundsForSubview(0), QRectF(0, 0, 200, 200));
    EXPECT_TRUE(log.contains("Error: plotindex == 0!"));
}

TEST(DataGraph, OnePlotGivesEverySetSubplotZeroAndTheWholeBounds)
{
    DataGraph graph(QRectF(0, 0, 300, 200));
    graph.resetData(false);
    Dictionary set = xySet();
    // A number left from an earlier use must not survive: in one plot addData overwrites it with
    // 0.
    set.setValue("Subplot", 7);
    graph.addData(set);
    graph.addData(xySet());
    EXPECT_EQ(set.intValue("Subplot"), 0);
    EXPECT_EQ(graph.dataSets().at(1).toDictionary().intValue("Subplot"), 0);
    EXPECT_EQ(graph.nbviews(), 0u);
    // Without a grid the index is ignored and the whole view is answered.
    EXPECT_EQ(graph.boundsForSubview(2), QRectF(0, 0, 300, 200));

    // A reset empties the list and the grid but keeps split mode and the style.
    graph.settings().SymbolSize = 6;
    graph.resetData();
    EXPECT_TRUE(graph.dataSets().isEmpty());
    EXPECT_FALSE(graph.isSplitView());
    EXPECT_DOUBLE_EQ(graph.settings().SymbolSize, 6);
}

TEST(DataGraph, TheAxesSetterRefusesAnEmptyRangeAndKeepsTickCountsOfZero)
{
    DataGraph graph(QRectF(0, 0, 400, 300));
    // After the titles come the x range, the y range, the two tick counts and the two scales, x
    // before y. The checks below rely on the 9 and 6 ticks and the y scale of 1 set here.
    ASSERT_TRUE(graph.setAxesAndLabelsWithXTitle("Wavelength (nm)", "Relative Energy", 380, 780, 0, 1, 9, 6, 0, 1));
    EXPECT_TRUE(graph.settings().CustomAxes);
    // A range needs its minimum below its maximum, so both 5 to 5 and 2 to 1 are refused. A
    // refused call changes nothing, not even the titles, which the checks after it confirm.
    EXPECT_FALSE(graph.setAxesAndLabelsWithXTitle("t", "v", 5, 5, 0, 1, 3, 3, 0, 0));
    EXPECT_FALSE(graph.setAxesAndLabelsWithXTitle("t", "v", 0, 1, 2, 1, 3, 3, 0, 0));
    EXPECT_EQ(graph.settings().XTitle, "Wavelength (nm)");
    EXPECT_DOUBLE_EQ(graph.settings().xMin, 380);
    EXPECT_DOUBLE_EQ(graph.settings().xTicks, 9);
    EXPECT_EQ(graph.settings().yScale, 1);

    // Tick counts of 0 mean that the present ones are kept, so 9 and 6 survive although the ranges
    // and titles are replaced.
    ASSERT_TRUE(graph.setAxesAndLabelsWithXTitle("Time (s)", "Value", 0, 2, -1, 1, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(graph.settings().xTicks, 9);
    EXPECT_DOUBLE_EQ(graph.settings().yTicks, 6);

    graph.resetData();
    EXPECT_FALSE(graph.settings().CustomAxes);
}

TEST(DataGraph, AGraphStyleSetsEveryFieldAndDerivesTheMargins)
{
    DataGraph graph(QRectF(0, 0, 400, 300));
    // Gives the graph known ranges and tick counts first, so that it shows which of them the style
    // replaces and which it leaves.
    graph.setAxesAndLabelsWithXTitle("x", "y", 0, 1, 0, 1, 11, 11, 0, 0);
    const Dictionary style{{"Title", "Contrast"},          {"TitlePosition", "Top Center"},
                           {"TitleSize", "14"},            {"LegendPosition", "Bottom Right"},
                           {"XTitle", "Contrast (%)"},     {"YTitle", "Correct (%)"},
                           {"XMin", "0"},                  {"XMax", "10"},
                           {"YMin", "5"},                  {"YMax", "5"},
                           {"XScale", "Linear"},           {"YScale", "Log"},
                           {"XLabelSize", "12"},           {"YLabelSize", "10"},
                           {"XTickSize", "9"},             {"YTickSize", "8"},
                           {"LineShape", "Dashed Line"},   {"LineSize", "2"},
                           {"LineColor", "1.000000;0.000000;0.000000;1.000000"},
                           {"SymbolShape", "Empty Circle"}, {"SymbolSize", "7"},
                           {"SymbolColor", "0.000000;0.000000;1.000000;0.500000"}};
    // The call succeeds although YMin equals YMax. That empty range also holds back the valid x
    // range, so xMax stays 1 and does not become 10, while the other fields are taken.
    EXPECT_TRUE(graph.setGraphProperties(style));
    const PlotSettings& s = graph.settings();
    EXPECT_TRUE(s.CustomAxes);
    EXPECT_EQ(s.Title, "Contrast");
    EXPECT_EQ(s.TitlePosition, TopCenter);
    EXPECT_EQ(s.LegendPosition, BottomRight);
    // An empty y range leaves all four ranges as they were.
    EXPECT_DOUBLE_EQ(s.xMax, 1);
    EXPECT_DOUBLE_EQ(s.yMin, 0);
    // Tick counts are always taken: absent ones are 0.
    EXPECT_DOUBLE_EQ(s.xTicks, 0);
    EXPECT_EQ(s.xScale, 0);
    EXPECT_EQ(s.yScale, 1);
    EXPECT_EQ(s.LineShape, DashedLine);
    EXPECT_EQ(s.SymbolShape, EmptyCircle);
    EXPECT_EQ(s.LineColor, (RGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(s.SymbolColor, (RGBAColor{0, 0, 1, 0.5}));
    // The margin under the plot holds the text of the x axis, so it comes from the x sizes: 2 * 12
    // + 9 = 33. The left margin comes from the y sizes: 2 * 10 + 1.5 * 8 = 32.
    EXPECT_DOUBLE_EQ(s.edgeoffsetY, 2 * 12 + 9);
    EXPECT_DOUBLE_EQ(s.edgeoffsetX, 2 * 10 + 1.5 * 8);
}

// No name here is both a position and a style, so each case makes at least one lookup fail with 0
// and a logged message. "top left" fails in both, since case matters.
TEST(PlotNames, PositionAndStyleNamesAreExactAndUnknownOnesAreLogged)
{
    struct Case {
        const char* name;
        long position;
        long style;
    };
    const Case cases[] = {
        {"Top Left", 1, 0},       {"Middle Center", 5, 0},  {"Bottom Right", 9, 0},  {"Plain Line", 0, 1},
        {"Dotted Line", 0, 3},    {"Filled Circle", 0, 5},  {"Empty Circle", 0, 7},  {"top left", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the messages of earlier names out of the checks.
        LogCapture log;
        EXPECT_EQ(positionTag(c.name), c.position);
        EXPECT_EQ(styleTag(c.name), c.style);
        EXPECT_EQ(log.contains(QStringLiteral("Invalid Position: %1").arg(c.name)), c.position == 0);
        EXPECT_EQ(log.contains(QStringLiteral("Invalid Style: %1").arg(c.name)), c.style == 0);
    }
    // An empty name also gives 0 but logs nothing, which keeps a name left out apart from a
    // misspelt one.
    LogCapture log;
    EXPECT_EQ(positionTag(QString()), 0);
    EXPECT_EQ(styleTag(QString()), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(PlotNames, ALegendSplitsItsTextAndKeepsAColourOnlyWhenGiven)
{
    const Dictionary plain = createDataGraphViewLegend("Threshold\nSlope", "Top Left");
    EXPECT_EQ(plain.arrayValue("Text"), (Array{"Threshold", "Slope"}));
    EXPECT_EQ(plain.stringValue("Position"), "Top Left");
    // With no colour given the key is absent altogether, so a reader can tell that from a chosen
    // colour.
    EXPECT_FALSE(plain.contains("TextColor"));

    const Dictionary red = createDataGraphViewLegend("R", "Bottom Right", RGBAColor{1, 0, 0, 1});
    EXPECT_EQ(plotColour(red.value("TextColor")), (RGBAColor{1, 0, 0, 1}));
}
