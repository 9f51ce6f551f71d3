#pragma once
// The statistics by which the answers of a session are told from chance: a test for a trend with
// the level and a binomial test of the answers as a whole. Stateless; safe on any thread.

#include "methods/estimates/TestedLevels.h"

#include <optional>
#include <span>

namespace tp {

// Scores are stored in single precision: a score that equals chance must not read as above it.
inline constexpr double kScoreTolerance = 1e-3;  // percentage points
// The level at which each test shows what it tests.
inline constexpr double kChanceTestLevel = 0.05;

// The direction in which the function fitted to the answers rises with the level: the one its
// tag names, or either when the direction was chosen from the answers themselves (a family named
// without one), which the test then weighs on both sides.
enum class Rise { Increasing, Decreasing, Either };
// The direction of a psychometric tag, as the function table gives it.
Rise riseOfTag(long tag);

// Whether the answers depend on the level: a one-sided test for a trend in the proportions over the
// ranks of the levels tested (Cochran-Armitage's statistic, its p exact given the answers counted,
// or from the normal distribution for a large design), against a proportion that is the same at
// every level, as answers at chance give it whatever the chance level (a random responder of
// yes/no included). Answers that are all the same never show a trend.
struct LevelDependence {
    bool judged = false;  // at least two levels with counted answers
    double scoredTrials = 0.0;
    double z = 0.0;  // the trend's standard score, with a continuity correction (normal approximation)
    double p = 1.0;  // the probability of a trend as large under a constant proportion
    // Not shown at the 5 % level: the answers may as well come from an observer at chance.
    bool notShown = false;
    // The design's trials are too few for an observer whose answers rise steadily from chance to
    // the top across the levels tested to show it, so that a mark is expected even of such an
    // observer.
    bool tooFewTrials = false;
};

// The trend test alone (see LevelDependence), chance being the proportion of the lowest answers of
// the steady observer that judges the design.
LevelDependence judgeLevelDependence(std::span<const TestedLevel> levels, Rise rise, double chanceLevel);

// Whether the answers as a whole lie above or below chance: the exact binomial probabilities, at the
// chance level, of as many counted answers or more and of as few or fewer. Judged where chance is
// above 0 (alternatives, intervals); each tail at the 5 % level.
struct OverallAboveChance {
    bool judged = false;
    double p = 1.0;       // as many or more
    double pBelow = 1.0;  // as few or fewer
    bool notShown = false;  // not shown above chance
    bool above() const { return judged && p < kChanceTestLevel; }
    bool below() const { return judged && pBelow < kChanceTestLevel; }
};

// The binomial test of the answers counted at the levels tested, against the chance level (a
// proportion).
OverallAboveChance judgeOverallAboveChance(std::span<const TestedLevel> levels, double chanceLevel);

// The fewest of n answers counted that the binomial test shows above chance; none when even all n
// would not.
std::optional<int> fewestShownAboveChance(int n, double chanceLevel);

}  // namespace tp
