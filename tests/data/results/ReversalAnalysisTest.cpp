// Staircase and adjustment tracks re-estimated from their reversals.

#include "data/results/ReversalAnalysis_p.h"
#include "data/plot/PlotNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

const std::vector<float> kTrack{4, 3, 2, 3, 4, 3, 2, 2, 3};

Array arrayOf(const std::vector<float>& values)
{
    Array out;
    for (const float v : values)
        out.append(v);
    return out;
}

// A threshold track as the results list builds it, with the run's estimate and, when given, the
// options the run used.
Dictionary track(const std::vector<float>& levels, float mean, float std, const Dictionary& options = {})
{
    Dictionary set{{"TitleName", "Threshold across trials"},
                   {"Type", "TrialHistory"},
                   {"Y", arrayOf(levels)},
                   {"Statistics", Dictionary{{"Mean", mean}, {"Std", std}, {"Variable", "Contrast"}}}};
    if (!options.isEmpty())
        set.setValue("RawData", Dictionary{{"Threshold", Dictionary{{"Data", arrayOf(levels)}, {"Options", options}}}});
    return set;
}

Dictionary options(int first, int last, const char* reversals, const char* mean)
{
    return Dictionary{{"FirstReversal", first}, {"LastReversal", last}, {"TroughsPeaks", reversals}, {"MeanCalculation", mean}};
}

ReversalChoices choices(const char* reversals, const char* mean)
{
    ReversalChoices c;
    c.peakTroughReversals = QString::fromUtf8(reversals);
    c.meanComputation = QString::fromUtf8(mean);
    return c;
}

TEST(Reversals, TroughsPeaksAndTheFinalLevelOfATrack)
{
    const TrackReversals r = findReversals(kTrack);
    EXPECT_EQ(r.troughs, (std::vector<Reversal>{{3, 2}, {8, 2}, {9, 3}}));
    EXPECT_EQ(r.peaks, (std::vector<Reversal>{{5, 4}}));
    EXPECT_EQ(r.all, (std::vector<Reversal>{{3, 2}, {5, 4}, {8, 2}, {9, 3}}));

    EXPECT_EQ(findReversals({5, 5, 5}).all, (std::vector<Reversal>{{3, 5}})) << "a constant track: its final level";
    EXPECT_TRUE(findReversals({}).all.empty());
}

TEST(Reversals, ArithmeticAndGeometricMeans)
{
    const ReversalEstimate geometric = reversalMean({2, 8}, true);
    EXPECT_NEAR(geometric.mean, 4.0f, 1e-5);
    EXPECT_NEAR(geometric.spread, 2.0f, 1e-5);
    const ReversalEstimate negative = reversalMean({-2, -8}, true);
    EXPECT_NEAR(negative.mean, -4.0f, 1e-5);
    EXPECT_NEAR(negative.spread, 2.0f, 1e-5);
    const ReversalEstimate mixed = reversalMean({2, -8}, true);
    EXPECT_EQ(mixed.mean, 0.0f);
    EXPECT_EQ(mixed.spread, 0.0f);
    const ReversalEstimate equal = reversalMean({0.1f, 0.1f, 0.1f}, false);
    EXPECT_EQ(equal.spread, 0.0f) << "no spread, not a spread that is no number";
}

struct StaircaseCase {
    const char* name;
    std::vector<float> levels;
    float mean, std;
    Dictionary stored;
    ReversalChoices chosen;
    std::vector<qint64> markedTrials;
    const char* legend;
    bool red;
};

