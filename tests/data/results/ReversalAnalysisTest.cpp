// Staircase and adjustment tracks re-estimated from their reversals.

#include "data/results/ReversalAnalysis_p.h"
#include "data/plot/PlotNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// Checks how a staircase or adjustment track is estimated again from its reversals. A test builds
// a data set with the levels, the run's mean and spread and, where wanted, its options and
// outcome; the analysis writes "Markers" and "Legends" into that same set, and the test reads them
// back. Trials count from 1, and red legend text marks choices that differ from the run's own. The
// tests go from finding and averaging reversals, through staircases that ended as asked or were
// cut short, to the choices kept with a track and to adjustments.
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
    // The title matters: a set with another title is left without analysis. Mean and Std are the
    // run's own estimate, beside which the analysis puts its new one.
    Dictionary set{{"TitleName", "Threshold across trials"},
                   {"Type", "TrialHistory"},
                   {"Y", arrayOf(levels)},
                   {"Statistics", Dictionary{{"Mean", mean}, {"Std", std}, {"Variable", "Contrast"}}}};
    // Without options the set has no RawData at all, which is how a run that stored none looks to
    // the analysis.
    if (!options.isEmpty())
        set.setValue("RawData", Dictionary{{"Threshold", Dictionary{{"Data", arrayOf(levels)}, {"Options", options}}}});
    return set;
}

// The same with what the run said of how its estimate came about, beside its options.
Dictionary trackWithOutcome(const std::vector<float>& levels, float mean, float std, const Dictionary& options,
                            const Dictionary& outcome)
{
    Dictionary set = track(levels, mean, std, options);
    // A deep copy, since levels and options are added to it below. The same outcome serves several
    // cases, which would otherwise write into one another's.
    Dictionary column = outcome.deepMutableCopy();
    column.setValue("Data", arrayOf(levels));
    if (!options.isEmpty())
        column.setValue("Options", options);
    // Takes the place of the RawData that track() made, whose column lacks the outcome. Here
    // RawData exists even when there are no options.
    set.setValue("RawData", Dictionary{{"Threshold", column}});
    return set;
}

// samples is the number of reversals the estimate used. It can be smaller than reversals, as in
// the adjustment with 3 reversals of 6 and 2 samples.
Dictionary outcome(bool reached, const char* ending, int reversals, int asked, int samples)
{
    return Dictionary{{"Reached", reached},
                      {"Ending", ending},
                      {"Reversals", reversals},
                      {"Reversals Asked", asked},
                      {"Samples", samples}};
}

// Both ends are included, so first 1 and last 2 ask for two reversals.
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

// The final level counts as a reversal and is listed with the troughs, even here, where the track
// is on its way up: trial 9 at 3. A level held for two trials turns at the second of them: the 2
// at trials 7 and 8 gives trial 8.
TEST(Reversals, TroughsPeaksAndTheFinalLevelOfATrack)
{
    const TrackReversals r = findReversals(kTrack);
    EXPECT_EQ(r.troughs, (std::vector<Reversal>{{3, 2}, {8, 2}, {9, 3}}));
    EXPECT_EQ(r.peaks, (std::vector<Reversal>{{5, 4}}));
    EXPECT_EQ(r.all, (std::vector<Reversal>{{3, 2}, {5, 4}, {8, 2}, {9, 3}}));

    EXPECT_EQ(findReversals({5, 5, 5}).all, (std::vector<Reversal>{{3, 5}})) << "a constant track: its final level";
    EXPECT_TRUE(findReversals({}).all.empty());
}

// For 2 and 8 the geometric mean is 4 and the spread a factor of 2, as 4 / 2 = 2 and 4 * 2 = 8.
// Two negative levels put their sign on the mean, while the spread stays a positive factor. Levels
// of mixed sign have no geometric mean and give 0 for both.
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
    // 0.1 has no exact float, so rounding could bring a computed variance just below zero, whose
    // root is no number. The spread has to be exactly 0.
    const ReversalEstimate equal = reversalMean({0.1f, 0.1f, 0.1f}, false);
    EXPECT_EQ(equal.spread, 0.0f) << "no spread, not a spread that is no number";
}

