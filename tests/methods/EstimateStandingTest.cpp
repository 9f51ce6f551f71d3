// The judgement of a psychometric estimate against the levels tested and the chance level, the
// words every place that shows the estimate uses for it, and the keys a method's fit carries.

#include "methods/estimates/EstimateRecord.h"
#include "methods/estimates/EstimateStanding.h"
#include "methods/estimates/FitRefusals.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/fitting/PsychometricFunctions.h"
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

// Counted answers per level: the level and how many of n answers were correct (or yes).
std::vector<TestedLevel> counted(std::initializer_list<std::pair<double, int>> levels, int n)
{
    std::vector<TestedLevel> tested;
    for (const auto& [level, correct] : levels)
        tested.push_back({level, 100.0 * correct / n, double(n)});
    return tested;
}

TEST(EstimateStanding, AnswersThatDoNotRiseWithTheLevelAreMarkedWhateverTheChanceLevel)
{
    struct Case {
        const char* name;
        std::vector<TestedLevel> levels;
        Rise rise;
        double chance;
        bool judged, notShown, tooFewTrials;
    };
    const Case cases[] = {
        // Two levels right twice each, the others half right: no level "never above chance", and
        // still no sign that the answers followed the level.
        {"Bayesian at chance, 6 of 12 right", {{5, 100, 2}, {10, 25, 4}, {15, 100, 2}, {20, 25, 4}}, Rise::Increasing,
         0.5, true, true, true},
        // In yes/no chance is 0 %: every level is "above chance" for a random responder.
        {"plaid at chance", counted({{0, 2}, {2, 1}, {4, 2}, {6, 1}, {8, 2}}, 3), Rise::Increasing, 0.0, true, true,
         false},
        {"plaid seen", counted({{0, 0}, {2, 0}, {4, 2}, {6, 3}, {8, 3}}, 3), Rise::Increasing, 0.0, true, false, false},
        {"always yes", counted({{0, 3}, {2, 3}, {4, 3}, {6, 3}, {8, 3}}, 3), Rise::Increasing, 0.0, true, true, false},
        {"always wrong", counted({{0.5, 0}, {1.375, 0}, {2.25, 0}, {3.125, 0}, {4, 0}}, 3), Rise::Increasing, 0.5,
         true, true, true},
        // The direction is the fitted function's: a fall is no rise.
        {"falling, for a falling function", counted({{1, 3}, {2, 3}, {3, 1}, {4, 0}, {5, 0}}, 3), Rise::Decreasing,
         0.0, true, false, false},
        {"falling, for a rising function", counted({{1, 3}, {2, 3}, {3, 1}, {4, 0}, {5, 0}}, 3), Rise::Increasing,
         0.0, true, true, false},
        // Many answers: a small steady rise shows, and the design is long enough.
        {"many trials", counted({{1, 52}, {2, 58}, {3, 66}, {4, 70}}, 100), Rise::Increasing, 0.5, true, false, false},
        {"one level tested", counted({{30, 2}}, 3), Rise::Increasing, 0.5, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelDependence dependence = judgeLevelDependence(c.levels, c.rise, c.chance);
        EXPECT_EQ(dependence.judged, c.judged);
        EXPECT_EQ(dependence.notShown, c.notShown) << "p = " << dependence.p;
        EXPECT_EQ(dependence.tooFewTrials, c.tooFewTrials);
    }
    // The orientation demo's tilts, 1, 2, 3, 3 and 3 of 3 right: by hand, the trend over the ranks
    // is 5 against a variance of 0.8 x 0.2 x 30, z = (5 - 0.5) / sqrt(4.8) = 2.054; exactly, the
    // three wrong answers fall on ranks summing to 1 or less in 10 of the C(15, 3) = 455 ways.
    const LevelDependence orientation =
        judgeLevelDependence(counted({{0.5, 1}, {1.375, 2}, {2.25, 3}, {3.125, 3}, {4, 3}}, 3), Rise::Increasing, 0.5);
    EXPECT_NEAR(orientation.z, 2.054, 1e-3);
    EXPECT_NEAR(orientation.p, 10.0 / 455.0, 1e-12);
    EXPECT_EQ(orientation.scoredTrials, 15);
}

TEST(EstimateStanding, AMarkNamesTheFigureThatDecidedIt)
{
    const std::vector<TestedLevel> plaid = counted({{0, 2}, {2, 1}, {4, 2}, {6, 1}, {8, 2}}, 3);
    EXPECT_EQ(standingPhrases(judgeEstimate(5.96, plaid, 0.0, EstimateEvidence{}), "threshold"),
              QStringList{"answers not shown to depend on the level (trend test p = 0.57)"});
    // Without evidence the answers' dependence is not judged.
    EXPECT_EQ(standingPhrases(judgeEstimate(5.96, plaid, 0.0), "threshold"), QStringList{});

    const std::vector<TestedLevel> bayesian = {{5, 100, 2}, {10, 25, 4}, {15, 100, 2}, {20, 25, 4}};
    const EstimateEvidence posterior{Rise::Increasing, PosteriorSpread{4.9, 5.77}};
    const EstimateStanding standing = judgeEstimate(15.77, bayesian, 0.5, posterior);
    EXPECT_FALSE(standing.isSound());
    const QStringList phrases = standingPhrases(standing, "alpha");
    ASSERT_EQ(phrases.size(), 4);
    EXPECT_TRUE(phrases[0].startsWith("answers not shown to depend on the level (trend test p = ")) << phrases[0].toStdString();
    EXPECT_EQ(phrases[1], "answers not shown to be above chance (binomial test p = 0.61)");
    EXPECT_EQ(phrases[2], "the posterior on alpha still spreads 4.9 (sd; the prior's 5.8)");
    // Say what the design can show: answers above chance, not a rise with the level.
    EXPECT_EQ(phrases[3], "12 scored trials can show answers above chance (10 or more right) but are too few to show "
                          "a steady rise with the level");

    // Answers always wrong are below chance: said so, and never that the trials were too few.
    EXPECT_EQ(standingPhrases(judgeEstimate(27.0, tilts({0, 0, 0, 0, 0}), 0.5, EstimateEvidence{}), "threshold"),
              (QStringList{"threshold outside the levels tested (0.5 to 4)", "performance never above chance (50 %)",
                           "answers below chance (binomial test p < 0.001): the response keys may have been swapped "
                           "or the instruction misread"}));

    Dictionary fitting{{"FittingFunction", 1}, {kAlphaPosteriorStdKey, 4.9}, {kAlphaPriorStdKey, 5.77}};
    addStandingToFitting(fitting, judgeEstimate(15.77, bayesian, 0.5, evidenceOfFitting(fitting)), "alpha");
    EXPECT_EQ(fitting.value(kAnswersAtChanceKey), Value(true));
    EXPECT_EQ(fitting.value(kTooFewTrialsKey), Value(true));
    // Its levels followed the answers: the answers as a whole are weighed against chance too, 6 or
    // more of 12 at a half being likely (p = 1 - 1586 / 4096).
    EXPECT_NEAR(fitting.doubleValue(kAboveChancePKey), 1.0 - 1586.0 / 4096.0, 1e-9);
    EXPECT_TRUE(fitting.stringValue(kFittingNoteKey).contains("answers not shown to be above chance (binomial test p = 0.61)"));
    EXPECT_NEAR(fitting.doubleValue(kBelowChancePKey), 2510.0 / 4096.0, 1e-9) << "6 or fewer of 12";
    EXPECT_EQ(fitting.value(kChanceFindingKey), Value("Not Told From Chance"));
    EXPECT_GE(fitting.doubleValue(kTrendPKey), 0.05);
    EXPECT_TRUE(fitting.stringValue(kFittingNoteKey).startsWith("Answers not shown to depend on the level"));
    EXPECT_EQ(fitting.value(kNeverAboveChanceKey), Value(false)) << "the old rule's finding is kept as it was";
}

TEST(EstimateStanding, AFitThatRanAwayIsNoEstimate)
{
    struct Case {
        const char* name;
        double alpha, beta;
        long tag;
        std::vector<TestedLevel> levels;
        QString reason;
    };
    const std::vector<TestedLevel> dots = counted({{-40, 1}, {-24, 2}, {-8, 1}, {8, 2}, {24, 1}, {40, 2}}, 3);
    const Case cases[] = {
        {"dots at chance", -99021295651212.95, 207142039302693.75, 5, dots,
         "alpha -9.90213e+13 lies far outside the levels tested (-40 to 40)"},
        {"spread far wider than the levels", 3.0, 5000.0, 5, dots, "beta 5000 is far wider than the levels tested (-40 to 40)"},
        // Twice the span of the coherences wide: the curve rises by less than a quarter across them.
        {"a nearly flat logistic", -8.7, 419.2, 5, dots, "beta 419.2 is far wider than the levels tested (-40 to 40)"},
        {"a shallow logistic, still a rise", -8.7, 150.0, 5, dots, QString()},
        {"not a number", std::nan(""), 1.0, 1, tilts({0, 50, 100, 100, 100}), "alpha nan is not a finite number"},
        {"infinite beta", 2.0, INFINITY, 1, tilts({0, 50, 100, 100, 100}), "beta inf is not a finite number"},
        // The always-wrong tilt fit lies outside the tilts, but near them: an estimate, marked.
        {"outside, but near", 28.26, 18.52, 1, tilts({0, 0, 0, 0, 0}), QString()},
        // A Weibull's beta is an exponent, not a width in units of the level.
        {"steep Weibull", 2.0, 400.0, 1, tilts({50, 50, 100, 100, 100}), QString()},
        {"sound", 1.8, 3.0, 1, tilts({50, 66.7, 100, 100, 100}), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runawayFitReason(c.alpha, c.beta, c.tag, c.levels), c.reason);
    }
    EXPECT_EQ(notFittedPhrase("alpha nan is not a finite number"), "not fitted: alpha nan is not a finite number");
}

// What the answers as a whole say of chance, where chance is above 0: the 2AFC orientation demo's
// five tilts, three answers each.
TEST(EstimateStanding, TheAnswersAreWeighedAgainstChanceAndTheMarkSaysWhichHolds)
{
    struct Case {
        const char* name;
        std::vector<TestedLevel> levels;
        double chance;
        ChanceFinding finding;
        bool tooFewToTell, tooFewToPlace;
    };
    const auto tilt = [](std::initializer_list<int> right) {
        std::vector<TestedLevel> levels;
        double level = 0.5;
        for (int r : right) {
            levels.push_back({level, 100.0 * r / 3, 3});
            level += 0.875;
        }
        return levels;
    };
    const Case cases[] = {
        {"right from 2.25 on, 1 and 2 of 3 below", tilt({1, 2, 3, 3, 3}), 0.5, ChanceFinding::Nothing, false, false},
        // 13 of 15 right (p = 0.004 above chance), without a trend the 15 answers can show.
        {"right from 2.25 on, guessing below", tilt({2, 2, 3, 3, 3}), 0.5, ChanceFinding::AboveChanceLevelNotShown,
         false, true},
        {"always right", tilt({3, 3, 3, 3, 3}), 0.5, ChanceFinding::AboveChanceLevelNotShown, false, true},
        {"always wrong", tilt({0, 0, 0, 0, 0}), 0.5, ChanceFinding::BelowChance, false, false},
        {"random", tilt({2, 1, 2, 1, 2}), 0.5, ChanceFinding::NotToldFromChance, true, false},
        // Yes/no has no chance above 0 to test against: the trend decides alone.
        {"yes/no at random", tilt({2, 1, 2, 1, 2}), 0.0, ChanceFinding::NotToldFromChance, false, false},
        {"yes/no seen", tilt({0, 0, 2, 3, 3}), 0.0, ChanceFinding::Nothing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EstimateStanding standing = judgeEstimate(std::nullopt, c.levels, c.chance, EstimateEvidence{});
        EXPECT_EQ(standing.chance, c.finding) << "trend p = " << standing.dependence.p << ", binomial p = "
                                              << standing.overall.p << " / " << standing.overall.pBelow;
        Dictionary fitting;
        addStandingToFitting(fitting, standing, "threshold");
        EXPECT_EQ(fitting.value(kTooFewTrialsKey), Value(c.tooFewToTell));
        EXPECT_EQ(fitting.value(kTooFewTrialsToPlaceKey), Value(c.tooFewToPlace));
        EXPECT_EQ(fitting.contains(kAboveChancePKey), c.chance > 0);
        // Answers a test shows above chance are never said to be possibly at chance.
        if (standing.overall.above()) {
            EXPECT_FALSE(fitting.stringValue(kFittingNoteKey).contains("tell an observer from chance"));
        }
    }
    const EstimateStanding seen = judgeEstimate(2.0, tilt({2, 2, 3, 3, 3}), 0.5, EstimateEvidence{});
    EXPECT_NEAR(seen.overall.p, (105.0 + 15.0 + 1.0) / 32768.0, 1e-12) << "13 or more of 15 at a half";
    EXPECT_EQ(standingPhrases(seen, "threshold"),
              (QStringList{"answers above chance (binomial test p = 0.004) but not shown to depend on the level "
                           "(trend test p = 0.11)",
                           "15 scored trials are too few to place the threshold well"}));
}

TEST(EstimateStanding, AFlatFitsThresholdAtInfinityIsNoEstimate)
{
    const std::vector<TestedLevel> plaid = counted({{0, 1}, {2, 3}, {4, 1}, {6, 0}, {8, 2}}, 3);
    // The plaid demo's random yes/no answers: a Weibull so flat that it never meets the criterion
    // anywhere finite.
    double threshold = 0.0, slope = 0.0;
    EXPECT_EQ(PsychometricCriterion(5.05, 6.6e-15, 0.0, 0.01, 0.75, 1, &threshold, &slope), kCriterionNoBracket);
    const CriterionThreshold flat = thresholdAtCriterion(5.05, 6.6e-15, 0.0, 0.01, 0.75, 1, plaid);
    EXPECT_FALSE(flat.found);
    EXPECT_EQ(flat.refusal, "the fitted function reaches the criterion at no finite level");

    struct Case {
        const char* name;
        double threshold, slope;
        QString reason;
    };
    const Case cases[] = {
        {"infinite", INFINITY, 0.0, "the fitted function reaches the criterion at no finite level"},
        {"not a number", std::nan(""), 0.1, "the threshold is not a number"},
        {"flat", 5.0, 0.0, "the slope at the threshold is zero: the fitted function is flat"},
        {"a slope that is no number", 5.0, std::nan(""), "the slope at the threshold is not a finite number"},
        {"far beyond the levels", 1e9, 1e-12, "threshold 1e+09 lies far outside the levels tested (0 to 8)"},
        {"outside, but near", 12.0, 0.02, QString()},
        {"sound", 3.5, 0.12, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thresholdRefusalReason(c.threshold, c.slope, plaid), c.reason);
    }
}

// One rule for every number a fit shows: the quick fit's parameters, and a bootstrap's mean with the
// spread of its resampled fits. The plaid demo's 1, 0, 1, 0, 2 yes of 3, bootstrapped, gave beta
// 125980 +- 708552, threshold 41.90 +- 112.42 and slope 1201.93 +- 6557.85 (% per unit).
TEST(EstimateStanding, OneRuleJudgesEveryNumberOfAFitAndTheSpreadOfABootstrap)
{
    const std::vector<TestedLevel> plaid = counted({{0, 1}, {2, 0}, {4, 1}, {6, 0}, {8, 2}}, 3);
    const std::vector<TestedLevel> dots = counted({{-40, 0}, {-24, 0}, {-8, 1}, {8, 2}, {24, 3}, {40, 3}}, 3);
    struct FitCase {
        const char* name;
        FittedValue alpha, beta;
        long tag;
        const std::vector<TestedLevel>& levels;
        QString reason;
    };
    const FitCase fits[] = {
        {"a Weibull beta that ran away", {8.1, 2.0}, {125980.0, 708552.0}, 1, plaid,
         "beta 125980 has a spread (sd 708552) many times its value"},
        {"a Weibull bootstrap that may be read", {1.8, 0.3}, {3.2, 1.5}, 1, plaid, QString()},
        // A steep Weibull fitted once is a step between two levels, not a number outside all reason.
        {"a steep Weibull, fitted once", 2.0, 400.0, 1, plaid, QString()},
        {"a logistic width spread over the levels", {0.0, 5.0}, {8.0, 400.0}, 5, dots,
         "beta 8 has a spread (sd 400) far wider than the levels tested (-40 to 40)"},
        {"a position spread over the levels", {2.0, 900.0}, {8.0, 3.0}, 5, dots,
         "alpha 2 has a spread (sd 900) far wider than the levels tested (-40 to 40)"},
        {"a spread that is no number", {2.0, std::nan("")}, {8.0, 3.0}, 5, dots,
         "the spread of alpha (sd nan) is not a finite number"},
        {"a logistic bootstrap that may be read", {-3.0, 6.0}, {7.0, 4.0}, 5, dots, QString()},
    };
    for (const FitCase& c : fits) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runawayFitReason(c.alpha, c.beta, c.tag, c.levels), c.reason);
    }

    struct ThresholdCase {
        const char* name;
        FittedValue threshold, slope;
        QString reason;
    };
    const ThresholdCase thresholds[] = {
        {"a threshold spread far over the contrasts", {41.9, 112.42}, {0.1202, 0.0656},
         "threshold 41.9 has a spread (sd 112.42) far wider than the levels tested (0 to 8)"},
        {"a slope spread over many times its value", {3.5, 0.8}, {0.12, 0.5},
         "the slope 12 has a spread (sd 50) many times its value"},
        {"a bootstrap's threshold that may be read", {3.5, 0.8}, {0.12, 0.05}, QString()},
    };
    for (const ThresholdCase& c : thresholds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thresholdRefusalReason(c.threshold, c.slope, plaid), c.reason);
    }
}

