#pragma once
// The psychometric functions of the system, named everywhere by their function tag (1 to 22), and
// the conversions between tags and names. Stateless; safe on any thread.

#include <QString>

#include <cmath>
#include <numbers>

namespace tp {

// The signature shared by the twelve functions: (x, alpha, beta, gamma, delta) -> proportion.
using PsychometricFunctionType = double (*)(double x, double alpha, double beta, double gamma,
                                            double delta);

double IncreasingWeibull(double x, double alpha, double beta, double gamma, double delta);
double DecreasingWeibull(double x, double alpha, double beta, double gamma, double delta);
double IncreasingLogistic(double x, double alpha, double beta, double gamma, double delta);
double DecreasingLogistic(double x, double alpha, double beta, double gamma, double delta);
double IncreasingCauchy(double x, double alpha, double beta, double gamma, double delta);
double DecreasingCauchy(double x, double alpha, double beta, double gamma, double delta);
double IncreasingGaussian(double x, double alpha, double beta, double gamma, double delta);
double DecreasingGaussian(double x, double alpha, double beta, double gamma, double delta);
double IncreasingRightGumbel(double x, double alpha, double beta, double gamma, double delta);
double DecreasingRightGumbel(double x, double alpha, double beta, double gamma, double delta);
double IncreasingLeftGumbel(double x, double alpha, double beta, double gamma, double delta);
double DecreasingLeftGumbel(double x, double alpha, double beta, double gamma, double delta);

// The function of a psychometric tag (1-8, 17, 18, 20, 21), or null.
PsychometricFunctionType psychometricFunctionForTag(int tag);

// The function of the tag at x; an unknown tag logs "Undefined psychometric function!!!" and
// gives -1.0.
double PsychometricFunction(double x, double alpha, double beta, double gamma, double delta, int tag);

// Whether the tag names a psychometric function with a direction (1-8, 17, 18, 20, 21): the ones
// psychometricFunctionForTag gives and the built-in fits take.
bool isPsychometricTag(long tag);
// Whether the tag names an increasing function (1, 3, 5, 7, 17, 20) or a decreasing one (2, 4, 6,
// 8, 18, 21).
bool isIncreasingTag(long tag);
bool isDecreasingTag(long tag);
// Whether the tag names a Weibull psychometric function (1, 2): its levels lie on alpha's side of
// zero, and its beta is an exponent.
bool isWeibullTag(long tag);
// Whether the tag's beta is a spread in units of the level; false for the Weibull family, whose
// beta is an exponent. Unknown tags count as spreads.
bool spreadInLevelUnits(long tag);

// The tags of the fits that are not psychometric functions: the Weibull distribution (of reaction
// times, three free parameters) and a user's fit program.
inline constexpr long kWeibullDistributionTag = 9;
inline constexpr long kCustomFitTag = 12;

// The tag's name; a null string for 0, 12, negative tags and tags above 22.
QString functionName(long tag);
// The tag of a family ("Weibull", "Cumulative Gaussian", "Logistic", "Right Gumbel" or "Gumbel",
// "Left Gumbel", "Cauchy", "Gamma Power", "Gain Gamma Power") and a direction ("Increasing",
// "Decreasing", anything else: none); 0 for an unknown family.
int functionTag(const QString& family, const QString& direction);
// The tag of a full name as functionName gives it, or "Increasing Gumbel" / "Decreasing Gumbel";
// 0 otherwise.
int functionTagFullname(const QString& name);

// Results of PsychometricCriterion. Callers treat every non-zero result as "no threshold".
enum CriterionResult : int {
    kCriterionFound = 0,
    kCriterionNotConverged = 1,  // the bisection ran out of iterations
    kCriterionOutOfRange = 2,    // the criterion lies outside (gamma, 1 - delta)
    kCriterionNoBracket = 3,     // the function meets the criterion at no finite level
};

// The level at which the function of the tag reaches the criterion (a proportion) and the slope
// there (proportion per unit of x), wherever that level lies: on either side of zero and of alpha,
// for a rising or a falling function. Writes both outputs only on kCriterionFound.
int PsychometricCriterion(double alpha, double beta, double gamma, double delta, double criterion,
                          int tag, double* threshold, double* slope);

// The decreasing kernels K(x) (1 to 0) of the families, shared by the psychometric functions and the
// fit models: an increasing member is upper - (upper - lower) K, a decreasing one lower +
// (upper - lower) K.
namespace kernel {
inline double weibull(double x, double alpha, double beta) { return std::exp(-std::pow(x / alpha, beta)); }
inline double logistic(double x, double alpha, double beta)
{
    return 1.0 - 1.0 / (1.0 + std::exp(-(x - alpha) / beta));
}
inline double cauchy(double x, double alpha, double beta)
{
    return 0.5 - std::atan((x - alpha) / beta) / std::numbers::pi;
}
inline double gaussian(double x, double alpha, double beta)
{
    return 1.0 - (1.0 + std::erf((x - alpha) / (std::numbers::sqrt2 * beta))) / 2.0;
}
inline double rightGumbel(double x, double alpha, double beta)
{
    return 1.0 - std::exp(-std::exp(-(x - alpha) / beta));
}
inline double leftGumbel(double x, double alpha, double beta) { return std::exp(-std::exp((x - alpha) / beta)); }

inline double rising(double k, double lower, double upper) { return upper - (upper - lower) * k; }
inline double falling(double k, double lower, double upper) { return lower + (upper - lower) * k; }
}  // namespace kernel

}  // namespace tp