// Where chosen differs from stored, the legend is red and gains a line with the run's own
// estimate. markedTrials stand in the order the markers are written: troughs from the latest back,
// then peaks.
struct StaircaseCase {
    const char* name;
    std::vector<float> levels;
    float mean, std;
    Dictionary stored;
    ReversalChoices chosen;
    std::vector<qint64> markedTrials;
    const char* legend;  // its lines parted by line ends
    bool red;
    Dictionary said = {};  // what the run said of how its estimate came about
};

// The track of the case analysed with its choices: the reversals marked and the legend's lines and colour.
void expectStaircaseAnalysis(const StaircaseCase& c)
{
    SCOPED_TRACE(c.name);
    // const holds the handle, not the content: the analysis still writes its markers and legend
    // into this set.
    const Dictionary set =
        c.said.isEmpty() ? track(c.levels, c.mean, c.std, c.stored) : trackWithOutcome(c.levels, c.mean, c.std, c.stored, c.said);
    staircaseAdditionalAnalysis(set, c.chosen);
    const Dictionary markers = set.dictionaryValue("Markers");
    EXPECT_EQ(markers.value("Type"), Value("MultipleXY"));
    Array expectedX;
    for (const qint64 x : c.markedTrials)
        expectedX.append(x);
    EXPECT_EQ(markers.value("X"), Value(expectedX));
    EXPECT_EQ(markers.value("Show"), Value(true));
    const Dictionary legend = set.dictionaryValue("Legends");
    Array expectedText;
    for (const QString& line : QString::fromUtf8(c.legend).split(u'\n'))
        expectedText.append(line);
    EXPECT_EQ(legend.value("Text"), Value(expectedText));
    EXPECT_EQ(legend.value("Position"), Value("Top Right"));
    // The key is absent when the choices are the run's own, so the colour is read only where a red
    // legend is expected.
    EXPECT_EQ(legend.contains("TextColor"), c.red);
    if (c.red) {
        EXPECT_EQ(plotColour(legend.value("TextColor")), (RGBAColor{1, 0, 0, 1}));
    }
}

TEST(StaircaseAnalysis, ReversalsUsedLegendAndItsColour)
{
    // From the latest back, the troughs of kTrack are 3, 2 and 2 at trials 9, 8 and 3; its one
    // peak is 4 at trial 5. With two reversals asked, troughs and peaks take trials 9, 8 and 5:
    // mean (3 + 2 + 4) / 3 = 3, spread the root of 2/3, 0.816. With ten asked the track gives its
    // four: mean 11 / 4 = 2.75. Without options, two troughs meet the run's 2.5 ± 0.5 exactly.
    const StaircaseCase cases[] = {
        {"stored options, the run's own choices", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Troughs", "Arithmetic"), {9, 8}, "Contrast = 2.500 ± 0.500", false},
        {"troughs and peaks", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Troughs & Peaks", "Arithmetic"), {9, 8, 5},
         "Contrast = 3.000 ± 0.816 (Troughs & Peaks, arithmetic mean)\n"
         "Run's estimate = 2.500 ± 0.500 (Troughs, arithmetic mean)",
         true},
        {"peaks alone take one reversal fewer", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Peaks", "Arithmetic"), {5},
         "Contrast = 4.000 ± 0.000 (Peaks, arithmetic mean)\nRun's estimate = 2.500 ± 0.500 (Troughs, arithmetic mean)",
         true},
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
         "Contrast = undefined ± undefined", false},
        {"other choices beside an estimate that is no number", kTrack, NAN, NAN, {},
         choices("Troughs & Peaks", "Arithmetic"), {},
         "Contrast = undefined ± undefined (Troughs & Peaks, arithmetic mean)\n"
         "Run's estimate = undefined ± undefined (Troughs, arithmetic mean)",
         true},
    };
    for (const StaircaseCase& c : cases)
        expectStaircaseAnalysis(c);
}

