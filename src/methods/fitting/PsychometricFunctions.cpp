#include "methods/fitting/PsychometricFunctions.h"

#include "model/files/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace tp {

#define TP_PSYCHOMETRIC_PAIR(Family, kernelName)                                                   \
    double Increasing##Family(double x, double alpha, double beta, double gamma, double delta)     \
    {                                                                                              \
        return kernel::rising(kernel::kernelName(x, alpha, beta), gamma, 1.0 - delta);             \
    }                                                                                              \
    double Decreasing##Family(double x, double alpha, double beta, double gamma, double delta)     \
    {                                                                                              \
        return kernel::falling(kernel::kernelName(x, alpha, beta), gamma, 1.0 - delta);            \
    }

TP_PSYCHOMETRIC_PAIR(Weibull, weibull)
TP_PSYCHOMETRIC_PAIR(Logistic, logistic)
TP_PSYCHOMETRIC_PAIR(Cauchy, cauchy)
TP_PSYCHOMETRIC_PAIR(Gaussian, gaussian)
TP_PSYCHOMETRIC_PAIR(RightGumbel, rightGumbel)
TP_PSYCHOMETRIC_PAIR(LeftGumbel, leftGumbel)

#undef TP_PSYCHOMETRIC_PAIR

namespace {

enum class Direction { Increasing, Decreasing, None, Any };

struct TagEntry {
    int tag;
    const char* name;    // null: the tag has no name
    const char* family;  // null: functionTag never gives this tag
    Direction direction;
    PsychometricFunctionType function;
    // Beta is a spread in units of the level (a Weibull's is an exponent).
    bool spreadInLevelUnits;
};

constexpr std::array<TagEntry, 22> tagTable{{
    {1, "Increasing Weibull", "Weibull", Direction::Increasing, IncreasingWeibull, false},
    {2, "Decreasing Weibull", "Weibull", Direction::Decreasing, DecreasingWeibull, false},
    {3, "Increasing Cumulative Gaussian", "Cumulative Gaussian", Direction::Increasing, IncreasingGaussian, true},
    {4, "Decreasing Cumulative Gaussian", "Cumulative Gaussian", Direction::Decreasing, DecreasingGaussian, true},
    {5, "Increasing Logistic", "Logistic", Direction::Increasing, IncreasingLogistic, true},
    {6, "Decreasing Logistic", "Logistic", Direction::Decreasing, DecreasingLogistic, true},
    {7, "Increasing Right Gumbel", "Right Gumbel", Direction::Increasing, IncreasingRightGumbel, true},
    {8, "Decreasing Right Gumbel", "Right Gumbel", Direction::Decreasing, DecreasingRightGumbel, true},
    {9, "Weibull Distribution", nullptr, Direction::Any, nullptr, true},
    {10, "Gamma Power", "Gamma Power", Direction::Any, nullptr, true},
    {11, "Gain Gamma Power", "Gain Gamma Power", Direction::Any, nullptr, true},
    {12, nullptr, nullptr, Direction::Any, nullptr, true},
    {13, "Weibull", "Weibull", Direction::None, nullptr, false},
    {14, "Cumulative Gaussian", "Cumulative Gaussian", Direction::None, nullptr, true},
    {15, "Logistic", "Logistic", Direction::None, nullptr, true},
    {16, "Right Gumbel", "Right Gumbel", Direction::None, nullptr, true},
    {17, "Increasing Left Gumbel", "Left Gumbel", Direction::Increasing, IncreasingLeftGumbel, true},
    {18, "Decreasing Left Gumbel", "Left Gumbel", Direction::Decreasing, DecreasingLeftGumbel, true},
    {19, "Left Gumbel", "Left Gumbel", Direction::None, nullptr, true},
    {20, "Increasing Cauchy", "Cauchy", Direction::Increasing, IncreasingCauchy, true},
    {21, "Decreasing Cauchy", "Cauchy", Direction::Decreasing, DecreasingCauchy, true},
    {22, "Cauchy", "Cauchy", Direction::None, nullptr, true},
}};

// Names accepted besides those of the table.
struct NameAlias {
    const char* alias;
    const char* canonical;
};
constexpr std::array<NameAlias, 1> familyAliases{{{"Gumbel", "Right Gumbel"}}};
constexpr std::array<std::pair<const char*, int>, 2> fullnameAliases{{
    {"Increasing Gumbel", 7},
    {"Decreasing Gumbel", 8},
}};

const TagEntry* entryForTag(long tag)
{
    if (tag < 1 || tag > long(tagTable.size()))
        return nullptr;
    return &tagTable[size_t(tag - 1)];
}

}  // namespace

PsychometricFunctionType psychometricFunctionForTag(int tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry ? entry->function : nullptr;
}

double PsychometricFunction(double x, double alpha, double beta, double gamma, double delta, int tag)
{
    if (const PsychometricFunctionType f = psychometricFunctionForTag(tag))
        return f(x, alpha, beta, gamma, delta);
    appLog(QStringLiteral("Undefined psychometric function!!!"));
    return -1.0;
}

bool isPsychometricTag(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry && entry->function;
}

bool isIncreasingTag(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry && entry->function && entry->direction == Direction::Increasing;
}

bool isDecreasingTag(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry && entry->direction == Direction::Decreasing;
}

bool isWeibullTag(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry && entry->function && std::string_view(entry->family) == "Weibull";
}

bool spreadInLevelUnits(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return !entry || entry->spreadInLevelUnits;
}

QString functionName(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry && entry->name ? QString::fromLatin1(entry->name) : QString();
}

