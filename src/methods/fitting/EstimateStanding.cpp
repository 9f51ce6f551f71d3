#include "methods/fitting/EstimateStanding.h"

#include "methods/fitting/PsychometricFunctions.h"
#include "model/values/PropertyList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tp {

namespace {

// Scores are stored in single precision: a score that equals chance must not read as above it.
constexpr double kScoreTolerance = 1e-3;  // percentage points
// Levels are stored in single precision and thresholds computed in double: an estimate on the
// edge of the levels tested is inside them.
constexpr double kLevelTolerance = 1e-6;  // relative to the largest magnitude of the two ends
// A trend shown at the 5 % level, one-sided: the standard score it needs.
constexpr double kTrendLevel = 0.05;
constexpr double kTrendCriticalScore = 1.6448536269514722;
constexpr double kTwoSidedCriticalScore = 1.959963984540054;
// A position this many spans of the levels tested beyond them describes no curve seen there; a
// spread this many spans wide rises by less than a quarter of its range across them.
constexpr double kRunawaySpans = 10.0;
constexpr double kRunawaySpreadSpans = 2.0;

bool isTested(const TestedLevel& level) { return level.trials > 0.0 && std::isfinite(level.level); }

// A level or a percentage as a reader wants it: up to six significant digits, without the noise of
// single precision (a level stored as 0.1f reads 0.1).
QString readableNumber(double value) { return QString::number(value, 'g', 6); }
QString shortNumber(double value) { return QString::number(value, 'g', 2); }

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
    std::vector<TestedLevel> tested;
    for (const TestedLevel& level : levels)
        if (isTested(level) && std::isfinite(level.percentCorrect))
            tested.push_back(level);
    std::sort(tested.begin(), tested.end(), [](const TestedLevel& a, const TestedLevel& b) { return a.level < b.level; });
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
    overall.notShown = !(overall.p < kTrendLevel);
    return overall;
}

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

QString findingName(ChanceFinding finding)
{
    switch (finding) {
    case ChanceFinding::BelowChance:
        return QStringLiteral("Below Chance");
    case ChanceFinding::NotToldFromChance:
        return QStringLiteral("Not Told From Chance");
    case ChanceFinding::AboveChanceLevelNotShown:
        return QStringLiteral("Above Chance, Level Dependence Not Shown");
    case ChanceFinding::Nothing:
        break;
    }
    return QStringLiteral("None");
}

// "p = 0.41", "p = 0.004", "p < 0.001".
QString pText(double p)
{
    if (p < 0.001)
        return QStringLiteral("p < 0.001");
    return QStringLiteral("p = %1").arg(QString::number(p, 'f', p < 0.01 ? 3 : 2));
}

// "the levels tested (0.5 to 4)" or "the one level tested (30)".
QString testedRangeText(const EstimateStanding& range)
{
    return range.lowestTested == range.highestTested
               ? QStringLiteral("the one level tested (%1)").arg(readableNumber(range.lowestTested))
               : QStringLiteral("the levels tested (%1 to %2)")
                     .arg(readableNumber(range.lowestTested), readableNumber(range.highestTested));
}

double testedSpan(const EstimateStanding& range)
{
    return range.highestTested > range.lowestTested ? range.highestTested - range.lowestTested
                                                    : std::max(std::abs(range.highestTested), 1.0);
}

}  // namespace

Rise riseOfTag(long tag) { return isDecreasingTag(tag) ? Rise::Decreasing : Rise::Increasing; }

namespace {
constexpr std::array<std::pair<Rise, const char*>, 3> kRiseNames{
    {{Rise::Increasing, "Increasing"}, {Rise::Decreasing, "Decreasing"}, {Rise::Either, "Either"}}};
}  // namespace

QString riseName(Rise rise)
{
    for (const auto& [r, name] : kRiseNames)
        if (r == rise)
            return QString::fromLatin1(name);
    return {};
}

std::optional<Rise> riseOfName(const QString& name)
{
    for (const auto& [r, word] : kRiseNames)
        if (name == QLatin1String(word))
            return r;
    return std::nullopt;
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
    dependence.notShown = !(dependence.p < kTrendLevel);
    const std::optional<double> expected =
        trendScore(trendOf(steadyRise(ranked, std::clamp(chanceLevel, 0.0, 1.0))), false);
    dependence.tooFewTrials = !(expected && *expected >= (twoSided ? kTwoSidedCriticalScore : kTrendCriticalScore));
    return dependence;
}

