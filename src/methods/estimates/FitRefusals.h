#pragma once
// Why a fit is no estimate: the one rule by which every number a fit gives is judged before it is
// shown, and the threshold at the criterion as every reader of a fit takes it, with the reason where
// there is none. Stateless; safe on any thread.

#include <QString>

#include <optional>
#include <span>

namespace tp {

struct TestedLevel;

// A number a fit gives: the fitted value, or the mean of a bootstrap's resampled fits with their
// standard deviation as its spread.
struct FittedValue {
    double value = 0.0;
    std::optional<double> spread;
    FittedValue(double value) : value(value) {}  // a single fit's value, without a spread
    FittedValue(double value, double spread) : value(value), spread(spread) {}
};

// The one rule by which every number of a fit is judged before it is shown as an estimate, for the
// quick fit, a refit and the mean and spread of a bootstrap alike. Why a fitted function is no
// estimate: a parameter or a spread that is not a finite number; a position (alpha) more than ten
// times the span of the levels tested beyond them, or spread over more than ten spans; a width
// (beta, for the families measured in units of the level) more than twice that span, or spread over
// more than twice it; an exponent (a Weibull's beta, which has no unit) spread over more than
// three times its value. Empty for a fit that may be read; for a fit without tested levels only
// finiteness and the spread of an exponent are judged. The reason reads "alpha -9.9e+13 lies far
// outside the levels tested (-40 to 40)", "beta 125980 has a spread (sd 708552) many times its
// value".
QString runawayFitReason(FittedValue alpha, FittedValue beta, long tag, std::span<const TestedLevel> levels);

// Why a threshold found at the criterion is no estimate, by the same rule: a threshold or a slope
// that is not a finite number, a slope of zero there (a flat function reaches the criterion
// nowhere), a threshold more than ten spans of the levels tested beyond them or spread over more
// than ten spans, or a slope spread over more than three times its value. Empty for a threshold
// that may be read.
QString thresholdRefusalReason(FittedValue threshold, FittedValue slope, std::span<const TestedLevel> levels);

// The threshold of a fitted function at the criterion, as every reader of a fit takes it: found
// wherever the function meets the criterion, and refused with its reason where it meets it nowhere
// (the criterion outside the function's range, no finite level) or where thresholdRefusalReason
// refuses it. The criterion, gamma and delta are proportions.
struct CriterionThreshold {
    bool found = false;  // a threshold to read: refusal is empty
    double threshold = 0.0;
    double slope = 0.0;
    QString refusal;
};
CriterionThreshold thresholdAtCriterion(double alpha, double beta, double gamma, double delta, double criterion,
                                        long tag, std::span<const TestedLevel> levels);

}  // namespace tp
