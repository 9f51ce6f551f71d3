// The staircase and adjustment panes' controls acting on the selected data set.

#include "data/results/PlotterDataSource.h"
#include "support/data/RecordingOutline.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

Dictionary track(const Dictionary& options = {})
{
    const Array levels{4, 3, 2, 3, 4, 3, 2, 2, 3};
    Dictionary set{{"ObjectType", "DataSet"},
                   {"TitleName", "Threshold across trials"},
                   {"Y", levels},
                   {"Statistics", Dictionary{{"Mean", 2.5}, {"Std", 0.5}, {"Variable", "Contrast"}}}};
    if (!options.isEmpty())
        set.setValue("RawData", Dictionary{{"Threshold", Dictionary{{"Data", levels}, {"Options", options}}}});
    return set;
}

QString legendOf(const Dictionary& set) { return set.dictionaryValue("Legends").arrayValue("Text").first().toString(); }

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
    source.settings().staircase.peakTroughReversals = "Troughs & Peaks";
    source.updateStaircaseSettings(AnalysisControl::StaircasePeakTroughReversals);
    EXPECT_EQ(legendOf(set), "Contrast = 3.000 ± 0.816");
    EXPECT_EQ(outline.redisplays, 1);

    source.settings().adjustment.meanComputation = "Geometric";
    source.updateAdjustmentSettings(AnalysisControl::AdjustmentMeanComputation);
    EXPECT_TRUE(legendOf(set).contains("*/"));
    EXPECT_EQ(outline.redisplays, 2);

    source.updateStaircaseSettings(AnalysisControl::AdjustmentMeanComputation);
    source.updateStaircaseSettings(AnalysisControl::Other);
    EXPECT_EQ(outline.redisplays, 2) << "not a staircase control";
}

TEST_F(AnalysisControls, OnlyADataSetIsAnalysed)
{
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

    source.updateStaircaseSettings(AnalysisControl::StaircaseMeanComputation);
    ASSERT_EQ(set.dictionaryValue("Markers").value("Show"), Value(false));
    source.settings().staircase.showReversals = true;
    source.updateStaircaseSettings(AnalysisControl::StaircaseShowReversals);
    EXPECT_EQ(set.dictionaryValue("Markers").value("Show"), Value(true));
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

    const Dictionary plain = track();
    outline.selection = {plain};
    source.updateStaircaseSettings(AnalysisControl::StaircaseShowOriginalEstimation);
    EXPECT_EQ(source.settings().staircase.peakTroughReversals, "Troughs");
    EXPECT_EQ(source.settings().staircase.meanComputation, "Arithmetic");
    EXPECT_EQ(legendOf(plain), "Contrast = 2.500 ± 0.500");

    source.settings().adjustment.meanComputation = "Geometric";
    source.updateAdjustmentSettings(AnalysisControl::AdjustmentShowOriginalEstimation);
    EXPECT_EQ(source.settings().adjustment.meanComputation, "Arithmetic");
    EXPECT_EQ(outline.settingsShown, 3);
    EXPECT_EQ(outline.redisplays, 3);
}

}  // namespace
}  // namespace tp