// A track cut short at a level limit is read as the run read it: the reversals it counted, and its
// final level only when the step that crossed the limit turned the track.
TEST(StaircaseAnalysis, ATrackCutShortAtALimitTakesTheReversalsTheRunCounted)
{
    // Twice right at 20, then always wrong: one trough at 10, then up by a quarter to 93.1, whose
    // next step would pass the maximum of 100.
    std::vector<float> climbing{20, 20, 10};
    // Ten steps of a quarter lead from 10 to 93.1, and the loop stops because the next would give
    // 116.4. The track is then 13 trials long with its one trough at trial 3, so its last level
    // must not be marked.
    while (climbing.back() * 1.25f <= 100.0f)
        climbing.push_back(climbing.back() * 1.25f);
    const Dictionary demo = options(1, 4, "Troughs & Peaks", "Geometric");
    // One down at 10 by 1 to a trough at 9, up to a peak at 10, down to a trough at 9, up to a peak
    // at 10, then down past the minimum of 7.5: counted from the second reversal on.
    const std::vector<float> descending{10, 9, 10, 9, 10, 9, 8};
    // The second trough, at trial 4, and the second peak, at trial 5, are the ones used: (9 + 10)
    // / 2 = 9.5. The first of each, at trials 2 and 3, are left out, and so is the final descent.
    const Dictionary fromSecond = options(2, 4, "Troughs & Peaks", "Arithmetic");
    // The samples given here, one and then two below, equal the number of trials marked under the
    // run's own choices.
    const Dictionary atMaximum = outcome(false, "Above maximum", 1, 4, 1);
    const Dictionary atMinimum = outcome(false, "Below minimum", 2, 4, 2);
    // In 10, 10, 9 the last step went down and the next would have gone up past the maximum, so
    // trial 3 is a real turn and counts. The climbing track was already on its way up, so its last
    // level does not. A run that reached its end gets no extra line and takes its final level as
    // usual. With other choices the line on the ending comes last, after the run's estimate.
    const StaircaseCase cases[] = {
        {"the run's own choices", climbing, 10.0f, 1.0f, demo, choices("Troughs & Peaks", "Geometric"), {3},
         "Contrast = 10.000 */ 1.000\nNot reached: above the maximum, after 1 of 4 reversals", false, atMaximum},
        {"other choices, with the run's spread in its own form beside", climbing, 10.0f, 1.0f, demo,
         choices("Troughs", "Arithmetic"), {3},
         "Contrast = 10.000 ± 0.000 (Troughs, arithmetic mean)\n"
         "Run's estimate = 10.000 */ 1.000 (Troughs & Peaks, geometric mean)\n"
         "Not reached: above the maximum, after 1 of 4 reversals",
         true, atMaximum},
        {"the crossing step turned the track", {10, 10, 9}, 9.0f, 0.0f, options(1, 4, "Troughs", "Arithmetic"),
         choices("Troughs", "Arithmetic"), {3},
         "Contrast = 9.000 ± 0.000\nNot reached: above the maximum, after 1 of 4 reversals", false, atMaximum},
        {"troughs and peaks from the second reversal", descending, 9.5f, 0.5f, fromSecond,
         choices("Troughs & Peaks", "Arithmetic"), {4, 5},
         "Contrast = 9.500 ± 0.500\nNot reached: below the minimum, after 2 of 4 reversals", false, atMinimum},
        {"its troughs alone", descending, 9.5f, 0.5f, fromSecond, choices("Troughs", "Arithmetic"), {4},
         "Contrast = 9.000 ± 0.000 (Troughs, arithmetic mean)\n"
         "Run's estimate = 9.500 ± 0.500 (Troughs & Peaks, arithmetic mean)\n"
         "Not reached: below the minimum, after 2 of 4 reversals",
         true, atMinimum},
        {"a track that ended as asked is read as before", kTrack, 2.5f, 0.5f, options(1, 2, "Troughs", "Arithmetic"),
         choices("Troughs", "Arithmetic"), {9, 8}, "Contrast = 2.500 ± 0.500", false,
         outcome(true, "Last reversal", 2, 2, 2)},
        // Stopped with Escape after three trials at 20, 20 and 25: no reversal, no estimate, and the
        // last level is no reversal of the track.
        {"stopped before its first reversal", {20, 20, 25}, NAN, NAN, options(1, 4, "Troughs", "Arithmetic"),
         choices("Troughs", "Arithmetic"), {},
         "Contrast = undefined ± undefined\nNot reached: after 0 of 4 reversals, stopped by the user", false,
         outcome(false, "Stopped by the user", 0, 4, 0)},
        {"stopped after one reversal", {10, 9, 10, 11}, 9.0f, 0.0f, options(1, 4, "Troughs", "Arithmetic"),
         choices("Troughs", "Arithmetic"), {2},
         "Contrast = 9.000 ± 0.000\nNot reached: after 1 of 4 reversals, stopped by an error", false,
         outcome(false, "Stopped by an error", 1, 4, 1)},
    };
    for (const StaircaseCase& c : cases)
        expectStaircaseAnalysis(c);
}

