#include "methods/estimates/ChanceTests.h"

#include "methods/fitting/PsychometricFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tp {

namespace {

// A trend shown at the 5 % level, one-sided or two-sided: the standard score it needs.
constexpr double kTrendCriticalScore = 1.6448536269514722;
constexpr double kTwoSidedCriticalScore = 1.959963984540054;

// Counted answers at one rank of the levels tested: trials, and answers counted correct (or yes).
struct RankedCount {
    double score = 0.0;
    double trials = 0.0;
    double counted = 0.0;
};

// The tested levels in order of level, equal levels pooled, each scored by its rank; for a falling
// function the ranks run the other way, so that a trend in the expected direction is always a
// rise of the scores.
std::vector<RankedCount> rankedCounts(std::span<const TestedLevel> levels, Rise rise)
{
    const std::vector<TestedLevel> tested = scoredLevelsInOrder(levels);
    std::vector<RankedCount> ranked;
    for (std::size_t i = 0; i < tested.size(); ++i) {
        const TestedLevel& level = tested[i];
        if (i == 0 || level.level != tested[i - 1].level)
            ranked.push_back({double(ranked.size()), 0.0, 0.0});
        ranked.back().trials += level.trials;
        ranked.back().counted += level.trials * std::clamp(level.percentCorrect, 0.0, 100.0) / 100.0;
    }
    if (rise == Rise::Decreasing)
        for (RankedCount& r : ranked)
            r.score = double(ranked.size() - 1) - r.score;
    return ranked;
}

// The trend: the counted answers' sum of scores less its expectation under a constant proportion,
// and the variance of that sum; no variance when every answer is the same.
struct LevelTrend {
    double excess = 0.0;
    double variance = 0.0;
};

LevelTrend trendOf(const std::vector<RankedCount>& ranked)
{
    double trials = 0.0, counted = 0.0, scoreSum = 0.0;
    for (const RankedCount& r : ranked) {
        trials += r.trials;
        counted += r.counted;
        scoreSum += r.trials * r.score;
    }
    const double meanScore = scoreSum / trials;
    const double proportion = counted / trials;
    LevelTrend trend;
    double spread = 0.0;
    for (const RankedCount& r : ranked) {
        trend.excess += r.counted * (r.score - meanScore);
        spread += r.trials * (r.score - meanScore) * (r.score - meanScore);
    }
    trend.variance = proportion * (1.0 - proportion) * spread;
    return trend;
}

// The trend's standard score with a continuity correction: towards zero, or (two-sided) its size.
std::optional<double> trendScore(const LevelTrend& trend, bool twoSided)
{
    if (!(trend.variance > 1e-12))
        return std::nullopt;
    const double excess = twoSided ? std::abs(trend.excess) : trend.excess;
    return (excess - 0.5) / std::sqrt(trend.variance);
}

// Beyond this many steps the exact distribution gives way to the normal one, which is close by
// then: a session of hundreds of answers over many levels.
constexpr double kExactTrendBudget = 2e6;

// The exact probability of a trend at least as large, given how many answers were counted:
// every way of sharing them among the levels' trials is equally likely under a constant
// proportion (the conditional test for a trend, as Fisher's for two levels). None for counts that
// are not whole (an unsure answer counts half) or a design too large for the budget.
std::optional<double> exactTrendP(const std::vector<RankedCount>& ranked, bool twoSided)
{
    int total = 0;
    int counted = 0;
    long observed = 0;
    for (const RankedCount& r : ranked) {
        const double n = std::round(r.trials);
        const double k = std::round(r.counted);
        if (std::abs(n - r.trials) > 1e-6 || std::abs(k - r.counted) > 1e-3)
            return std::nullopt;
        total += int(n);
        counted += int(k);
        observed += long(k) * long(r.score);
    }
    const long highest = long(ranked.size() - 1) * counted;
    const double steps = double(ranked.size()) * (counted + 1) * double(highest + 1) * (double(total) / ranked.size() + 1);
    if (steps > kExactTrendBudget)
        return std::nullopt;
    // ways[k * (highest + 1) + t]: arrangements of k counted answers among the levels so far whose
    // scores sum to t.
    const std::size_t width = std::size_t(highest + 1);
    std::vector<double> ways(std::size_t(counted + 1) * width, 0.0);
    std::vector<double> next(ways.size());
    ways[0] = 1.0;
    for (const RankedCount& r : ranked) {
        const int n = int(std::round(r.trials));
        const long score = long(r.score);
        std::fill(next.begin(), next.end(), 0.0);
        for (int k = 0; k <= counted; ++k)
            for (std::size_t t = 0; t < width; ++t) {
                const double here = ways[std::size_t(k) * width + t];
                if (here == 0.0)
                    continue;
                double choose = 1.0;
                for (int c = 0; c <= n && k + c <= counted; ++c) {
                    next[std::size_t(k + c) * width + t + std::size_t(c * score)] += here * choose;
                    choose = choose * double(n - c) / double(c + 1);
                }
            }
        ways.swap(next);
    }
    const double* sums = &ways[std::size_t(counted) * width];
    double all = 0.0, mean = 0.0;
    for (std::size_t t = 0; t < width; ++t) {
        all += sums[t];
        mean += double(t) * sums[t];
    }
    mean /= all;
    const double distance = std::abs(double(observed) - mean) - 1e-9;
    double beyond = 0.0;
    for (std::size_t t = 0; t < width; ++t)
        if (twoSided ? std::abs(double(t) - mean) >= distance : long(t) >= observed)
            beyond += sums[t];
    return std::min(1.0, beyond / all);
}

// An observer whose answers rise steadily over the ranks, from chance at the lowest level tested
// to every answer at the highest, in the design's own trials.
std::vector<RankedCount> steadyRise(std::vector<RankedCount> ranked, double chanceLevel)
{
    const double last = double(ranked.size() - 1);
    for (RankedCount& r : ranked)
        r.counted = r.trials * (chanceLevel + (1.0 - chanceLevel) * r.score / last);
    return ranked;
}

double binomialTerm(int n, int i, double chance)
{
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) + i * std::log(chance)
                    + (n - i) * std::log1p(-std::min(chance, 1.0 - 1e-12)));
}

}  // namespace