namespace {

// A bootstrap's spread this many times its mean says the value was not measured: an exponent or a
// slope, which have no position to weigh their spread against.
constexpr double kRunawaySpreadRatio = 3.0;

QString spreadText(const QString& name, const FittedValue& fitted)
{
    return QStringLiteral("%1 %2 has a spread (sd %3)").arg(name, readableNumber(fitted.value),
                                                              readableNumber(*fitted.spread));
}

// Why a number is not finite, its spread included; empty when both are.
QString notFiniteReason(const QString& name, const FittedValue& fitted)
{
    if (!std::isfinite(fitted.value))
        return QStringLiteral("%1 %2 is not a finite number").arg(name, readableNumber(fitted.value));
    if (fitted.spread && !std::isfinite(*fitted.spread))
        return QStringLiteral("the spread of %1 (sd %2) is not a finite number").arg(name, readableNumber(*fitted.spread));
    return {};
}

// A position (in units of the level) beyond the levels tested, or spread far over them.
QString runawayPosition(const QString& name, const FittedValue& fitted, const EstimateStanding& range)
{
    const double span = testedSpan(range);
    if (fitted.value < range.lowestTested - kRunawaySpans * span || fitted.value > range.highestTested + kRunawaySpans * span)
        return QStringLiteral("%1 %2 lies far outside %3").arg(name, readableNumber(fitted.value), testedRangeText(range));
    if (fitted.spread && *fitted.spread > kRunawaySpans * span)
        return QStringLiteral("%1 far wider than %2").arg(spreadText(name, fitted), testedRangeText(range));
    return {};
}

// A number without a unit whose bootstrap spread is many times its value.
QString runawayRatio(const QString& name, const FittedValue& fitted)
{
    if (fitted.spread && *fitted.spread > kRunawaySpreadRatio * std::abs(fitted.value))
        return QStringLiteral("%1 many times its value").arg(spreadText(name, fitted));
    return {};
}

}  // namespace

QString runawayFitReason(FittedValue alpha, FittedValue beta, long tag, std::span<const TestedLevel> levels)
{
    const QString alphaName = QStringLiteral("alpha");
    const QString betaName = QStringLiteral("beta");
    if (QString reason = notFiniteReason(alphaName, alpha); !reason.isEmpty())
        return reason;
    if (QString reason = notFiniteReason(betaName, beta); !reason.isEmpty())
        return reason;
    const bool width = spreadInLevelUnits(tag);
    if (!width)
        if (QString reason = runawayRatio(betaName, beta); !reason.isEmpty())
            return reason;
    const EstimateStanding range = judgeEstimate(std::nullopt, levels, 0.0);
    if (!range.anyTested)
        return {};
    if (QString reason = runawayPosition(alphaName, alpha, range); !reason.isEmpty())
        return reason;
    if (!width)
        return {};
    const double span = testedSpan(range);
    if (std::abs(beta.value) > kRunawaySpreadSpans * span)
        return QStringLiteral("beta %1 is far wider than %2").arg(readableNumber(beta.value), testedRangeText(range));
    if (beta.spread && *beta.spread > kRunawaySpreadSpans * span)
        return QStringLiteral("%1 far wider than %2").arg(spreadText(betaName, beta), testedRangeText(range));
    return {};
}

QString thresholdRefusalReason(FittedValue threshold, FittedValue slope, std::span<const TestedLevel> levels)
{
    // Said in words: a reader takes "inf" beside a threshold for a figure.
    if (std::isnan(threshold.value))
        return QStringLiteral("the threshold is not a number");
    if (!std::isfinite(threshold.value))
        return QStringLiteral("the fitted function reaches the criterion at no finite level");
    if (!std::isfinite(slope.value))
        return QStringLiteral("the slope at the threshold is not a finite number");
    if (slope.value == 0.0)
        return QStringLiteral("the slope at the threshold is zero: the fitted function is flat");
    // The slope as the legend shows it, in percent per unit of the level.
    const FittedValue percentSlope = slope.spread ? FittedValue(100.0 * slope.value, 100.0 * *slope.spread)
                                                  : FittedValue(100.0 * slope.value);
    const QString slopeName = QStringLiteral("the slope");
    if (QString reason = notFiniteReason(QStringLiteral("threshold"), threshold); !reason.isEmpty())
        return reason;
    if (QString reason = notFiniteReason(slopeName, percentSlope); !reason.isEmpty())
        return reason;
    const EstimateStanding range = judgeEstimate(std::nullopt, levels, 0.0);
    if (range.anyTested)
        if (QString reason = runawayPosition(QStringLiteral("threshold"), threshold, range); !reason.isEmpty())
            return reason;
    return runawayRatio(slopeName, percentSlope);
}

