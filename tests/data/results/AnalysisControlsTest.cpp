// The staircase and adjustment panes' controls acting on the selected data set.

#include "data/results/PlotterDataSource.h"
#include "support/data/RecordingOutline.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Exercises the path from a pane control to the selected data set: a test puts a set in the
// outline's selection, writes the choice into source.settings(), then passes the control's
// identifier to an update method. The analysis writes Legends and Markers into that same set, so
// results are read back through the test's own handle, which shares its contents. The recording
// outline counts redisplays and showings of the settings, and those counts add up through a test.
// Later tests go through outlineViewSelectionDidChange, where the run's stored choices, or the fit
// settings in the parent group, flow the other way into the panes.
Dictionary track(const Dictionary& options = {})
{
    // The levels fall to 2, climb to 4 and fall to 2 again, so there are peaks as well as troughs,
    // and the choice between them changes the estimate.
    const Array levels{4, 3, 2, 3, 4, 3, 2, 2, 3};
    Dictionary set{{"ObjectType", "DataSet"},
                   {"TitleName", "Threshold across trials"},
                   {"Y", levels},
                   {"Statistics", Dictionary{{"Mean", 2.5}, {"Std", 0.5}, {"Variable", "Contrast"}}}};
    // A set without options gets no RawData at all. It serves as a track whose run recorded no
    // choices, for which the panes fall back to Troughs and Arithmetic.
    if (!options.isEmpty())
        set.setValue("RawData", Dictionary{{"Threshold", Dictionary{{"Data", levels}, {"Options", options}}}});
    return set;
}

QString legendOf(const Dictionary& set) { return set.dictionaryValue("Legends").arrayValue("Text").first().toString(); }

// GoogleTest builds a new fixture for each test, so settings and counters start afresh. The
// outline is declared before the source that points to it, and is therefore destroyed after it.
class AnalysisControls : public ::testing::Test {
protected:
    void SetUp() override { source.setOutline(&outline); }
    test::RecordingOutline outline;
    PlotterDataSource source;
};

TEST_F(AnalysisControls, ThePopUpsAnalyseTheSelectedTrackAgain)
{
    const Dictionary set = track();
    outline.selection = {set};
    // The choice has to be in the settings before the update call, which receives only the
    // control's identifier and no value.
    source.settings().staircase.peakTroughReversals = "Troughs & Peaks";
    source.updateStaircaseSettings(AnalysisControl::StaircasePeakTroughReversals);
    EXPECT_EQ(legendOf(set), "Contrast = 3.000 ± 0.816 (Troughs & Peaks, arithmetic mean)");
    EXPECT_EQ(outline.redisplays, 1);

    source.settings().adjustment.meanComputation = "Geometric";
    source.updateAdjustmentSettings(AnalysisControl::AdjustmentMeanComputation);
    EXPECT_TRUE(legendOf(set).contains("*/"));
    EXPECT_EQ(outline.redisplays, 2);

    // The staircase method ignores identifiers that are not its own, even one that the adjustment
    // method would act on, so the count stays at 2.
    source.updateStaircaseSettings(AnalysisControl::AdjustmentMeanComputation);
    source.updateStaircaseSettings(AnalysisControl::Other);
    EXPECT_EQ(outline.redisplays, 2) << "not a staircase control";
}

TEST_F(AnalysisControls, OnlyADataSetIsAnalysed)
{
    // Title and Y would do for a track; the ObjectType alone keeps the group from being analysed.
    const Dictionary group{{"ObjectType", "Group"}, {"TitleName", "Threshold across trials"}, {"Y", Array{1, 2}}};
    outline.selection = {group};
    source.updateStaircaseSettings(AnalysisControl::StaircaseMeanComputation);
    source.updateAdjustmentSettings(AnalysisControl::AdjustmentMeanComputation);
    EXPECT_FALSE(group.contains("Legends"));
    EXPECT_EQ(outline.redisplays, 0);
    outline.selection.clear();
    source.updateStaircaseSettings(AnalysisControl::StaircaseMeanComputation);
    EXPECT_EQ(outline.redisplays, 0);
}