Rise riseOfTag(long tag) { return isDecreasingTag(tag) ? Rise::Decreasing : Rise::Increasing; }

OverallAboveChance judgeOverallAboveChance(std::span<const TestedLevel> levels, double chanceLevel)
{
    OverallAboveChance overall;
    double trials = 0.0, counted = 0.0;
    for (const TestedLevel& level : levels)
        if (isTested(level) && std::isfinite(level.percentCorrect)) {
            trials += level.trials;
            counted += level.trials * std::clamp(level.percentCorrect, 0.0, 100.0) / 100.0;
        }
    const int n = int(std::round(trials));
    if (n == 0)
        return overall;
    overall.judged = true;
    // The tails from the answers counted, an unsure half answer never counting for more: rounded
    // down for the upper tail, up for the lower.
    const int k = int(std::floor(counted + 1e-6));
    const int kBelow = std::min(n, int(std::ceil(counted - 1e-6)));
    double tail = 0.0;
    for (int i = k; i <= n; ++i)
        tail += binomialTerm(n, i, chanceLevel);
    double below = 0.0;
    for (int i = 0; i <= kBelow; ++i)
        below += binomialTerm(n, i, chanceLevel);
    overall.p = std::min(1.0, tail);
    overall.pBelow = std::min(1.0, below);
    overall.notShown = !(overall.p < kChanceTestLevel);
    return overall;
}

LevelDependence judgeLevelDependence(std::span<const TestedLevel> levels, Rise rise, double chanceLevel)
{
    LevelDependence dependence;
    const std::vector<RankedCount> ranked = rankedCounts(levels, rise);
    for (const RankedCount& r : ranked)
        dependence.scoredTrials += r.trials;
    if (ranked.size() < 2)
        return dependence;
    dependence.judged = true;
    const bool twoSided = rise == Rise::Either;
    if (const std::optional<double> z = trendScore(trendOf(ranked), twoSided)) {
        dependence.z = *z;
        const std::optional<double> exact = exactTrendP(ranked, twoSided);
        dependence.p = exact ? *exact : (twoSided ? 1.0 : 0.5) * std::erfc(*z / std::numbers::sqrt2);
    }
    dependence.notShown = !(dependence.p < kChanceTestLevel);
    const std::optional<double> expected =
        trendScore(trendOf(steadyRise(ranked, std::clamp(chanceLevel, 0.0, 1.0))), false);
    dependence.tooFewTrials = !(expected && *expected >= (twoSided ? kTwoSidedCriticalScore : kTrendCriticalScore));
    return dependence;
}

std::optional<int> fewestShownAboveChance(int n, double chanceLevel)
{
    double tail = 0.0;
    for (int k = n; k >= 0; --k) {
        tail += binomialTerm(n, k, chanceLevel);
        if (!(tail < kChanceTestLevel))
            return k == n ? std::nullopt : std::optional(k + 1);
    }
    return 0;
}

}  // namespace tp
