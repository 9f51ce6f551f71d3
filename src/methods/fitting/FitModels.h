#pragma once
// The fit models selected by function tag, the residual function the minimiser calls, and the two
// least-squares entry points: lm_fit (built-in model by tag) and lm_customfit (a user's fit program).

#include <optional>
#include <string>
#include <string_view>

namespace tp {

class CustomFitProgram;

// A model: (x, parameters, model data) -> value. The psychometric models take {lower asymptote,
// upper asymptote} as proportions for model data and return percentages.
using FitModel = double (*)(double x, const double* par, const double* data);

// A model's values at n levels x with their derivatives with respect to its two free parameters
// (gradients[2i] and gradients[2i + 1]); logX holds ln x of each level, taken once per data set.
using FitModelGradient = void (*)(int n, const double* x, const double* logX, const double* par, const double* data,
                                  double* values, double* gradients);

double IncWeibull(double x, const double* par, const double* data);
double DecWeibull(double x, const double* par, const double* data);
double IncCumulativeGaussian(double x, const double* par, const double* data);
double DecCumulativeGaussian(double x, const double* par, const double* data);
double IncLogistic(double x, const double* par, const double* data);
double DecLogistic(double x, const double* par, const double* data);
double IncRightGumbel(double x, const double* par, const double* data);
double DecRightGumbel(double x, const double* par, const double* data);
double IncLeftGumbel(double x, const double* par, const double* data);
double DecLeftGumbel(double x, const double* par, const double* data);
double IncCauchy(double x, const double* par, const double* data);
double DecCauchy(double x, const double* par, const double* data);
// Shifted Weibull density (theta, lambda, k), for distributions such as reaction times.
double WeibullDistribution(double x, const double* par, const double* data);
double PowerFunction(double x, const double* par, const double* data);      // x^p1
double GainPowerFunction(double x, const double* par, const double* data);  // p2 x^p1
double my_fit_function(double x, const double* par, const double* data);

// The model of a tag, with its scale (100 for the psychometric models, 1 otherwise) written to
// scale when given. Tag 12 (a user's fit program) has no model of this form: the result is null with
// scale 1, and its curve is drawn with evaluate_custom_func. Any other tag logs
// "Unknown FitTag = %d", writes 1 and gives null.
FitModel FittingFunction(long tag, double* scale);
// The model of a tag with its derivatives: the psychometric models (tags 1-8, 17, 18, 20, 21) have
// them, any other tag gives null.
FitModelGradient FittingGradient(long tag);

// The record handed through the minimiser to the residual function.
struct lm_fit_record {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* sigma = nullptr;  // each residual is divided by its sigma when given
    FitModel model = nullptr;
    FitModelGradient gradient = nullptr;  // when given, the minimiser takes its Jacobian from it
    const double* logX = nullptr;          // ln x of each point, for the gradient
    const double* modelData = nullptr;
    int count = 0;  // fixed values of a model, or free parameters of an expression
    const char* expression = nullptr;
    const double* lower = nullptr;
    const double* upper = nullptr;
    // The expression read once, with x of every point as the program takes it; null when the
    // values are written into the text for every point.
    CustomFitProgram* program = nullptr;
    const float* programX = nullptr;
};

// Results of lm_fit and lm_customfit below zero; a fit that did not converge leaves the parameters
// as they were.
inline constexpr double kFitNoModel = -1.0;
inline constexpr double kFitNotConverged = -2.0;

// Fits a built-in model (tags 1-11, 17, 18, 20, 21) with double-precision tolerances. Returns the
// norm of the residuals, kFitNoModel for any other tag ("Unknown FitTag = %d" is logged), or
// kFitNotConverged when the minimiser found no solution.
double lm_fit(const double* x, const double* y, const double* sigma, int n, double* par, int npar,
              const double* fixed, int nfixed, long tag);

// Fits a user's fit program with single-precision tolerances. Returns the residual norm,
// kFitNoModel when the expression is null or no expression evaluator is installed, or
// kFitNotConverged.
double lm_customfit(const double* x, const double* y, const double* sigma, int n, double* par,
                    const double* lower, const double* upper, int npar, const char* expression);

// The residual function of both fits; never asks the minimiser to stop.
void lm_evaluate_default(const double* par, int m_dat, double* fvec, void* data, int* info);
// For a model with a gradient: the residuals as lm_evaluate_default gives them, each point's
// derivatives kept for the Jacobian at the same parameters, which the minimiser asks for next
// whenever it accepts a step; and that Jacobian, -dF/dp / sigma.
void lm_evaluate_with_gradient(const double* par, int m_dat, double* fvec, void* data, int* info);
void lm_jacobian_default(const double* par, int m_dat, int n_par, double* fjac, int ldfjac, void* data);
// The progress function of both fits; does nothing.
void lm_print_default(int n_par, const double* par, int m_dat, const double* fvec, void* data,
                      int iflag, int iter, int nfev);

// Evaluates a fit program in the expression language: "$0;" stands for x and "$k;" for parameter k.
// 0 when the program fails (the error and program are logged).
double evaluate_custom_func(double x, const double* par, const double* lower, const double* upper,
                            int npar, const char* expression);

// Every non-overlapping occurrence of pattern (scanned from the left) replaced; none when memory is
// short. An empty pattern gives a copy.
std::optional<std::string> str_replace(std::string_view text, std::string_view pattern,
                                       std::string_view replacement);

// The expression language's entry point as fit programs use it: (program, result, clear flag) ->
// 0 with the value written, -1 when the last statement yields no value, or an error code. It must
// evaluate in the calling thread's stores. The expression language answers unless a test installs
// another evaluator (null restores the expression language).
using CustomFitEvaluator = short (*)(const char* program, float* result, short clear);
void setCustomFitEvaluator(CustomFitEvaluator evaluator);
CustomFitEvaluator customFitEvaluator();

}  // namespace tp