TEST_F(AnalysisControls, ShowReversalsSwitchesExistingMarkersOnly)
{
    const Dictionary set = track();
    outline.selection = {set};
    source.settings().staircase.showReversals = false;
    source.updateStaircaseSettings(AnalysisControl::StaircaseShowReversals);
    EXPECT_FALSE(set.contains("Markers")) << "no markers to switch";
    EXPECT_EQ(outline.redisplays, 0);

    // The mean computation control runs a full analysis, which creates the markers. They take the
    // current showReversals, still false, so they exist but stay hidden.
    source.updateStaircaseSettings(AnalysisControl::StaircaseMeanComputation);
    ASSERT_EQ(set.dictionaryValue("Markers").value("Show"), Value(false));
    source.settings().staircase.showReversals = true;
    source.updateStaircaseSettings(AnalysisControl::StaircaseShowReversals);
    EXPECT_EQ(set.dictionaryValue("Markers").value("Show"), Value(true));
    // Both panes switch the one Show value in the set's Markers, so the pane used last decides,
    // although each keeps its own showReversals setting.
    source.settings().adjustment.showReversals = false;
    source.updateAdjustmentSettings(AnalysisControl::AdjustmentShowReversals);
    EXPECT_EQ(set.dictionaryValue("Markers").value("Show"), Value(false));
}

TEST_F(AnalysisControls, TheOriginalEstimationReturnsToTheRunsChoices)
{
    const Dictionary stored = track(Dictionary{{"FirstReversal", 1},
                                               {"LastReversal", 2},
                                               {"TroughsPeaks", "Troughs & Peaks"},
                                               {"MeanCalculation", "Geometric"}});
    outline.selection = {stored};
    source.updateStaircaseSettings(AnalysisControl::StaircaseShowOriginalEstimation);
    EXPECT_EQ(source.settings().staircase.peakTroughReversals, "Troughs & Peaks");
    EXPECT_EQ(source.settings().staircase.meanComputation, "Geometric");
    EXPECT_EQ(outline.settingsShown, 1);
    EXPECT_FALSE(stored.dictionaryValue("Legends").contains("TextColor")) << "the run's own choices, in black";

    // The pane still holds the previous track's peaks and geometric mean here. A track without
    // stored options must replace them with the fallback choices, not inherit them.
    const Dictionary plain = track();
    outline.selection = {plain};
    source.updateStaircaseSettings(AnalysisControl::StaircaseShowOriginalEstimation);
    EXPECT_EQ(source.settings().staircase.peakTroughReversals, "Troughs");
    EXPECT_EQ(source.settings().staircase.meanComputation, "Arithmetic");
    // The legend repeats the stored Statistics, 2.5 and 0.5, without the bracketed description
    // that a new analysis adds.
    EXPECT_EQ(legendOf(plain), "Contrast = 2.500 ± 0.500");

    source.settings().adjustment.meanComputation = "Geometric";
    source.updateAdjustmentSettings(AnalysisControl::AdjustmentShowOriginalEstimation);
    EXPECT_EQ(source.settings().adjustment.meanComputation, "Arithmetic");
    // Each of the three requests for the original estimation showed the settings once and
    // redisplayed once, whichever pane it came from.
    EXPECT_EQ(outline.settingsShown, 3);
    EXPECT_EQ(outline.redisplays, 3);
}