CriterionThreshold thresholdAtCriterion(double alpha, double beta, double gamma, double delta, double criterion,
                                        long tag, std::span<const TestedLevel> levels)
{
    CriterionThreshold result;
    switch (PsychometricCriterion(alpha, beta, gamma, delta, criterion, int(tag), &result.threshold, &result.slope)) {
    case kCriterionFound:
        result.refusal = thresholdRefusalReason(result.threshold, result.slope, levels);
        result.found = result.refusal.isEmpty();
        break;
    case kCriterionOutOfRange:
        result.refusal = QStringLiteral("the criterion (%1 %) lies outside the fitted function's range (%2 % to %3 %)")
                             .arg(readableNumber(criterion * 100.0), readableNumber(gamma * 100.0),
                                  readableNumber((1.0 - delta) * 100.0));
        break;
    case kCriterionNotConverged:
        result.refusal = QStringLiteral("the search for the level at the criterion did not converge");
        break;
    default:
        result.refusal = QStringLiteral("the fitted function reaches the criterion at no finite level");
        break;
    }
    return result;
}

QString scoresStepPhrase(std::span<const TestedLevel> levels, const EstimateStanding& standing)
{
    if (!standing.sighted())
        return {};
    std::vector<TestedLevel> tested;
    for (const TestedLevel& level : levels)
        if (isTested(level) && std::isfinite(level.percentCorrect))
            tested.push_back(level);
    std::sort(tested.begin(), tested.end(),
              [](const TestedLevel& a, const TestedLevel& b) { return a.level < b.level; });
    // The direction judged, or for either, the way the scores went from the lowest level to the highest.
    bool falling = standing.rise == Rise::Decreasing;
    if (standing.rise == Rise::Either && tested.size() >= 2)
        falling = tested.back().percentCorrect < tested.front().percentCorrect;
    std::size_t best = tested.size();
    double largest = 0.0;
    for (std::size_t i = 1; i < tested.size(); ++i) {
        const double change = (tested[i].percentCorrect - tested[i - 1].percentCorrect) * (falling ? -1.0 : 1.0);
        if (change > largest + kScoreTolerance) {
            largest = change;
            best = i;
        }
    }
    if (best == tested.size())
        return {};
    const TestedLevel& from = tested[best - 1];
    const TestedLevel& to = tested[best];
    return QStringLiteral("the scores %1 from %2 % at %3 to %4 % at %5")
        .arg(falling ? QStringLiteral("fall") : QStringLiteral("rise"), QString::number(from.percentCorrect, 'g', 3),
             readableNumber(from.level), QString::number(to.percentCorrect, 'g', 3), readableNumber(to.level));
}

