#include "methods/fitting/PsychometricFunctions.h"

#include "model/files/Log.h"

#include <algorithm>
#include <array>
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

bool isDecreasingTag(long tag)
{
    const TagEntry* entry = entryForTag(tag);
    return entry && entry->direction == Direction::Decreasing;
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

constexpr int kBisectionBudget = 1000;
// The threshold's precision, relative to alpha (absolute near an alpha of 0).
constexpr double kThresholdPrecision = 1e-12;
// Halving or doubling a double more often than this leaves the representable range; a bracket
// that is still missing then lies where repeated scaling never reaches.
constexpr int kBracketBudget = 1100;

struct Criterion {
    PsychometricFunctionType f;
    double alpha, beta, gamma, delta, c;
    double operator()(double x) const { return f(x, alpha, beta, gamma, delta); }
};

// Scales x away from alpha by the step (towards zero or infinity) until the function satisfies
// reached(); false when the budget runs out.
template <typename Reached, typename Adjust>
bool expandBracket(const Criterion& F, double step, double& x, Reached reached, Adjust adjust)
{
    x = F.alpha;
    for (int i = 0; i < kBracketBudget; ++i) {
        x = F.alpha > 0 ? x * step : x / step;
        adjust(x);
        if (reached(F(x)))
            return true;
    }
    return false;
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

    const double a = alpha > 0 ? alpha / 2 : 2 * alpha;
    const double b = alpha > 0 ? 2 * alpha : alpha / 2;
    const bool decreasing = F(b) < F(a);
    const double lowerStep = decreasing ? 2.0 : 0.5;
    const double upperStep = decreasing ? 0.5 : 2.0;

    double xLow = alpha;
    double xHigh = alpha;
    const bool lowFound = expandBracket(
        F, lowerStep, xLow, [&](double v) { return v <= criterion; }, [](double&) {});
    const bool highFound = lowFound
        && expandBracket(F, upperStep, xHigh, [&](double v) { return v >= criterion; },
                         [&](double& x) {
                             if (x == 0.0 && tag != 1 && tag != 2)
                                 x = upperStep > 1 ? 1.0 : -1.0;
                         });
    if (!highFound)
        return kCriterionNoBracket;

    // The bisection goes on far below the slope's step: stopped at a thousandth of alpha, the
    // threshold would lie up to that far from where the function meets the criterion, which a
    // reader who inverts the function by hand sees (27.004 for 27.018 at alpha near 27). It ends
    // where the level is found, or where halving the bracket no longer moves it.
    const double precision = std::max(std::abs(alpha) * kThresholdPrecision, kThresholdPrecision);
    int counter = kBisectionBudget;
    double m = 0.0;
    do {
        m = (xLow + xHigh) / 2;
        const double v = F(m);
        if (v == criterion || m == xLow || m == xHigh)
            break;
        if (v > criterion)
            xHigh = m;
        else
            xLow = m;
        --counter;
    } while (counter != 0 && std::abs(xHigh - xLow) > precision);
    if (counter == 0)
        return kCriterionNotConverged;

    *threshold = m;
    *slope = (F(m + t) - F(m - t)) / (2 * t);
    return kCriterionFound;
}

}  // namespace tp