// Every reader of a fit takes its threshold alike: found wherever the function meets the criterion,
// refused with a reason where it meets it nowhere or nowhere near the levels.
TEST(EstimateStanding, AThresholdAtTheCriterionIsFoundOrRefusedWithItsReason)
{
    const std::vector<TestedLevel> dots = counted({{-40, 0}, {-24, 0}, {-8, 1}, {8, 2}, {24, 3}, {40, 3}}, 3);
    // The dots demo's sighted fit: alpha below zero, its threshold above.
    const CriterionThreshold found = thresholdAtCriterion(-47.26, 63.36, 0.0, 0.01, 0.75, 5, dots);
    ASSERT_TRUE(found.found);
    EXPECT_TRUE(found.refusal.isEmpty());
    EXPECT_NEAR(found.threshold, 24.93, 0.01);
    EXPECT_GT(found.slope, 0.0);

    struct Case {
        const char* name;
        double alpha, beta, gamma, delta, criterion;
        long tag;
        QString reason;
    };
    const Case cases[] = {
        {"the criterion at chance", 2.0, 3.0, 0.5, 0.0, 0.5, 1,
         "the criterion (50 %) lies outside the fitted function's range (50 % to 100 %)"},
        {"the criterion at the top", 2.0, 3.0, 0.5, 0.02, 0.98, 1,
         "the criterion (98 %) lies outside the fitted function's range (50 % to 98 %)"},
        {"a Weibull so flat it meets the criterion nowhere", 5.05, 6.6e-15, 0.0, 0.01, 0.75, 1,
         "the fitted function reaches the criterion at no finite level"},
        {"a function nothing evaluates", 2.0, 3.0, 0.5, 0.0, 0.75, 13,
         "the fitted function reaches the criterion at no finite level"},
        {"a threshold far beyond the levels", 2000.0, 1.0, 0.0, 0.01, 0.75, 5,
         "threshold 2001.14 lies far outside the levels tested (-40 to 40)"},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CriterionThreshold at =
            thresholdAtCriterion(c.alpha, c.beta, c.gamma, c.delta, c.criterion, c.tag, dots);
        EXPECT_FALSE(at.found);
        EXPECT_EQ(at.refusal, c.reason);
    }
}