// A session opens on the run's own choices; what the user then chooses stays with that track only.
TEST(StaircaseAnalysis, ATrackIsShownWithTheRunsChoicesUntilTheUserMakesOthers)
{
    // What the pane is set to. Of it, showReversals alone is to survive; the kind of reversals and
    // the mean come from the track.
    ReversalChoices shown = choices("Troughs", "Arithmetic");
    shown.showReversals = false;
    Dictionary demo = track(kTrack, 2.5f, 0.5f, options(1, 2, "Troughs & Peaks", "Geometric"));
    const ReversalChoices own = trackChoices(demo, shown);
    EXPECT_EQ(own.peakTroughReversals, "Troughs & Peaks");
    EXPECT_EQ(own.meanComputation, "Geometric");
    EXPECT_FALSE(own.showReversals) << "whether reversals are shown is the pane's";
    // The pane says Peaks and Geometric, yet a track without stored options falls back to Troughs
    // and Arithmetic, not to the pane's setting.
    const ReversalChoices none = trackChoices(track(kTrack, 2.5f, 0.5f), choices("Peaks", "Geometric"));
    EXPECT_EQ(none.peakTroughReversals, "Troughs") << "a run that stored no options";
    EXPECT_EQ(none.meanComputation, "Arithmetic");

    // Kept choices are stored in the set itself and from then on win over the run's options, while
    // runsOwnChoices still looks past them.
    keepTrackChoices(demo, choices("Troughs", "Arithmetic"));
    EXPECT_EQ(trackChoices(demo, shown).peakTroughReversals, "Troughs");
    EXPECT_EQ(trackChoices(demo, shown).meanComputation, "Arithmetic");
    EXPECT_EQ(runsOwnChoices(demo, shown).meanComputation, "Geometric");
    // Going back to the run's own choices removes the entry stored a moment ago.
    keepTrackChoices(demo, choices("Troughs & Peaks", "Geometric"));
    EXPECT_FALSE(demo.contains("AnalysisChoices")) << "the run's own choices need not be kept";
}

// The title decides: under another one both functions leave the set as it is, though its levels
// would give reversals.
TEST(StaircaseAnalysis, OnlyTheThresholdTrackIsAnalysed)
{
    Dictionary set = track(kTrack, 2.5f, 0.5f);
    set.setValue("TitleName", "Number of Reversals across trials");
    staircaseAdditionalAnalysis(set, choices("Troughs", "Arithmetic"));
    adjustmentAdditionalAnalysis(set, choices("Troughs", "Arithmetic"));
    EXPECT_FALSE(set.contains("Markers"));
    EXPECT_FALSE(set.contains("Legends"));
}

// The reversals of 3, 2, 4 are 2 at trial 2 and the final 4 at trial 3. One reversal gives 4 ± 0
// and two give 3 ± 1, each 0.5 away from the run's 3.5 ± 0.5 in both mean and spread. The
// adjustment takes the larger count, where the staircase with the same numbers takes the smaller.
// Marked trials stand in rising order here, unlike the staircase's troughs.
TEST(AdjustmentAnalysis, OneListOfReversalsWhereTiesTakeTheLargerCount)
{
    Dictionary tied = track({3, 2, 4}, 3.5f, 0.5f);
    adjustmentAdditionalAnalysis(tied, choices("Troughs", "Arithmetic"));
    EXPECT_EQ(tied.dictionaryValue("Markers").value("X"), Value(Array{2, 3}));
    EXPECT_EQ(tied.dictionaryValue("Legends").value("Text"), Value(Array{"Contrast = 3.000 ± 1.000"}));
    EXPECT_FALSE(tied.dictionaryValue("Legends").contains("TextColor"));

    Dictionary stored = track(kTrack, 3.0f, 0.0f, options(1, 1, "Troughs", "Arithmetic"));
    ReversalChoices geometric = choices("Troughs", "Geometric");
    // Hidden markers are still worked out: X is filled as usual, and "Show" alone turns false.
    geometric.showReversals = false;
    adjustmentAdditionalAnalysis(stored, geometric);
    EXPECT_EQ(stored.dictionaryValue("Markers").value("X"), Value(Array{9}));
    EXPECT_EQ(stored.dictionaryValue("Markers").value("Show"), Value(false));
    // The legend names the mean but no kind of reversal, since an adjustment has one list of them.
    // The single reversal, 3 at trial 9, has a geometric spread of 1 and an arithmetic one of 0.
    EXPECT_EQ(stored.dictionaryValue("Legends").value("Text"),
              Value(Array{"Contrast = 3.000 */ 1.000 (geometric mean)", "Run's estimate = 3.000 ± 0.000 (arithmetic mean)"}));
    EXPECT_TRUE(stored.dictionaryValue("Legends").contains("TextColor")) << "not the run's own mean";
}

