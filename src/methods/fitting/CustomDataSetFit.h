#pragma once
// Fitting a data set with the user's own function (reduced by reduceCustomFunction): a best guess
// from many random starts, a parametric or non-parametric bootstrap, the stability check and the
// goodness of fit, with the user's bounded parameters, output quantities and y transform.

#include "methods/fitting/FitPipeline.h"
#include "model/values/PropertyList.h"

#include <optional>

namespace tp {

class FitRandom;

// The analysis window's custom fit. function: the user's text; yTransform: an expression in y
// that turns a data value into the fitted one, or null; method 1 standard (best of the random
// starts), 2 parametric bootstrap, 3 non-parametric bootstrap; iterations: accepted fits per step
// (0: one best-guess fit, the stop button unread); goodnessBits, precision and weighting as for
// builtinfitDataSet; changeOfVariables 0 reduces the function with bounded parameters made
// unbounded (any other value: as written); stability runs the stability check. The random draws
// come from a generator seeded with seed, or with the time in seconds.
// Returns one entry per free parameter under the user's name, one per output, then the
// goodness-of-fit entries and "df"; an empty array when no estimate was obtained; none when an
// argument is missing, the function has no free parameter, a fit's parameters cannot be
// converted, or the fit was stopped. outcome, when given, tells which.
std::optional<Array> customfitDataSet(const Array& x, const Array& y, const Array* sigma,
                                      const QString& function, const QString* yTransform,
                                      long method, int iterations, long goodnessBits,
                                      long precision, long weighting, long changeOfVariables,
                                      bool stability, FitMonitor* monitor,
                                      FitOutcome* outcome = nullptr,
                                      std::optional<unsigned> seed = std::nullopt);

// One fit of a reduced function's model program. With a y transform the working values y are
// first transformed in place ("Warning: Error %d when Transform y value: %@" and -1 when one
// fails). A random start draws each parameter uniformly between its start bounds, taken from
// params ("-inf" -1000, "inf" 1000, else the number), from random or the process-wide generator
// when null; lower and upper receive those bounds. The residual norm, negative when the fit failed.
double singleCustomFit(const double* x, double* y, const double* weights, unsigned n, double* par,
                       double* lower, double* upper, unsigned npar, const char* model,
                       const QString* yTransform, const Array& params, bool randomStart,
                       FitRandom* random = nullptr);

// Rewrites every parameter whose name ends with "_" through the expression of entries named by
// its name trimmed of the characters in trim ("a_=value;expression"): the "Fixed" entries take
// internal variables to the user's parameters, the "Inversed" entries back. 0 when every
// conversion succeeded, 1 at the first failure (logged; earlier values stay converted).
int convertFreeParameters(double* par, unsigned npar, const Array& params, const Array& entries,
                          const QStringList& entryNames, const QString& trim);

// The outputs of the user's parameters: each output expression evaluated after the parameters and
// the fixed parameters are assigned. 0 when every output was computed, 1 at the first failure
// (logged).
int evalOutputParameters(const double* par, unsigned npar, double* outputs, unsigned nOut,
                         const Array& params, const Array& outputEntries, const Array& fixed,
                         const QStringList& paramNames, const QString& trim);

}  // namespace tp