EstimateStanding judgeEstimate(std::optional<double> estimate, std::span<const TestedLevel> levels,
                               double chanceLevel, const std::optional<EstimateEvidence>& evidence)
{
    EstimateStanding standing;
    standing.chanceLevel = chanceLevel;
    double best = -INFINITY;
    for (const TestedLevel& level : levels) {
        if (!isTested(level))
            continue;
        if (!standing.anyTested) {
            standing.lowestTested = standing.highestTested = level.level;
            standing.anyTested = true;
        }
        standing.lowestTested = std::min(standing.lowestTested, level.level);
        standing.highestTested = std::max(standing.highestTested, level.level);
        best = std::max(best, level.percentCorrect);
    }
    standing.neverAboveChance = !(best > chanceLevel * 100.0 + kScoreTolerance);
    if (estimate) {
        standing.estimateJudged = true;
        const double margin =
            kLevelTolerance * std::max(std::abs(standing.lowestTested), std::abs(standing.highestTested));
        const bool inside = standing.anyTested && *estimate >= standing.lowestTested - margin
                            && *estimate <= standing.highestTested + margin;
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

std::vector<TestedLevel> testedLevels(const Array& levels, const Array& scoring, const Array* samples)
{
    std::vector<TestedLevel> tested;
    const qsizetype n = std::min(levels.count(), scoring.count());
    for (qsizetype i = 0; i < n; ++i) {
        if (!levels.at(i).isNumber() || !scoring.at(i).isNumber())
            continue;
        const double trials = samples ? (i < samples->count() ? samples->at(i).toDouble() : 0.0) : 1.0;
        tested.push_back({levels.at(i).toDouble(), scoring.at(i).toDouble(), trials});
    }
    return tested;
}

namespace {

// The fewest of n answers counted that the binomial test shows above chance; none when even all n
// would not.
std::optional<int> fewestShownAboveChance(int n, double chanceLevel)
{
    double tail = 0.0;
    for (int k = n; k >= 0; --k) {
        tail += binomialTerm(n, k, chanceLevel);
        if (!(tail < kTrendLevel))
            return k == n ? std::nullopt : std::optional(k + 1);
    }
    return 0;
}

// What a design too short for the trend test can still show: answers above chance, from so many
// right on; or nothing that tells an observer from chance.
QString tooFewTrialsPhrase(const LevelDependence& dependence, const EstimateStanding& standing)
{
    const QString trials = readableNumber(dependence.scoredTrials);
    const int n = int(std::round(dependence.scoredTrials));
    if (standing.overall.judged)
        if (const std::optional<int> fewest = fewestShownAboveChance(n, standing.chanceLevel))
            return QStringLiteral("%1 scored trials can show answers above chance (%2 or more right) but are too few "
                                  "to show a steady rise with the level")
                .arg(trials)
                .arg(*fewest);
    return QStringLiteral("%1 scored trials are too few to tell an observer from chance").arg(trials);
}

QString posteriorPhrase(const PosteriorSpread& spread)
{
    return QStringLiteral("the posterior on alpha still spreads %1 (sd; the prior's %2)")
        .arg(shortNumber(spread.posterior), shortNumber(spread.prior));
}
}  // namespace

QStringList standingPhrases(const EstimateStanding& standing, const QString& estimateName)
{
    QStringList phrases;
    if (standing.outsideTested) {
        if (!standing.anyTested)
            phrases << QStringLiteral("%1 from no tested level").arg(estimateName);
        else if (standing.lowestTested == standing.highestTested)
            phrases << QStringLiteral("%1 outside the one level tested (%2)")
                           .arg(estimateName, readableNumber(standing.lowestTested));
        else
            phrases << QStringLiteral("%1 outside the levels tested (%2 to %3)")
                           .arg(estimateName, readableNumber(standing.lowestTested),
                                readableNumber(standing.highestTested));
    }
    if (standing.neverAboveChance)
        phrases << QStringLiteral("performance never above chance (%1 %)")
                       .arg(readableNumber(standing.chanceLevel * 100.0));
    const LevelDependence& dependence = standing.dependence;
    const OverallAboveChance& overall = standing.overall;
    switch (standing.chance) {
    case ChanceFinding::Nothing:
        break;
    case ChanceFinding::BelowChance:
        phrases << QStringLiteral("answers below chance (binomial test %1): the response keys may have been "
                                  "swapped or the instruction misread")
                       .arg(pText(overall.pBelow));
        break;
    case ChanceFinding::NotToldFromChance:
        if (dependence.judged && dependence.notShown)
            phrases << QStringLiteral("answers not shown to depend on the level (trend test %1)")
                           .arg(pText(dependence.p));
        if (overall.judged)
            phrases << QStringLiteral("answers not shown to be above chance (binomial test %1)").arg(pText(overall.p));
        if (standing.posterior)
            phrases << posteriorPhrase(*standing.posterior);
        if (dependence.tooFewTrials)
            phrases << tooFewTrialsPhrase(dependence, standing);
        break;
    case ChanceFinding::AboveChanceLevelNotShown:
        phrases << QStringLiteral("answers above chance (binomial test %1) but not shown to depend on the level "
                                  "(trend test %2)")
                       .arg(pText(overall.p), pText(dependence.p));
        if (standing.posterior)
            phrases << posteriorPhrase(*standing.posterior);
        if (dependence.tooFewTrials)
            phrases << QStringLiteral("%1 scored trials are too few to place the threshold well")
                           .arg(readableNumber(dependence.scoredTrials));
        break;
    }
    return phrases;
}

QString asSentence(const QStringList& phrases)
{
    QString sentence = phrases.join(QStringLiteral("; "));
    if (sentence.isEmpty())
        return sentence;
    sentence[0] = sentence[0].toUpper();
    return sentence + u'.';
}

void addStandingToFitting(Dictionary& fitting, const EstimateStanding& standing, const QString& estimateName,
                          const QString& remark)
{
    fitting.setValue(kNeverAboveChanceKey, standing.neverAboveChance);
    if (standing.estimateJudged) {
        fitting.setValue(kOutsideTestedLevelsKey, standing.outsideTested);
        fitting.setValue(kJudgedEstimateKey, estimateName);
    }
    if (standing.overall.judged) {
        fitting.setValue(kAboveChancePKey, standing.overall.p);
        fitting.setValue(kBelowChancePKey, standing.overall.pBelow);
    }
    if (standing.dependence.judged) {
        fitting.setValue(kAnswersAtChanceKey, standing.dependence.notShown);
        fitting.setValue(kTrendPKey, standing.dependence.p);
        // Said of a design only where the answers were not told from chance: of answers shown above
        // it, the short design is too short to place the threshold.
        const bool tooFew = standing.dependence.tooFewTrials;
        fitting.setValue(kTooFewTrialsKey, tooFew && standing.chance == ChanceFinding::NotToldFromChance);
        fitting.setValue(kTooFewTrialsToPlaceKey, tooFew && standing.chance == ChanceFinding::AboveChanceLevelNotShown);
    }
    if (standing.dependence.judged || standing.overall.judged) {
        fitting.setValue(kJudgedDirectionKey, riseName(standing.rise));
        fitting.setValue(kChanceFindingKey, findingName(standing.chance));
    }
    QStringList sentences{asSentence(standingPhrases(standing, estimateName))};
    if (!remark.isEmpty())
        sentences << asSentence({remark});
    sentences.removeAll(QString());
    if (!sentences.isEmpty())
        fitting.setValue(kFittingNoteKey, sentences.join(u' '));
}

QString scoredTrialsPhrase(int trainingTrials, int scoredTrials)
{
    if (trainingTrials <= 0 || scoredTrials <= 0)
        return {};
    const QString training = trainingTrials == 1
                                 ? QStringLiteral("trial 1 was training")
                                 : QStringLiteral("trials 1 to %1 were training").arg(trainingTrials);
    const int first = trainingTrials + 1;
    const int last = trainingTrials + scoredTrials;
    const QString scored = first == last ? QStringLiteral("trial %1").arg(first)
                                         : QStringLiteral("trials %1 to %2").arg(first).arg(last);
    return QStringLiteral("estimated from %1 (%2)").arg(scored, training);
}

QString notFittedPhrase(const QString& reason) { return QStringLiteral("not fitted: %1").arg(reason); }

EstimateEvidence evidenceOfFitting(const Dictionary& fitting)
{
    EstimateEvidence evidence;
    evidence.rise = riseOfName(fitting.stringValue(kJudgedDirectionKey))
                        .value_or(riseOfTag(fitting.intValue(QStringLiteral("FittingFunction"))));
    // Only the Bayesian method keeps a posterior, and it chooses its levels from the answers.
    if (fitting.contains(kAlphaPosteriorStdKey)) {
        evidence.posterior =
            PosteriorSpread{fitting.doubleValue(kAlphaPosteriorStdKey), fitting.doubleValue(kAlphaPriorStdKey)};
        evidence.adaptive = true;
    }
    return evidence;
}

QString judgedEstimateName(const Dictionary& fitting)
{
    if (fitting.contains(kJudgedEstimateKey))
        return fitting.stringValue(kJudgedEstimateKey);
    // Only the Bayesian method keeps training trials or a posterior.
    const bool bayesian = fitting.contains(kAlphaPosteriorStdKey) || fitting.contains(kTrainingTrialsKey);
    return bayesian ? QStringLiteral("alpha") : QStringLiteral("threshold");
}

}  // namespace tp
