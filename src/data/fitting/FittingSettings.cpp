/*
 * Translates between what the fitting pane shows and what the fits take. Pop-up titles become
 * numeric codes through small tables, and a run's stored fit goes the other way, back into pane
 * choices and percentages. The rest keeps the numbers usable: the three percentages are held
 * within each other's limits, and a flat plot range is opened out.
 */
#include "data/fitting/FittingSettings_p.h"

#include "methods/fitting/PsychometricFunctions.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

struct Code {
    const char* title;
    long code;
};

constexpr Code methodCodes[] = {{"None", 0}, {"Standard", 1}, {"Parametric Bootstrap", 2}, {"Nonparametric Bootstrap", 3}};
// These codes are bits that add up: "All" is 1 + 2 + 4 + 8 = 15.
constexpr Code goodnessCodes[] = {{"R", 1}, {"RMSE", 2}, {"ReducedChiSquared", 4}, {"Q", 8}, {"All", 15}};
constexpr Code precisionCodes[] = {{"Standard Errors", 0}, {"95% CIs", 1}, {"99% CIs", 2}};
constexpr Code weightingCodes[] = {{"None", 0}, {"Standard Deviation", 1}, {"Relative", 2}, {"Poisson", 3}};

// Titles must match exactly; one that is not in the table gives the caller's fallback.
template <std::size_t N> long codeOf(const Code (&table)[N], const QString& title, long otherwise)
{
    for (const Code& entry : table)
        if (title == QLatin1String(entry.title))
            return entry.code;
    return otherwise;
}

}  // namespace

FitSettingCodes fitSettingCodes(const BootstrapChoices& choices, bool threaded)
{
    FitSettingCodes codes;
    if (!threaded) {
        codes.method = choices.method == QLatin1String("None") ? 0 : 1;
        return codes;
    }
    // An unknown method falls back to 1, a standard fit, while the other settings fall back to 0.
    codes.method = codeOf(methodCodes, choices.method, 1);
    codes.iterations = std::max(0, choices.iterations);
    codes.goodnessBits = codeOf(goodnessCodes, choices.goodnessOfFit, 0);
    codes.precision = codeOf(precisionCodes, choices.precision, 0);
    codes.weighting = codeOf(weightingCodes, choices.weighting, 0);
    codes.stability = choices.stabilityCheck;
    return codes;
}

int fittingProgressMaximum(const BootstrapChoices& choices)
{
    // With 400 iterations, a parametric bootstrap and the stability check, the total is 1200; a
    // negative count gives 0.
    const int iterations = std::max(0, choices.iterations);
    int steps = iterations;
    if (choices.method == QLatin1String("Parametric Bootstrap"))
        steps += iterations;
    if (choices.stabilityCheck)
        steps += iterations;
    return steps;
}

void constrainPercentages(FitChoices& choices, PercentControl sender, double value)
{
    const double m = choices.missRate;
    const double c = choices.chanceLevel;
    const double k = choices.criterion;
    switch (sender) {
    case PercentControl::MissRate:
        // With a chance level of 50 and a criterion of 75, a miss rate of 30 is kept and the
        // criterion drops to 99 - 30 = 69.
        choices.missRate = std::min(value, 100.0 - c);
        choices.criterion = std::min(99.0 - choices.missRate, k);
        break;
    case PercentControl::ChanceLevel:
        // With a miss rate of 2 and a criterion of 75, a chance level of 80 is kept and lifts the
        // criterion to 80.
        choices.chanceLevel = std::min(100.0 - m, value);
        choices.criterion = std::max(k, choices.chanceLevel);
        break;
    case PercentControl::Criterion:
        // With a chance level of 50 and a miss rate of 2, an entry of 99 becomes 98 and one of 40
        // becomes 50.
        choices.criterion = std::max(c, std::min(value, 100.0 - m));
        choices.criterionStepper = choices.criterion;
        break;
    case PercentControl::Other:
        break;
    }
}

FitChoices runsFitChoices(const Dictionary& fitting, const FitChoices& shown)
{
    // A psychometric function's name is its direction, then its family ("Increasing Right Gumbel").
    const long tag = fitting.intValue(QStringLiteral("FittingFunction"));
    const QString name = functionName(tag);
    const qsizetype space = name.indexOf(u' ');
    if (space < 0)
        return shown;
    const QString direction = name.left(space);
    const QString family = name.mid(space + 1);
    // The split name must lead back to the same tag; otherwise the pane would show another
    // function than the run's.
    if (functionTag(family, direction) != tag)
        return shown;
    FitChoices choices = shown;
    choices.xyFunction = family;
    choices.xyDirection = direction;
    // Stored proportions become percentages, 0.02 giving 2; a missing key keeps the value shown.
    const auto percent = [&](const char* key, double fallback) {
        const QString k = QString::fromLatin1(key);
        return fitting.contains(k) ? 100.0 * fitting.doubleValue(k) : fallback;
    };
    choices.missRate = percent("Miss Rate", shown.missRate);
    choices.chanceLevel = percent("Chance Level", shown.chanceLevel);
    choices.criterion = percent("Criterion", shown.criterion);
    choices.criterionStepper = choices.criterion;
    return choices;
}

void widenFlatRange(float& low, float& high)
{
    if (low != high)
        return;
    // Half of 0 is 0 and would leave the range flat, so it gets fixed ends. Otherwise 4 opens to 2
    // and 6, and -4 to -6 and -2.
    if (low == 0) {
        low = -1;
        high = 1;
    } else {
        // By the value's size: a negative value would otherwise turn the range upside down.
        low -= 0.5f * std::fabs(low);
        high += 0.5f * std::fabs(high);
    }
}

}  // namespace tp
