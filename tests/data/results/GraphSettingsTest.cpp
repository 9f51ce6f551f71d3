// The graph settings a data set proposes to the style presets, the plotting of one data set with
// its reaction-time statistics, and the fittable data of a selection.

#include "data/plot/DataGraph.h"
#include "data/tables/GraphStyles_p.h"
#include "data/results/PlotterDataSource.h"
#include "support/PreferenceValues.h"
#include "support/data/RecordingOutline.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Follows a data set on its way to the graph: graphSettingsOf derives the axis settings it
// proposes, and plotDataSet adds it to the graph with the style applied and writes histogram,
// statistics and legend back into the set. The fixture joins source, outline, graph and style
// panel, so that an edit in the panel or a pending statistics update shows in the next plot. The
// last tests ask which data of a selection can be fitted and which result table an experiment
// opens on.
TEST(GraphSettings, TheXRangeOfEachKind)
{
    struct Case {
        const char* name;
        Dictionary dataSet;
        Value xMin;
        Value xMax;
    };
    // For XY and Function sets the range comes from the points if there are any, then from the
    // stored limits, then from 0 to 100. The third case has both and takes 0.5 to 4 from its
    // points, not the stored 2 to 8. A trial history runs from 1 to its number of values.
    const Case cases[] = {
        {"XY without points", Dictionary{{"Type", "XY"}, {"YMin", 0}, {"YMax", 1}}, 0.0f, 100.0f},
        {"XY with a stored range", Dictionary{{"Type", "XY"}, {"XMin", 2}, {"XMax", 8}}, 2.0f, 8.0f},
        {"XY with points", Dictionary{{"Type", "Function"}, {"X", Array{0.5, 1, 4}}, {"XMin", 2}, {"XMax", 8}}, 0.5f, 4.0f},
        {"trial history of 12", Dictionary{{"Type", "TrialHistory"}, {"Y", Array(std::vector<Value>(12, Value(1)))}}, 1, 12},
        {"RT without statistics", Dictionary{{"Type", "RT"}, {"RTSets", Dictionary{{"Stimulus RT", Dictionary{}}}}}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const Dictionary p = PlotterDataSource::graphSettingsOf(c.dataSet);
        EXPECT_EQ(p.value("XMin"), c.xMin) << c.name;
        EXPECT_EQ(p.value("XMax"), c.xMax) << c.name;
    }
    // The type is checked apart from the value, since trial numbers are meant to stay whole
    // numbers.
    const Dictionary history = PlotterDataSource::graphSettingsOf(cases[3].dataSet);
    EXPECT_TRUE(history.value("XMin").isInteger());
    EXPECT_TRUE(history.value("XMax").isInteger());
    // A kind that is not known proposes no range. The comparison covers the whole dictionary, so
    // the tick count copied to both axes is all it may hold.
    EXPECT_EQ(PlotterDataSource::graphSettingsOf(Dictionary{{"Type", "Other"}, {"NbTicks", 3}}),
              (Dictionary{{"XNbTicks", 3}, {"YNbTicks", 3}}));
}

TEST(GraphSettings, TheRTRangeIsTheLargestMeanPlusThreeDeviations)
{
    const Dictionary rt{{"Type", "RT"},
                        {"XTitle", "RT (s)"},
                        {"RTSets", Dictionary{{"Stimulus RT", Dictionary{{"Statistics", Dictionary{{"Mean", 0.4}, {"Std", 0.1}}}}},
                                              {"Post-Stimulus RT", Dictionary{{"Statistics", Dictionary{{"Mean", 0.5}, {"Std", 0.2}}}}}}}};
    const Dictionary p = PlotterDataSource::graphSettingsOf(rt);
    // The stimulus set reaches 0.4 + 3 × 0.1 = 0.7 and the post-stimulus set 0.5 + 3 × 0.2 = 1.1;
    // the larger one becomes the limit.
    EXPECT_NEAR(p.doubleValue("XMax"), 1.1, 1e-9);
    EXPECT_EQ(p.value("YMax"), Value(1.0));
    EXPECT_EQ(p.value("XTitle"), Value("RT (s)"));
}

// The delegate is attached last, once the source has its outline, graph and panel, so a style
// change cannot reach a source that is only half connected.
class Plotting : public ::testing::Test {
protected:
    void SetUp() override
    {
        styles.resetProperties();
        source.setOutline(&outline);
        source.setGraphView(&graph);
        source.setGraphPropertiesPanel(&styles);
        styles.setDelegate(&source);
    }
    // The set carries a distribution but no Statistics, so any statistics found later were
    // computed during the test.
    static Dictionary rtSet(const Array& distribution)
    {
        return Dictionary{{"ObjectType", "DataSet"},
                          {"Type", "RT"},
                          {"doPlot", true},
                          {"XTitle", "RT"},
                          {"YTitle", "Count"},
                          {"RTSets", Dictionary{{"Post-Stimulus RT", Dictionary{{"Distribution", distribution}}}}}};
    }

    test::PreferenceValues prefs;
    test::RecordingOutline outline;
    DataGraph graph{QRectF(0, 0, 400, 300)};
    GraphStyles styles;
    PlotterDataSource source;
};

TEST_F(Plotting, AnRTSetWithoutADistributionAddsNothingAndKeepsTheStyle)
{
    // An upper limit of 5 is set beforehand, so a plot that touched the style would be noticed.
    graph.setGraphProperties(Dictionary{{"XMin", 0}, {"XMax", 5}, {"YMin", 0}, {"YMax", 1}});
    Dictionary set = rtSet(Array{});
    set.setValue("RTSets", Dictionary{});
    source.plotDataSet(set);
    EXPECT_TRUE(graph.dataSets().isEmpty());
    EXPECT_EQ(graph.settings().xMax, 5.0);
}

TEST_F(Plotting, StatisticsAreRecomputedOnlyAfterUpdateRTStats)
{
    const Dictionary set = rtSet(Array{0.3, 0.4, 0.5, 0.45});
    source.plotDataSet(set);
    // This handle shares its contents with the set, so the statistics written by the later plot
    // appear in it without fetching it again.
    const Dictionary posts = set.dictionaryValue("RTSets").dictionaryValue("Post-Stimulus RT");
    EXPECT_FALSE(posts.contains("Statistics")) << "no statistics before updateRTStats";
    EXPECT_EQ(set.value("CurrentSet"), Value("Post-Stimulus RT"));
    EXPECT_TRUE(set.contains("HistoXY"));
    EXPECT_EQ(graph.dataSets().count(), 1);

    source.updateRTStats();  // no selection: the flag waits for the next plot
    EXPECT_TRUE(source.shouldUpdateStats());
    // This plot uses up the pending request: it computes the statistics, adds the legend and
    // clears the flag.
    source.plotDataSet(set);
    EXPECT_FALSE(source.shouldUpdateStats());
    EXPECT_EQ(posts.dictionaryValue("Statistics").value("Variable"), Value("Post-Stimulus RT"));
    EXPECT_TRUE(set.contains("Legends"));

    const Dictionary empty = rtSet(Array{});
    source.updateRTStats();
    source.plotDataSet(empty);
    EXPECT_FALSE(source.shouldUpdateStats()) << "cleared even when none can be computed";
}

TEST_F(Plotting, ASetNotToBePlottedAddsNothingAndTheStyleDressesThePlot)
{
    Dictionary xy{{"ObjectType", "DataSet"}, {"Type", "XY"}, {"doPlot", false}, {"X", Array{1, 2}}, {"Y", Array{3, 4}},
                  {"YMin", 0}, {"YMax", 10}};
    source.plotDataSet(xy);
    EXPECT_TRUE(graph.dataSets().isEmpty());
    // The title is edited while nothing is plotted; the next plot has to pick it up from the
    // panel.
    styles.editControl("Title", "Session 3");
    xy.setValue("doPlot", true);
    source.plotDataSet(xy);
    EXPECT_EQ(graph.dataSets().count(), 1);
    EXPECT_EQ(graph.settings().Title, "Session 3");
}

TEST_F(Plotting, FittableDataOfTheSelection)
{
    const Dictionary xy{{"ObjectType", "DataSet"}, {"Type", "XY"}};
    const Dictionary barred{{"ObjectType", "DataSet"}, {"Type", "XY"}, {"AllowFitting", false}};
    const Dictionary summary{{"Mean", Dictionary{}}, {"Std", Dictionary{}}, {"Variables", Dictionary{}}};
    // Trials and Conditions share one summary, so the match below does not tell which was used.
    // The experiment without Conditions settles it: Trials and Events alone offer nothing to fit.
    const Dictionary experiment{{"ObjectType", "Experiment"},
                                {"Data", Array{Dictionary{{"Name", "Trials"}, {"Data", summary}},
                                               Dictionary{{"Name", "Fitting"}, {"Data", Dictionary{}}},
                                               Dictionary{{"Name", "Conditions"}, {"Data", summary}}}}};
    const Dictionary onlyTrials{{"ObjectType", "Experiment"},
                                {"Data", Array{Dictionary{{"Name", "Trials"}, {"Data", summary}},
                                               Dictionary{{"Name", "Events"}, {"Data", summary}}}}};
    EXPECT_FALSE(source.findFittableData());
    outline.selection = {xy};
    // Identity matters rather than equality: the result must be the selected dictionary itself, so
    // that what is written to it reaches the data set.
    EXPECT_TRUE(source.findFittableData()->isIdenticalTo(xy));
    outline.selection = {barred};
    EXPECT_FALSE(source.findFittableData());
    outline.selection = {experiment};
    EXPECT_TRUE(source.findFittableData()->isIdenticalTo(summary));
    outline.selection = {onlyTrials};
    EXPECT_FALSE(source.findFittableData());
}

TEST(ResultTabs, TheTabAnExperimentOpensOn)
{
    // Each table gets one filled column, so none of them counts as empty and the names and their
    // order alone decide.
    const auto tabs = [](std::initializer_list<const char*> names) {
        std::vector<ResultTable> made;
        for (const char* n : names)
            made.push_back({n, Dictionary{{"a", Dictionary{{"Data", Array{1}}}}}});
        return made;
    };
    // Between Trials and Fitting the later one wins: index 2 in the first list, where Fitting
    // comes last, and index 1 in the second, where Trials follows it. Independent Variables and
    // Events never open by themselves.
    EXPECT_EQ(PlotterDataSource::chosenTab(tabs({"Independent Variables", "Trials", "Fitting"})), 2);
    EXPECT_EQ(PlotterDataSource::chosenTab(tabs({"Fitting", "Trials", "Events"})), 1);
    EXPECT_EQ(PlotterDataSource::chosenTab(tabs({"Independent Variables", "Conditions", "Events"})), 1);
    EXPECT_EQ(PlotterDataSource::chosenTab(tabs({"Independent Variables", "Events"})), std::nullopt);
    // Of three tables one is left: "Empty" has no columns, and the second "Trials" repeats a name
    // already taken.
    const Array tables{Dictionary{{"Name", "Trials"}, {"Data", Dictionary{{"a", 1}}}},
                       Dictionary{{"Name", "Empty"}, {"Data", Dictionary{}}},
                       Dictionary{{"Name", "Trials"}, {"Data", Dictionary{{"b", 1}}}}};
    EXPECT_EQ(PlotterDataSource::tabbedTables(tables).size(), 1u) << "no empty table, no second tab of one name";
}

}  // namespace
}  // namespace tp
