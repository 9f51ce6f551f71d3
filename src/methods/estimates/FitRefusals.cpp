#include "methods/estimates/FitRefusals.h"

#include "methods/estimates/StandingPhrases.h"
#include "methods/estimates/TestedLevels.h"
#include "methods/fitting/PsychometricFunctions.h"

#include <cmath>

namespace tp {

namespace {

// A position this many spans of the levels tested beyond them describes no curve seen there; a
// spread this many spans wide rises by less than a quarter of its range across them.
constexpr double kRunawaySpans = 10.0;
constexpr double kRunawaySpreadSpans = 2.0;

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
        return QStringLiteral("the spread of %1 (sd %2) is not a finite number")
            .arg(name, readableNumber(*fitted.spread));
    return {};
}

// A position (in units of the level) beyond the levels tested, or spread far over them.
QString runawayPosition(const QString& name, const FittedValue& fitted, const TestedRange& range)
{
    const double span = range.span();
    if (fitted.value < range.lowest - kRunawaySpans * span || fitted.value > range.highest + kRunawaySpans * span)
        return QStringLiteral("%1 %2 lies far outside %3")
            .arg(name, readableNumber(fitted.value), testedRangeText(range));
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
    const TestedRange range = testedRange(levels);
    if (!range.any)
        return {};
    if (QString reason = runawayPosition(alphaName, alpha, range); !reason.isEmpty())
        return reason;
    if (!width)
        return {};
    const double span = range.span();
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
    const TestedRange range = testedRange(levels);
    if (range.any)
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

}  // namespace tp
