#pragma once
// Fitting a data set with a built-in model (a psychometric function, or the distribution model of
// tag 9): one fit (fitDataSet), or the analysis window's full pipeline with best guess, bootstrap,
// confidence intervals, stability check and goodness of fit (builtinfitDataSet).

#include "methods/fitting/FitPipeline.h"
#include "model/values/PropertyList.h"

#include <optional>
#include <span>
#include <vector>

namespace tp {

class FitRandom;

// One least-squares fit of y (percent for the psychometric tags) against x. start replaces the
// start values when it holds one value per free parameter; fixed holds {lower, upper} asymptotes as
// proportions (required for every tag but 9). The fitted parameters (spread and, for tag 9, all
// three made positive), an empty array for tags without free parameters, or none for invalid
// arguments or a fit that did not converge.
std::optional<Array> fitDataSet(const Array& x, const Array& y, long tag, const Array* start,
                                const Array* fixed);

// Whether the values are arguments that the two fits take: the checks both make before fitting,
// and more values than the model has free parameters. It does not promise that a fit converges.
bool isFittableDataSet(const Array& x, const Array& y, long tag, const Array* fixed);

// Why no psychometric function was fitted to a method's scores (percent), in the words that every
// place showing the missing fit uses: "the Increasing Weibull function cannot be fitted to the
// scores (66.7, 33.3, 100, 100, 100 %)".
QString unfittableScoresReason(long tag, const Array& scores);

// The fit the pipeline repeats: with a random start every parameter is first drawn uniformly from
// [-1000, 1000] (from random, or the process-wide generator when null); the spread comes back
// positive. The residual norm, negative when the tag has no model or the fit did not converge.
double singleBuiltinFit(const double* x, const double* y, const double* weights, unsigned n,
                        double* par, unsigned npar, const double* fixed, unsigned nfixed, long tag,
                        bool randomStart, FitRandom* random = nullptr);

// The accepted fits of a bootstrap, each a set of the free parameters, in the order they were
// accepted: the estimate is their mean, and a reader who doubts it looks at them one by one.
struct ResampledFits {
    std::size_t parameters = 0;
    std::vector<double> values;  // one fit's parameters after another's

    std::size_t count() const { return parameters == 0 ? 0 : values.size() / parameters; }
    std::span<const double> fit(std::size_t i) const { return {values.data() + i * parameters, parameters}; }
};

// The analysis window's pipeline for tags 1-9, 17, 18, 20, 21. method: 1 standard, 2 parametric
// bootstrap, 3 non-parametric bootstrap; precision: 0 standard errors, 1 95 % and 2 99 % confidence
// half-widths; weighting: 0 none, 1 sigma, 2 |y|, 3 sqrt|y|; goodnessBits: 1 R², 2 RMSE, 4 reduced
// chi-square, 8 Q, 0 automatic. The start array and option are accepted for callers' sake and not
// used. The random draws come from a generator seeded with seed, or with the time in seconds.
// Returns one entry per free parameter then the goodness-of-fit entries and "df"; an empty array
// when no estimate was obtained; none for invalid arguments or when stopped. outcome, when given,
// tells which; resampled, when given, receives the bootstrap's accepted fits (none for the standard
// method).
std::optional<Array> builtinfitDataSet(const Array& x, const Array& y, const Array* sigma, long tag,
                                       const Array* start, const Array* fixed, long method,
                                       int iterations, long goodnessBits, long precision,
                                       long weighting, long option, bool stability,
                                       FitMonitor* monitor, FitOutcome* outcome = nullptr,
                                       std::optional<unsigned> seed = std::nullopt,
                                       ResampledFits* resampled = nullptr);

}  // namespace tp
