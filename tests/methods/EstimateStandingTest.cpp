// The judgement of a psychometric estimate against the levels tested and the chance level, the
// words every place that shows the estimate uses for it, and the keys a method's fit carries.

#include "methods/fitting/EstimateStanding.h"
#include "model/values/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tp {
namespace {

// The orientation demo's tilts, scored as percent correct.
std::vector<TestedLevel> tilts(std::initializer_list<double> percents)
{
    std::vector<TestedLevel> levels;
    double tilt = 0.5;
    for (double percent : percents) {
        levels.push_back({tilt, percent, 3});
        tilt += 0.875;
    }
    return levels;
}

TEST(EstimateStanding, JudgesTheEstimateAgainstTheLevelsTestedAndTheAnswersAgainstChance)
{
    struct Case {
        const char* name;
        std::optional<double> estimate;
        std::vector<TestedLevel> levels;
        double chance;
        bool outside, neverAboveChance;
    };
    const std::vector<TestedLevel> seen = tilts({50, 66.7, 100, 100, 100});
    const Case cases[] = {
        {"inside, rising above chance", 1.2, seen, 0.5, false, false},
        {"below the lowest level", 0.3, seen, 0.5, true, false},
        {"above the highest level", 27.0, seen, 0.5, true, false},
        {"on the lowest level", 0.5, seen, 0.5, false, false},
        {"on the highest level", 4.0, seen, 0.5, false, false},
        // Levels are kept in single precision, estimates in double.
        {"on a level stored in single precision", 0.1, {{double(0.1f), 60, 3}, {double(0.3f), 90, 3}}, 0.5, false,
         false},
        {"always wrong: far above and never above chance", 27.0, tilts({0, 0, 0, 0, 0}), 0.5, true, true},
        {"at chance everywhere, estimate inside", 2.0, tilts({50, 50, 50, 50, 50}), 0.5, false, true},
        // A score of a third stored in single precision is at chance, not above it.
        {"a third in three alternatives", 2.0, tilts({double(100.0f / 3.0f), 0, 33.3333, 0, 0}), 1.0 / 3.0, false,
         true},
        {"one level a little above chance", 2.0, tilts({50, 50, 50, 50, 51}), 0.5, false, false},
        // Chance is the floor of a decreasing function too: falling scores rise above it at the start.
        {"decreasing, inside", 1.5, tilts({95, 80, 60, 50, 50}), 0.5, false, false},
        {"decreasing, never above chance", 1.5, tilts({50, 40, 50, 50, 30}), 0.5, false, true},
        {"yes/no at chance 0, never a yes", 0.0, {{-40, 0, 3}, {40, 0, 3}}, 0.0, false, true},
        {"a single level, the estimate on it", 30.0, {{30, 0, 12}}, 0.5, false, true},
        {"a single level, the estimate below it", 19.3, {{30, 0, 12}}, 0.5, true, true},
        // A level offered but never scored was not tested.
        {"levels without trials are left out", 10.0, {{1, 0, 0}, {20, 70, 5}, {30, 90, 7}}, 0.5, true, false},
        {"no estimate: the answers alone", std::nullopt, tilts({0, 0, 0, 0, 0}), 0.5, false, true},
        {"an estimate that is not a number", std::nan(""), seen, 0.5, true, false},
        {"nothing tested", 1.0, {{1, 0, 0}}, 0.5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EstimateStanding standing = judgeEstimate(c.estimate, c.levels, c.chance);
        EXPECT_EQ(standing.outsideTested, c.outside);
        EXPECT_EQ(standing.neverAboveChance, c.neverAboveChance);
        EXPECT_EQ(standing.estimateJudged, c.estimate.has_value());
        EXPECT_EQ(standing.isSound(), !c.outside && !c.neverAboveChance);
    }
}

TEST(EstimateStanding, SaysWhatItFoundInPlainWords)
{
    struct Case {
        const char* name;
        std::optional<double> estimate;
        std::vector<TestedLevel> levels;
        double chance;
        QStringList phrases;
    };
    const Case cases[] = {
        {"sound", 1.2, tilts({50, 66.7, 100, 100, 100}), 0.5, {}},
        {"always wrong", 27.0, tilts({0, 0, 0, 0, 0}), 0.5,
         {"threshold outside the levels tested (0.5 to 4)", "performance never above chance (50 %)"}},
        {"one level", 19.3, {{30, 0, 12}}, 0.5,
         {"threshold outside the one level tested (30)", "performance never above chance (50 %)"}},
        {"a third", std::nullopt, {{double(0.1f), 20, 3}, {double(0.7f), 30, 3}}, 1.0 / 3.0,
         {"performance never above chance (33.3333 %)"}},
        {"nothing tested", 1.0, {}, 0.5,
         {"threshold from no tested level", "performance never above chance (50 %)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(standingPhrases(judgeEstimate(c.estimate, c.levels, c.chance), "threshold"), c.phrases);
    }
    EXPECT_EQ(asSentence({"threshold outside the levels tested (0.5 to 4)", "performance never above chance (50 %)"}),
              "Threshold outside the levels tested (0.5 to 4); performance never above chance (50 %).");
    EXPECT_EQ(asSentence({}), QString());
}

TEST(EstimateStanding, NamesTheTrialsAnEstimateCameFromAfterTraining)
{
    EXPECT_EQ(scoredTrialsPhrase(2, 12), "estimated from trials 3 to 14 (trials 1 to 2 were training)");
    EXPECT_EQ(scoredTrialsPhrase(1, 1), "estimated from trial 2 (trial 1 was training)");
    EXPECT_EQ(scoredTrialsPhrase(0, 12), QString()) << "every trial was scored";
    EXPECT_EQ(scoredTrialsPhrase(2, 0), QString());
}

TEST(EstimateStanding, AFitCarriesTheJudgementAndANoteOnlyWhenThereIsSomethingToSay)
{
    Dictionary marked;
    addStandingToFitting(marked, judgeEstimate(27.0, tilts({0, 0, 0, 0, 0}), 0.5), "threshold");
    EXPECT_EQ(marked.value(kOutsideTestedLevelsKey), Value(true));
    EXPECT_EQ(marked.value(kNeverAboveChanceKey), Value(true));
    EXPECT_EQ(marked.stringValue(kFittingNoteKey),
              "Threshold outside the levels tested (0.5 to 4); performance never above chance (50 %).");

    Dictionary sound;
    addStandingToFitting(sound, judgeEstimate(1.2, tilts({50, 66.7, 100, 100, 100}), 0.5), "threshold");
    EXPECT_EQ(sound.value(kOutsideTestedLevelsKey), Value(false));
    EXPECT_EQ(sound.value(kNeverAboveChanceKey), Value(false));
    EXPECT_FALSE(sound.contains(kFittingNoteKey));

    // Without an estimate nothing is said of its place; a remark is a sentence of its own.
    Dictionary trained;
    addStandingToFitting(trained, judgeEstimate(std::nullopt, tilts({0, 0, 0, 0, 0}), 0.5), "alpha",
                         scoredTrialsPhrase(2, 12));
    EXPECT_FALSE(trained.contains(kOutsideTestedLevelsKey));
    EXPECT_EQ(trained.stringValue(kFittingNoteKey), "Performance never above chance (50 %). Estimated from trials 3 "
                                                    "to 14 (trials 1 to 2 were training).");
}

TEST(EstimateStanding, TestedLevelsComeFromParallelArrays)
{
    const Array counts{3, 0};
    const std::vector<TestedLevel> levels = testedLevels(Array{1.0, 2.0, 3.0}, Array{50.0, "NA", 75.0}, &counts);
    ASSERT_EQ(levels.size(), 2u) << "the level whose score is no number is left out";
    EXPECT_EQ(levels[0].trials, 3.0);
    EXPECT_EQ(levels[1].level, 3.0);
    EXPECT_EQ(levels[1].trials, 0.0) << "a count missing past the end is no trial";
    EXPECT_EQ(testedLevels(Array{1.0}, Array{50.0}, nullptr).front().trials, 1.0) << "without counts every level was tested";
}

}  // namespace
}  // namespace tp