TEST(StaircaseAnalysis, ReversalsUsedLegendAndItsColour)
{
    const StaircaseCase cases[] = {
        {"stored options, the run's own choices", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Troughs", "Arithmetic"), {9, 8}, "Contrast = 2.500 ± 0.500", false},
        {"troughs and peaks", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Troughs & Peaks", "Arithmetic"), {9, 8, 5}, "Contrast = 3.000 ± 0.816", true},
        {"peaks alone take one reversal fewer", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Peaks", "Arithmetic"), {5}, "Contrast = 4.000 ± 0.000", true},
        {"geometric", {4, 2, 8}, 4.0f, 2.0f, options(1, 2, "Troughs", "Geometric"), choices("Troughs", "Geometric"),
         {3, 2}, "Contrast = 4.000 */ 2.000", false},
        {"no options: the count nearest the run's estimate", kTrack, 2.5f, 0.5f, {}, choices("Troughs", "Arithmetic"),
         {9, 8}, "Contrast = 2.500 ± 0.500", false},
        {"no options: a later count must beat both distances", {3, 2, 4}, 3.5f, 0.5f, {},
         choices("Troughs", "Arithmetic"), {3}, "Contrast = 4.000 ± 0.000", false},
        {"a constant track has one reversal", {5, 5, 5}, 5.0f, 0.0f, {}, choices("Troughs", "Arithmetic"), {3},
         "Contrast = 5.000 ± 0.000", false},
        {"more reversals asked than the track has", kTrack, 2.5f, 0.5f, options(1, 10, "Troughs & Peaks", "Arithmetic"),
         choices("Troughs & Peaks", "Arithmetic"), {9, 8, 3, 5}, "Contrast = 2.750 ± 0.829", false},
        {"an estimate that is no number", kTrack, NAN, NAN, {}, choices("Troughs", "Arithmetic"), {},
         "Contrast = 0.000 ± 0.000", false},
    };
    for (const StaircaseCase& c : cases) {
        const Dictionary set = track(c.levels, c.mean, c.std, c.stored);
        staircaseAdditionalAnalysis(set, c.chosen);
        const Dictionary markers = set.dictionaryValue("Markers");
        EXPECT_EQ(markers.value("Type"), Value("MultipleXY")) << c.name;
        Array expectedX;
        for (const qint64 x : c.markedTrials)
            expectedX.append(x);
        EXPECT_EQ(markers.value("X"), Value(expectedX)) << c.name;
        EXPECT_EQ(markers.value("Show"), Value(true)) << c.name;
        const Dictionary legend = set.dictionaryValue("Legends");
        EXPECT_EQ(legend.value("Text"), Value(Array{c.legend})) << c.name;
        EXPECT_EQ(legend.value("Position"), Value("Top Right")) << c.name;
        EXPECT_EQ(legend.contains("TextColor"), c.red) << c.name;
        if (c.red) {
            EXPECT_EQ(plotColour(legend.value("TextColor")), (RGBAColor{1, 0, 0, 1})) << c.name;
        }
    }
}

TEST(StaircaseAnalysis, OnlyTheThresholdTrackIsAnalysed)
{
    Dictionary set = track(kTrack, 2.5f, 0.5f);
    set.setValue("TitleName", "Number of Reversals across trials");
    staircaseAdditionalAnalysis(set, choices("Troughs", "Arithmetic"));
    adjustmentAdditionalAnalysis(set, choices("Troughs", "Arithmetic"));
    EXPECT_FALSE(set.contains("Markers"));
    EXPECT_FALSE(set.contains("Legends"));
}

TEST(AdjustmentAnalysis, OneListOfReversalsWhereTiesTakeTheLargerCount)
{
    Dictionary tied = track({3, 2, 4}, 3.5f, 0.5f);
    adjustmentAdditionalAnalysis(tied, choices("Troughs", "Arithmetic"));
    EXPECT_EQ(tied.dictionaryValue("Markers").value("X"), Value(Array{2, 3}));
    EXPECT_EQ(tied.dictionaryValue("Legends").value("Text"), Value(Array{"Contrast = 3.000 ± 1.000"}));
    EXPECT_FALSE(tied.dictionaryValue("Legends").contains("TextColor"));

    Dictionary stored = track(kTrack, 3.0f, 0.0f, options(1, 1, "Troughs", "Arithmetic"));
    ReversalChoices geometric = choices("Troughs", "Geometric");
    geometric.showReversals = false;
    adjustmentAdditionalAnalysis(stored, geometric);
    EXPECT_EQ(stored.dictionaryValue("Markers").value("X"), Value(Array{9}));
    EXPECT_EQ(stored.dictionaryValue("Markers").value("Show"), Value(false));
    EXPECT_EQ(stored.dictionaryValue("Legends").value("Text"), Value(Array{"Contrast = 3.000 */ 1.000"}));
    EXPECT_TRUE(stored.dictionaryValue("Legends").contains("TextColor")) << "not the run's own mean";
}

}  // namespace
}  // namespace tp