// An adjustment whose trials ran out: never confirmed, it shows no setting; adaptive, it takes the
// reversals the run used and not the value last shown.
TEST(AdjustmentAnalysis, AnAdjustmentWhoseStepsRanOutShowsNoSettingOrTheReversalsItHad)
{
    // The levels rise by a factor of 1.2 without a turn. The last value, 5.76, is recorded, but
    // the legend does not offer it as a setting.
    Dictionary unset = trackWithOutcome({4, 4.8f, 5.76f}, NAN, NAN, {},
                                        Dictionary{{"Reached", false}, {"Ending", "Out of steps"}, {"Last Value", 5.76f}});
    adjustmentAdditionalAnalysis(unset, choices("Troughs", "Arithmetic"));
    EXPECT_EQ(unset.dictionaryValue("Markers").value("X"), Value(Array{}));
    EXPECT_EQ(unset.dictionaryValue("Legends").value("Text"),
              Value(Array{"Contrast not set: steps ran out, never confirmed"}));

    // Reversals at 11 (trial 2) and 10 (trial 3), then up twice to 12 when the trials ran out.
    Dictionary adaptive = trackWithOutcome({10, 11, 10, 11, 12}, 10.5f, 0.5f, {}, outcome(false, "Out of steps", 3, 6, 2));
    adjustmentAdditionalAnalysis(adaptive, choices("Troughs", "Arithmetic"));
    // Two samples were recorded, so trials 2 and 3 are taken: (11 + 10) / 2 = 10.5 with a spread
    // of 0.5. Taking the final 12 as well would change both numbers.
    EXPECT_EQ(adaptive.dictionaryValue("Markers").value("X"), Value(Array{2, 3}));
    EXPECT_EQ(adaptive.dictionaryValue("Legends").value("Text"),
              Value(Array{"Contrast = 10.500 ± 0.500", "Not reached: steps ran out, after 3 of 6 reversals"}));

    // Stopped by the user: never confirmed, no setting; adaptive, the reversals it had.
    Dictionary stopped = trackWithOutcome({4, 4.8f}, NAN, NAN, {},
                                          Dictionary{{"Reached", false}, {"Ending", "Stopped by the user"}, {"Last Value", 4.8f}});
    adjustmentAdditionalAnalysis(stopped, choices("Troughs", "Arithmetic"));
    EXPECT_EQ(stopped.dictionaryValue("Legends").value("Text"), Value(Array{"Contrast not set: stopped by the user"}));
    Dictionary stoppedAdaptive =
        trackWithOutcome({10, 11, 10, 11, 12}, 10.5f, 0.5f, {}, outcome(false, "Stopped by the user", 3, 6, 2));
    adjustmentAdditionalAnalysis(stoppedAdaptive, choices("Troughs", "Arithmetic"));
    EXPECT_EQ(stoppedAdaptive.dictionaryValue("Markers").value("X"), Value(Array{2, 3}));
    // A stop by the user is named after the count of reversals, while steps that ran out are named
    // before it.
    EXPECT_EQ(stoppedAdaptive.dictionaryValue("Legends").value("Text"),
              Value(Array{"Contrast = 10.500 ± 0.500", "Not reached: after 3 of 6 reversals, stopped by the user"}));
}

}  // namespace
}  // namespace tp
