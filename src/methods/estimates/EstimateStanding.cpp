#include "methods/estimates/EstimateStanding.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Levels are stored in single precision and thresholds computed in double: an estimate on the
// edge of the levels tested is inside them.
constexpr double kLevelTolerance = 1e-6;  // relative to the largest magnitude of the two ends

// The finding of the tests on chance. Below chance is said first, whatever the trend. A trend
// shown is enough where the design fixed the levels; where they followed the answers, the answers
// must be above chance as a whole too.
ChanceFinding chanceFinding(const LevelDependence& dependence, const OverallAboveChance& overall, bool adaptive)
{
    const bool trend = dependence.judged && !dependence.notShown;
    if (overall.below())
        return ChanceFinding::BelowChance;
    if (trend && (!adaptive || !overall.judged || overall.above()))
        return ChanceFinding::Nothing;
    if (overall.above())
        return dependence.judged ? ChanceFinding::AboveChanceLevelNotShown : ChanceFinding::Nothing;
    if (!dependence.judged && !overall.judged)
        return ChanceFinding::Nothing;
    return ChanceFinding::NotToldFromChance;
}

}  // namespace

EstimateStanding judgeEstimate(std::optional<double> estimate, std::span<const TestedLevel> levels,
                               double chanceLevel, const std::optional<EstimateEvidence>& evidence)
{
    EstimateStanding standing;
    standing.chanceLevel = chanceLevel;
    standing.tested = testedRange(levels);
    double best = -INFINITY;
    for (const TestedLevel& level : levels)
        if (isTested(level))
            best = std::max(best, level.percentCorrect);
    standing.neverAboveChance = !(best > chanceLevel * 100.0 + kScoreTolerance);
    if (estimate) {
        const TestedRange& range = standing.tested;
        standing.estimateJudged = true;
        const double margin = kLevelTolerance * std::max(std::abs(range.lowest), std::abs(range.highest));
        const bool inside = range.any && *estimate >= range.lowest - margin && *estimate <= range.highest + margin;
        standing.outsideTested = !inside;
    }
    if (evidence) {
        standing.rise = evidence->rise;
        standing.dependence = judgeLevelDependence(levels, evidence->rise, chanceLevel);
        if (chanceLevel > 0.0)
            standing.overall = judgeOverallAboveChance(levels, chanceLevel);
        standing.posterior = evidence->posterior;
        standing.chance = chanceFinding(standing.dependence, standing.overall, evidence->adaptive);
    }
    return standing;
}

}  // namespace tp