TEST(EstimateStanding, ARefusedFitOfAnObserverWhoSawSaysWhereTheScoresStep)
{
    const std::vector<TestedLevel> step = counted({{0.5, 0}, {1.375, 1}, {2.25, 3}, {3.125, 3}, {4, 3}}, 3);
    EXPECT_EQ(scoresStepPhrase(step, judgeEstimate(std::nullopt, step, 0.5, EstimateEvidence{})),
              "the scores rise from 33.3 % at 1.375 to 100 % at 2.25");
    const std::vector<TestedLevel> falling = counted({{1, 3}, {2, 3}, {3, 0}, {4, 0}}, 4);
    EXPECT_EQ(scoresStepPhrase(falling, judgeEstimate(std::nullopt, falling, 0.0, EstimateEvidence{Rise::Either, std::nullopt})),
              "the scores fall from 75 % at 2 to 0 % at 3");
    // Of answers not told from chance the scores say nothing to place.
    const std::vector<TestedLevel> random = counted({{0.5, 2}, {1.375, 1}, {2.25, 2}, {3.125, 1}, {4, 2}}, 3);
    EXPECT_EQ(scoresStepPhrase(random, judgeEstimate(std::nullopt, random, 0.5, EstimateEvidence{})), QString());
}

// The record a fit keeps is what every reader judges again: the direction the run judged in, and
// the estimate it judged, read back give the same words.
TEST(EstimateStanding, TheRecordKeepsWhatTheJudgementWeighed)
{
    const std::vector<TestedLevel> levels = counted({{1, 1}, {2, 2}, {3, 1}, {4, 3}, {5, 2}}, 3);
    Dictionary fitting{{"FittingFunction", 2}, {"Chance Level", 0.5}};
    const EstimateStanding run = judgeEstimate(4.2, levels, 0.5, EstimateEvidence{Rise::Either, std::nullopt});
    addStandingToFitting(fitting, run, "threshold");
    EXPECT_EQ(fitting.value(kJudgedDirectionKey), Value("Either"));
    EXPECT_EQ(fitting.value(kJudgedEstimateKey), Value("threshold"));
    const EstimateEvidence read = evidenceOfFitting(fitting);
    EXPECT_EQ(read.rise, Rise::Either) << "not the decreasing direction of the stored function";
    EXPECT_EQ(asSentence(standingPhrases(judgeEstimate(4.2, levels, 0.5, read), judgedEstimateName(fitting))),
              fitting.stringValue(kFittingNoteKey));
    // A record made before the direction was kept reads it from its function.
    EXPECT_EQ(evidenceOfFitting(Dictionary{{"FittingFunction", 2}}).rise, Rise::Decreasing);
    EXPECT_EQ(judgedEstimateName(Dictionary{{kTrainingTrialsKey, 2}}), "alpha");
    EXPECT_EQ(judgedEstimateName(Dictionary{{"FittingFunction", 1}}), "threshold");
    EXPECT_EQ(riseOfTag(21), Rise::Decreasing);
    EXPECT_EQ(riseOfTag(17), Rise::Increasing);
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