int functionTag(const QString& family, const QString& direction)
{
    QString canonical = family;
    for (const NameAlias& a : familyAliases) {
        if (family == QLatin1String(a.alias))
            canonical = QLatin1String(a.canonical);
    }
    const Direction wanted = direction == QLatin1String("Increasing")   ? Direction::Increasing
                             : direction == QLatin1String("Decreasing") ? Direction::Decreasing
                                                                        : Direction::None;
    for (const TagEntry& entry : tagTable) {
        if (entry.family && canonical == QLatin1String(entry.family)
            && (entry.direction == Direction::Any || entry.direction == wanted))
            return entry.tag;
    }
    return 0;
}

int functionTagFullname(const QString& name)
{
    for (const TagEntry& entry : tagTable) {
        if (entry.name && name == QLatin1String(entry.name))
            return entry.tag;
    }
    for (const auto& [alias, tag] : fullnameAliases) {
        if (name == QLatin1String(alias))
            return tag;
    }
    return 0;
}

namespace {

// Enough halvings to narrow any bracket of doubles down to neighbouring numbers.
constexpr int kBisectionBudget = 2200;
// The threshold's precision, relative to alpha (absolute near an alpha of 0).
constexpr double kThresholdPrecision = 1e-12;
// Doubling a distance more often than this leaves the representable range.
constexpr int kBracketBudget = 2100;

struct Criterion {
    PsychometricFunctionType f;
    double alpha, beta, gamma, delta, c;
    double operator()(double x) const { return f(x, alpha, beta, gamma, delta); }
};

struct CriterionBracket {
    double a = 0.0, b = 0.0;
};

// Two levels between which the function crosses the criterion, found by widening an interval
// around alpha until its ends lie on either side of it: the functions are monotone, so the
// crossing lies inside exactly when they do, whichever way the function runs and on whichever side
// of zero alpha and the crossing lie. A Weibull's interval runs from alpha times 2^-k to alpha
// times 2^k; the others' from alpha - d 2^k to alpha + d 2^k, d being the spread |beta| (or |alpha|,
// at least 1, where beta is 0 or no number).
std::optional<CriterionBracket> bracketCriterion(const Criterion& F, int tag)
{
    const auto ends = [&](int k) -> CriterionBracket {
        // A Weibull's x / alpha must not be negative: its levels lie on alpha's side of zero.
        if (isWeibullTag(tag))
            return {F.alpha * std::ldexp(1.0, -k), F.alpha * std::ldexp(1.0, k)};
        const double spread = std::abs(F.beta);
        const double d = std::isfinite(spread) && spread > 0.0 ? spread : std::max(std::abs(F.alpha), 1.0);
        return {F.alpha - std::ldexp(d, k), F.alpha + std::ldexp(d, k)};
    };
    for (int k = 0; k < kBracketBudget; ++k) {
        const CriterionBracket bracket = ends(k);
        if (!std::isfinite(bracket.a) || !std::isfinite(bracket.b))
            return std::nullopt;
        const double fa = F(bracket.a) - F.c;
        const double fb = F(bracket.b) - F.c;
        if (std::isnan(fa) || std::isnan(fb))
            return std::nullopt;
        if ((fa <= 0.0) != (fb <= 0.0) || fa == 0.0 || fb == 0.0)
            return bracket;
    }
    return std::nullopt;
}

// The level within the bracket where the function meets the criterion. The bisection goes on far
// below the slope's step: stopped at a thousandth of alpha, the threshold would lie up to that far
// from where the function meets the criterion, which a reader who inverts the function by hand
// sees (27.004 for 27.018 at alpha near 27). It ends where the level is found, or where halving the
// bracket no longer moves it; none when it runs out of halvings or meets a value that is no number.
std::optional<double> bisectCriterion(const Criterion& F, CriterionBracket bracket)
{
    const double fa = F(bracket.a);
    if (fa == F.c)
        return bracket.a;
    if (F(bracket.b) == F.c)
        return bracket.b;
    const double precision = std::max(std::abs(F.alpha) * kThresholdPrecision, kThresholdPrecision);
    const bool belowAtA = fa < F.c;
    double m = 0.0;
    for (int counter = kBisectionBudget; counter > 0; --counter) {
        m = (bracket.a + bracket.b) / 2;
        const double v = F(m);
        if (std::isnan(v))
            return std::nullopt;
        if (v == F.c || m == bracket.a || m == bracket.b)
            return m;
        if ((v < F.c) == belowAtA)
            bracket.a = m;
        else
            bracket.b = m;
        if (std::abs(bracket.b - bracket.a) <= precision)
            return m;
    }
    return std::nullopt;
}

}  // namespace

int PsychometricCriterion(double alpha, double beta, double gamma, double delta, double criterion,
                          int tag, double* threshold, double* slope)
{
    const double t = std::max(std::abs(alpha) / 1000.0, 1.1920928955078125e-6);
    if (gamma >= criterion || criterion >= 1.0 - delta || gamma >= 1.0 - delta)
        return kCriterionOutOfRange;
    const PsychometricFunctionType f = psychometricFunctionForTag(tag);
    if (!f) {
        PsychometricFunction(alpha, alpha, beta, gamma, delta, tag);  // logs the unknown tag
        return kCriterionNoBracket;
    }
    const Criterion F{f, alpha, beta, gamma, delta, criterion};
    const std::optional<CriterionBracket> bracket = bracketCriterion(F, tag);
    if (!bracket)
        return kCriterionNoBracket;

    const std::optional<double> m = bisectCriterion(F, *bracket);
    if (!m)
        return kCriterionNotConverged;
    *threshold = *m;
    *slope = (F(*m + t) - F(*m - t)) / (2 * t);
    return kCriterionFound;
}

}  // namespace tp