// Each session's track opens on its run's own choices, whatever another track was last shown with;
// what the user chooses for a track stays with it.
TEST_F(AnalysisControls, EachTrackOpensOnItsRunsChoicesAndKeepsWhatTheUserChoseForIt)
{
    const Dictionary demo = track(Dictionary{{"FirstReversal", 1},
                                             {"LastReversal", 2},
                                             {"TroughsPeaks", "Troughs & Peaks"},
                                             {"MeanCalculation", "Geometric"}});
    const Dictionary plain = track();
    outline.parent = Dictionary{{"ObjectType", "Group"}, {"Data", Dictionary{{"Parameter Rate", Dictionary{}}}}};
    // The selection is replaced before the notification, because the source looks it up in the
    // outline when notified.
    const auto select = [&](const Dictionary& set) {
        outline.selection = {set};
        source.outlineViewSelectionDidChange();
    };

    select(demo);
    EXPECT_EQ(source.settings().staircase.peakTroughReversals, "Troughs & Peaks");
    EXPECT_EQ(source.settings().staircase.meanComputation, "Geometric");
    EXPECT_TRUE(legendOf(demo).contains("*/"));
    EXPECT_FALSE(demo.dictionaryValue("Legends").contains("TextColor")) << "the run's own estimate";

    // These choices differ from the run's own on both counts. The update call is what ties them to
    // this track.
    source.settings().staircase.peakTroughReversals = "Troughs";
    source.settings().staircase.meanComputation = "Arithmetic";
    source.updateStaircaseSettings(AnalysisControl::StaircaseMeanComputation);
    EXPECT_TRUE(legendOf(demo).startsWith("Contrast = 2.500 ± 0.500 (Troughs, arithmetic mean)"));

    select(plain);
    EXPECT_EQ(source.settings().staircase.peakTroughReversals, "Troughs");
    EXPECT_EQ(source.settings().staircase.meanComputation, "Arithmetic");
    select(demo);
    // Reopening on the run's own choices would give Geometric here, so Arithmetic shows that the
    // user's choice was kept. The TextColor entry marks an estimate that is not the run's own.
    EXPECT_EQ(source.settings().staircase.meanComputation, "Arithmetic") << "the user's choice for this track";
    EXPECT_TRUE(demo.dictionaryValue("Legends").contains("TextColor"));

    source.updateStaircaseSettings(AnalysisControl::StaircaseShowOriginalEstimation);
    // Selecting the plain track puts Arithmetic in the pane, so the Geometric found afterwards
    // must have been loaded again for the demo track.
    select(plain);
    select(demo);
    EXPECT_EQ(source.settings().staircase.meanComputation, "Geometric") << "back to the run's own, for good";
}

// A refit of a session's performance starts from the run's own fit settings, not the pane's preset.
TEST_F(AnalysisControls, APerformanceDataSetOpensTheFitPaneOnTheRunsOwnSettings)
{
    const Dictionary performance{{"ObjectType", "DataSet"},
                                 {"TitleName", "Performance (Tilt)"},
                                 {"Type", "XY"},
                                 {"doPlot", true},
                                 {"X", Array{1, 2, 3, 4, 5}},
                                 {"Y", Array{50, 60, 80, 95, 100}}};
    // The run stores proportions while the pane works in percent: 0.01 becomes 1.0, 0.5 becomes 50
    // and 0.8 becomes 80.
    const Dictionary fitting{{"FittingFunction", 3}, {"Miss Rate", 0.01}, {"Chance Level", 0.5}, {"Criterion", 0.8}};
    outline.parent = Dictionary{{"ObjectType", "Group"}, {"Data", Dictionary{{"Fitting", fitting}}}};
    outline.selection = {performance};
    ASSERT_EQ(source.settings().fit.missRate, 0.0) << "the pane's preset";
    source.outlineViewSelectionDidChange();

    const FitChoices& shown = source.settings().fit;
    EXPECT_EQ(shown.xyFunction, "Cumulative Gaussian");
    EXPECT_EQ(shown.xyDirection, "Increasing");
    EXPECT_DOUBLE_EQ(shown.missRate, 1.0);
    EXPECT_DOUBLE_EQ(shown.chanceLevel, 50.0);
    EXPECT_DOUBLE_EQ(shown.criterion, 80.0);
    EXPECT_GE(outline.settingsShown, 1) << "the pane shows them";
    // The second fixed parameter is one minus the miss rate: 1 % gives 0.99, and the 5 % entered
    // below gives 0.95.
    const Array fixed = performance.dictionaryValue("FitData").arrayValue("FitStaticParams");
    ASSERT_EQ(fixed.count(), 2) << "the quick fit drawn with them";
    EXPECT_DOUBLE_EQ(fixed.at(1).toDouble(), 0.99);

    // A value the user then enters stays while the data set is drawn again.
    source.updateFitting(AnalysisControl::FittingMissRate, 5.0);
    EXPECT_DOUBLE_EQ(source.settings().fit.missRate, 5.0);
    EXPECT_DOUBLE_EQ(performance.dictionaryValue("FitData").arrayValue("FitStaticParams").at(1).toDouble(), 0.95);

    // A run without a fit of its own leaves the pane as the user set it.
    outline.parent = Dictionary{{"ObjectType", "Group"}, {"Data", Dictionary{}}};
    // A miss rate of 3 is neither the preset 0 nor the run's 1, so either of them creeping back
    // would show.
    source.settings().fit.missRate = 3.0;
    source.outlineViewSelectionDidChange();
    EXPECT_DOUBLE_EQ(source.settings().fit.missRate, 3.0);
}

}  // namespace
}  // namespace tp
