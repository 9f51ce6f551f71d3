/*
 * Checks the fit models, the least-squares minimiser that fits them and the fits of custom
 * expressions, from single values up to whole fits. Many tests make data from known parameters,
 * fit them from a displaced start and expect the known values back. Others reach one number by two
 * routes and compare: analytic against numeric derivatives, fits with and without them, the fast
 * expression path against plain text. The minimiser's precision, the custom evaluator and the
 * display are state that outlives a call, so a test that changes one puts it back at its end.
 */
#include "methods/fitting/FitModels.h"
#include "methods/fitting/LeastSquares_p.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tp;

namespace {

// The two-parameter psychometric functions. Tags 9 to 11 name models of another shape and are
// tested apart; 12 stands for custom expressions and has no model function.
constexpr int fitModelTags[] = {1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 20, 21};

// Evenly spaced levels with both ends included: 0.5 to 4 in 8 levels gives steps of 0.5. It needs
// n of at least 2, since it divides by n - 1.
std::vector<double> fitLevels(double from, double to, int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = from + (to - from) * i / (n - 1);
    return x;
}

// Noiseless data for a fit. The fit must be given the same asymptotes through its own model data,
// or the true parameters would no longer be the best ones.
std::vector<double> modelValues(FitModel model, const std::vector<double>& x,
                                const std::vector<double>& par, const double* data)
{
    std::vector<double> y;
    for (double v : x)
        y.push_back(model(v, par.data(), data));
    return y;
}

}  // namespace

TEST(FitModels, FittingFunctionGivesModelAndScaleByTag)
{
    LogCapture log;
    double scale = 0;
    EXPECT_EQ(FittingFunction(1, &scale), &IncWeibull);
    EXPECT_EQ(scale, 100);
    EXPECT_EQ(FittingFunction(4, &scale), &DecCumulativeGaussian);
    EXPECT_EQ(FittingFunction(21, &scale), &DecCauchy);
    EXPECT_EQ(FittingFunction(9, &scale), &WeibullDistribution);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(FittingFunction(11, &scale), &GainPowerFunction);
    // This has to be checked before the unknown tags are asked for, because those write to the
    // same log.
    EXPECT_TRUE(log.lines().isEmpty());

    // Cleared first, so that the 1 expected below can only have been written by the call.
    scale = 0;
    EXPECT_EQ(FittingFunction(12, &scale), nullptr);  // drawn through evaluate_custom_func
    EXPECT_EQ(scale, 1);
    EXPECT_TRUE(log.lines().isEmpty());

    // Tags below, between and above the known ones: each gives no model but still sets the scale
    // to 1.
    for (long tag : {0L, 13L, 19L, 22L, 23L, -4L}) {
        scale = 0;
        EXPECT_EQ(FittingFunction(tag, &scale), nullptr) << tag;
        EXPECT_EQ(scale, 1);
    }
    EXPECT_TRUE(log.contains("Unknown FitTag = 13"));
    // The scale is optional: a caller that wants only the model passes null.
    EXPECT_EQ(FittingFunction(3, nullptr), &IncCumulativeGaussian);
}

TEST(FitModels, PsychometricModelsArePercentagesOfTheFunctionsWithUnsignedSpread)
{
    const double data[] = {0.5, 0.98};
    for (int tag : fitModelTags) {
        const FitModel model = FittingFunction(tag, nullptr);
        for (double x : {0.5, 1.0, 2.5}) {
            const double positive[] = {1.2, 0.7};
            const double negative[] = {1.2, -0.7};
            // The two sides state the top differently: the model reads the upper asymptote 0.98
            // from its data, while PsychometricFunction takes the distance from 1, here 0.02.
            const double expected = 100 * PsychometricFunction(x, 1.2, 0.7, 0.5, 0.02, tag);
            EXPECT_NEAR(model(x, positive, data), expected, 1e-10) << tag;
            // The minimiser is free to step to a negative spread, so the sign must make no
            // difference at all, not even in the last bit.
            EXPECT_EQ(model(x, negative, data), model(x, positive, data)) << tag;
        }
    }
    const double weibull[] = {1, -3};
    const double full[] = {0.5, 1.0};
    // At a level equal to the first parameter the exponent is -1 whatever the second one is, so
    // the value is 100 * (1 - 0.5 * 0.3679) = 81.606.
    EXPECT_NEAR(IncWeibull(1, weibull, full), 100 * (1 - 0.5 * std::exp(-1.0)), 1e-12);
    EXPECT_NEAR(IncWeibull(1, weibull, full), 81.606, 0.001);
}

TEST(FitModels, DistributionAndPowerModels)
{
    const double inf = std::numeric_limits<double>::infinity();
    // One row for each parameter, negative in turn. The model answers with infinity, which no data
    // point can match.
    const double negatives[][3] = {{-0.1, 1, 2}, {0.2, -1, 2}, {0.2, 1, -2}};
    for (const auto& p : negatives)
        EXPECT_EQ(WeibullDistribution(1.0, p, nullptr), inf);
    const double p[] = {0.2, 1.0, 2.0};
    // 0.1 lies below the first parameter, 0.2, where the density is zero.
    EXPECT_EQ(WeibullDistribution(0.1, p, nullptr), 0.0);
    // 1.2 lies one unit above the 0.2 at which the density starts, so with 1 and 2 as the other
    // parameters it is 2 * 1 * exp(-1) = 0.736.
    EXPECT_NEAR(WeibullDistribution(1.2, p, nullptr), 2 * std::exp(-1.0), 1e-15);

    const double gamma[] = {2.2, 0.5};
    // The plain power function ignores the second value, the gain: 0.5 to the power 2.2 is 0.218,
    // and the gain of 0.5 halves that in the next check.
    EXPECT_NEAR(PowerFunction(0.5, gamma, nullptr), std::pow(0.5, 2.2), 1e-15);
    EXPECT_NEAR(GainPowerFunction(0.5, gamma, nullptr), 0.5 * std::pow(0.5, 2.2), 1e-15);
    const double q[] = {0.5, 0.25, 0.125};
    // Worked out, this is 4.5 / 2 = 2.25.
    EXPECT_NEAR(my_fit_function(2, q, nullptr), (1 + 0.875 * 4) / (1 + 0.5 + 0.5), 1e-15);
}

TEST(LeastSquares, ControlDefaultsFollowTheMachineConstants)
{
    lm_control_type control;
    // lm_initialize_control derives its tolerances from the constants in force at that moment, so
    // the precision has to be chosen first.
    lm_use_double_precision();
    lm_initialize_control(&control);
    // Thirty times the double machine epsilon: 30 * 2.22e-16 = 6.66e-15. The single-precision
    // value below is 30 * 1.19e-7 = 3.58e-6 in the same way.
    EXPECT_EQ(control.ftol, 6.661338147750939e-15);
    EXPECT_EQ(control.epsilon, control.ftol);
    EXPECT_EQ(control.stepbound, 100.0);
    EXPECT_EQ(control.maxcall, 100);
    lm_use_single_precision();
    lm_initialize_control(&control);
    EXPECT_EQ(control.xtol, 3.5762786865234375e-06);
    EXPECT_EQ(lm_current_machine_constants().sqrt_giant, 1.844674352395373e+19);
    // The choice of precision outlives this test, so double is put back for whatever runs next in
    // the process.
    lm_use_double_precision();
}

TEST(LeastSquares, BudgetIsOneHundredEvaluationsPerParameterPlusOne)
{
    // Residuals that keep shrinking by the same factor per step: no tolerance is ever met, so the
    // minimiser must stop at its budget and say so.
    const auto receding = [](const double* par, int m, double* fvec, void* data, int*) {
        // The data pointer carries the caller's counter, so every evaluation is counted, including
        // those spent on forward differences.
        ++*static_cast<int*>(data);
        for (int i = 0; i < m; ++i)
            fvec[i] = std::exp(-par[0]) * (i + 1);
    };
    lm_use_double_precision();
    lm_control_type control;
    lm_initialize_control(&control);
    double par[] = {1.0};
    int calls = 0;
    lm_minimize(3, 1, par, receding, nullptr, &calls, &control);
    EXPECT_EQ(calls, control.nfev);
    EXPECT_EQ(control.info, lm_budget_exhausted);
    // maxcall is 100 and there is one parameter, so the budget is 100 * (1 + 1) = 200. One
    // evaluation more is accepted.
    EXPECT_GE(control.nfev, 100 * 2);
    EXPECT_LE(control.nfev, 100 * 2 + 1);
    EXPECT_FALSE(lm_converged(control));
}

TEST(LeastSquaresFit, NoiselessDataRecoverEveryModelsParameters)
{
    struct Case {
        long tag;
        std::vector<double> truth;
        std::vector<double> start;
        double from, to;
    };
    const double asymptotes[] = {0.5, 0.98};
    std::vector<Case> cases;
    for (int tag : fitModelTags) {
        // The second parameter of tags 1 and 2 is an exponent; for the other tags it is a spread
        // in units of the level. Hence the different true values.
        const bool weibull = tag == 1 || tag == 2;
        cases.push_back({tag, {2.0, weibull ? 3.0 : 0.6}, {2.5, weibull ? 1.0 : 1.0}, 0.5, 4.0});
    }
    // The levels start at 0.5, above both the true position 0.2 and the starting 0.25. Below its
    // position the density is zero and a point would say nothing about the parameters.
    cases.push_back({9, {0.2, 0.5, 2.0}, {0.25, 0.4, 1.8}, 0.5, 4.0});
    cases.push_back({10, {2.2}, {1.0}, 0.05, 1.0});
    cases.push_back({11, {2.2, 0.8}, {1.0, 1.0}, 0.05, 1.0});

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag);
        const std::vector<double> x = fitLevels(c.from, c.to, 10);
        const std::vector<double> y = modelValues(FittingFunction(c.tag, nullptr), x, c.truth, asymptotes);
        std::vector<double> par = c.start;
        // A result of zero or more is the size of the remaining residuals; a failure comes back as
        // a code instead, which is why the sign is checked before the size.
        const double chi = lm_fit(x.data(), y.data(), nullptr, int(x.size()), par.data(),
                                  int(par.size()), asymptotes, 2, c.tag);
        ASSERT_GE(chi, 0.0);
        EXPECT_LT(chi, 1e-6);
        // The spread may come back with either sign, as both give the same curve, so magnitudes
        // are compared. The tolerance is relative for true values above 1 and absolute below.
        for (size_t k = 0; k < par.size(); ++k)
            EXPECT_NEAR(std::abs(par[k]), c.truth[k], 1e-5 * std::max(1.0, c.truth[k])) << k;
    }
}

TEST(FitModels, PsychometricGradientsAgreeWithCentralDifferences)
{
    const double asymptotes[] = {0.5, 0.98};
    for (int tag : fitModelTags) {
        const FitModel model = FittingFunction(tag, nullptr);
        const FitModelGradient gradient = FittingGradient(tag);
        ASSERT_NE(gradient, nullptr) << tag;
        // A negative spread is read as its magnitude: its derivative changes sign with it.
        for (const std::vector<double>& par : {std::vector<double>{2.0, 0.7}, std::vector<double>{1.5, -2.5}})
            for (double x : {0.0, 0.3, 1.5, 2.0, 3.7}) {
                SCOPED_TRACE(testing::Message() << "tag " << tag << " x " << x << " beta " << par[1]);
                double analytic[2];
                double value = 0.0;
                // The gradient takes the logarithm of the level ready made. At level 0 it would be
                // minus infinity, so 0 is passed instead, and the check for finite derivatives
                // covers that case.
                const double logX = x > 0.0 ? std::log(x) : 0.0;
                gradient(1, &x, &logX, par.data(), asymptotes, &value, analytic);
                EXPECT_NEAR(value, model(x, par.data(), asymptotes), 1e-12);
                for (int k = 0; k < 2; ++k) {
                    // Central differences are off by about the square of the step, 1e-12, and by
                    // rounding: values near 100 carry about 1e-14, which divided by 1e-6 is 1e-8.
                    // Both stay well inside the 1e-5 allowed below.
                    const double h = 1e-6 * std::max(1.0, std::abs(par[size_t(k)]));
                    std::vector<double> up = par, down = par;
                    up[size_t(k)] += h;
                    down[size_t(k)] -= h;
                    const double numeric = (model(x, up.data(), asymptotes) - model(x, down.data(), asymptotes)) / (2 * h);
                    EXPECT_NEAR(analytic[k], numeric, 1e-5 * std::max(1.0, std::abs(numeric))) << "parameter " << k;
                    EXPECT_TRUE(std::isfinite(analytic[k]));
                }
            }
    }
    // Models without derivatives of their own give null, and so does an unknown tag.
    EXPECT_EQ(FittingGradient(9), nullptr);
    EXPECT_EQ(FittingGradient(12), nullptr);
    EXPECT_EQ(FittingGradient(13), nullptr);
}

// The fits with the models' own derivatives land where the forward-difference minimiser lands, on
// noisy data with and without sigmas, within the fit's tolerance.
TEST(LeastSquaresFit, DerivativeFitsAgreeWithForwardDifferenceFits)
{
    const double asymptotes[] = {0.5, 0.98};
    const std::vector<double> x = fitLevels(0.5, 4.0, 8);
    // A written-out table instead of a generator, so each tag and each weighting meets the same
    // disturbance.
    const double noise[] = {1.3, -2.1, 0.4, 2.6, -1.2, -0.7, 1.8, -0.3};
    const std::vector<double> sigma = {2, 3, 4, 5, 5, 4, 3, 2};
    for (int tag : fitModelTags)
        for (bool weighted : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << (weighted ? " weighted" : ""));
            const bool weibull = tag == 1 || tag == 2;
            const std::vector<double> truth = {2.0, weibull ? 3.0 : 0.6};
            std::vector<double> y = modelValues(FittingFunction(tag, nullptr), x, truth, asymptotes);
            for (size_t i = 0; i < y.size(); ++i)
                y[i] += noise[i];
            const double* s = weighted ? sigma.data() : nullptr;

            std::vector<double> withDerivatives = {2.25, 1.0};
            const double chi = lm_fit(x.data(), y.data(), s, 8, withDerivatives.data(), 2, asymptotes, 2, tag);
            ASSERT_GE(chi, 0.0);

            lm_use_double_precision();
            // The record names no derivatives, and lm_minimize gets null in their place, so this
            // route has to estimate them by forward differences.
            lm_fit_record record{.x = x.data(), .y = y.data(), .sigma = s, .model = FittingFunction(tag, nullptr),
                                 .modelData = asymptotes, .count = 2};
            lm_control_type control;
            lm_initialize_control(&control);
            std::vector<double> differences = {2.25, 1.0};
            lm_minimize(8, 2, differences.data(), lm_evaluate_default, nullptr, &record, &control);
            ASSERT_TRUE(lm_converged(control));

            EXPECT_NEAR(chi, control.fnorm, 1e-7 * std::max(1.0, chi));
            EXPECT_NEAR(withDerivatives[0], differences[0], 1e-5 * std::abs(differences[0]));
            // The two routes may settle on opposite signs of the spread, which describe the same
            // curve.
            EXPECT_NEAR(std::abs(withDerivatives[1]), std::abs(differences[1]), 1e-5 * std::abs(differences[1]));
        }
}

TEST(LeastSquaresFit, FailuresAreReportedAndLeaveParametersAlone)
{
    LogCapture log;
    const double x[] = {1, 2, 3, 4};
    const double y[] = {60, 70, 80, 90};
    const double asymptotes[] = {0.5, 1.0};

    // One array serves all the failing calls below, so a single call that wrote to it would show
    // in the later checks.
    double par[] = {2.0, 1.0};
    EXPECT_EQ(lm_fit(x, y, nullptr, 4, par, 2, asymptotes, 2, 13), kFitNoModel);
    EXPECT_TRUE(log.contains("Unknown FitTag = 13"));
    // Tag 1 is known, but without its asymptotes the model cannot be evaluated, and the refusal is
    // the same as for an unknown tag.
    EXPECT_EQ(lm_fit(x, y, nullptr, 4, par, 2, nullptr, 0, 1), kFitNoModel);

    // Fewer points than parameters: the minimiser refuses.
    EXPECT_EQ(lm_fit(x, y, nullptr, 1, par, 2, asymptotes, 2, 1), kFitNotConverged);
    EXPECT_EQ(par[0], 2.0);
    EXPECT_EQ(par[1], 1.0);

    // Data the model cannot produce at all: a missing value, or a negative level under a Weibull.
    const double missing[] = {60, std::nan(""), 80, 90};
    EXPECT_EQ(lm_fit(x, missing, nullptr, 4, par, 2, asymptotes, 2, 5), kFitNotConverged);
    const double negativeLevel[] = {1, -2, 3, 4};
    EXPECT_EQ(lm_fit(negativeLevel, y, nullptr, 4, par, 2, asymptotes, 2, 1), kFitNotConverged);
    // Five refused fits have now been given this array, and it still holds the starting values.
    EXPECT_EQ(par[0], 2.0);
    EXPECT_EQ(par[1], 1.0);
}

TEST(LeastSquaresFit, SigmaDividesEachResidual)
{
    const std::vector<double> x = fitLevels(0.5, 4, 8);
    const double asymptotes[] = {0.5, 1.0};
    const std::vector<double> truth = {2.0, 0.5};
    std::vector<double> y = modelValues(IncLogistic, x, truth, asymptotes);
    y[3] += 10;  // one outlier with a large sigma barely moves the fit
    std::vector<double> sigma(x.size(), 1.0);
    // The outlier's residual of 10 becomes 10 / 1e6 = 1e-5 after the division, next to residuals
    // divided by 1. Unweighted, it would pull both parameters off.
    sigma[3] = 1e6;
    std::vector<double> par = {2.5, 1.0};
    ASSERT_GE(lm_fit(x.data(), y.data(), sigma.data(), 8, par.data(), 2, asymptotes, 2, 5), 0.0);
    EXPECT_NEAR(par[0], 2.0, 1e-4);
    EXPECT_NEAR(std::abs(par[1]), 0.5, 1e-4);
}

TEST(StrReplace, ReplacesEveryOccurrenceAndCopiesOtherwise)
{
    // The semicolon belongs to the pattern: it keeps $1 from matching the beginning of $10.
    EXPECT_EQ(*str_replace("a=$1;b=$1;c=$10;", "$1;", "0.5;"), "a=0.5;b=0.5;c=$10;");
    EXPECT_EQ(*str_replace("x=$0;", "$2;", "7;"), "x=$0;");
    // The search goes on after the text just replaced, so four letters hold two matches, not three
    // overlapping ones.
    EXPECT_EQ(*str_replace("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(*str_replace("", "$1;", "1;"), "");
}

namespace {

std::string lastProgram;

// Stands in for the expression language: reads the program "x=..;a=..;b=..;a*x+b".
short lineEvaluator(const char* program, float* result, short clear)
{
    lastProgram = program;
    float x = 0, a = 0, b = 0;
    // Anything but a clear of 1 and three readable values gives a non-zero code, which the caller
    // takes as an error; the result is then left unwritten.
    if (clear != 1 || std::sscanf(program, "x=%f;a=%f;b=%f;", &x, &a, &b) != 3)
        return 3;
    *result = a * x + b;
    return 0;
}

short failingEvaluator(const char* program, float*, short)
{
    lastProgram = program;
    return 7;
}

// Installs an evaluator for one scope. Setting null afterwards brings back the expression language
// itself, not an evaluator installed earlier, so scopes must not be nested.
struct EvaluatorScope {
    explicit EvaluatorScope(CustomFitEvaluator e) { setCustomFitEvaluator(e); }
    ~EvaluatorScope() { setCustomFitEvaluator(nullptr); }
};

}  // namespace

TEST(CustomFit, ValuesAreSubstitutedInFullSinglePrecisionWithoutExponents)
{
    EvaluatorScope scope(lineEvaluator);
    const char* program = "x=$0;a=$1;b=$2;a*x+b";
    const double par[] = {3e-7, -1234567.0};
    EXPECT_NEAR(evaluate_custom_func(0.25, par, nullptr, nullptr, 2, program), -1234567.0, 0.1);
    // $0 is the level and $1 onwards are the parameters, each written in plain decimal digits.
    EXPECT_EQ(lastProgram, "x=0.25;a=0.0000003;b=-1234567;a*x+b");

    const double tiny[] = {1.5e-30, 0.0};
    evaluate_custom_func(1e-8, tiny, nullptr, nullptr, 2, program);
    float a = 0, x = 0;
    ASSERT_EQ(std::sscanf(lastProgram.c_str(), "x=%f;a=%f;", &x, &a), 2);
    // The digits must read back to the very same float even for values this small, hence equality
    // and not a tolerance.
    EXPECT_EQ(x, 1e-8f);
    EXPECT_EQ(a, 1.5e-30f);
    // The program text has no letter e of its own, so one found here could only come from an
    // exponent.
    EXPECT_EQ(lastProgram.find('e'), std::string::npos);
}

TEST(CustomFit, ExpressionErrorsGiveZeroAndAreLogged)
{
    EvaluatorScope scope(failingEvaluator);
    LogCapture log;
    const double par[] = {std::numeric_limits<double>::infinity()};
    // A failed evaluation counts as 0 in the fit instead of stopping it, so the log is where the
    // cause can be found.
    EXPECT_EQ(evaluate_custom_func(1, par, nullptr, nullptr, 1, "y=$1;"), 0.0);
    // The warning counts parameters from 0 while the placeholders count from 1: #0 here is the
    // value put in for $1.
    EXPECT_TRUE(log.contains("Warning in evaluate_custom_func param(#0): inf"));
    EXPECT_TRUE(log.contains("Error 7 when evaluating Custom Fit Expression: y=inf;"));
}

TEST(CustomFit, RecoversALineAndRefusesWithoutExpression)
{
    const std::vector<double> x = fitLevels(-1, 3, 9);
    std::vector<double> y;
    for (double v : x)
        y.push_back(1.75 * v - 0.5);

    // Through the expression language itself, in this thread's stores.
    double par[] = {1.0, 1.0};
    const double chi = lm_customfit(x.data(), y.data(), nullptr, 9, par, nullptr, nullptr, 2,
                                    "x=$0;a=$1;b=$2;a*x+b");
    ASSERT_GE(chi, 0.0);
    EXPECT_NEAR(par[0], 1.75, 1e-3);
    EXPECT_NEAR(par[1], -0.5, 1e-3);

    EvaluatorScope scope(lineEvaluator);
    double untouched[] = {1.0, 1.0};
    // With no expression there is nothing to evaluate, and the parameters keep their starting
    // values, which the next fit then uses.
    EXPECT_EQ(lm_customfit(x.data(), y.data(), nullptr, 9, untouched, nullptr, nullptr, 2, nullptr),
              kFitNoModel);
    EXPECT_EQ(untouched[0], 1.0);
    const double viaStandIn = lm_customfit(x.data(), y.data(), nullptr, 9, untouched, nullptr,
                                           nullptr, 2, "x=$0;a=$1;b=$2;a*x+b");
    ASSERT_GE(viaStandIn, 0.0);
    EXPECT_NEAR(untouched[0], 1.75, 1e-4);
    EXPECT_NEAR(untouched[1], -0.5, 1e-4);
}

namespace {

// The expression language reading every program as text, as the fit's fast path must match.
short textEvaluator(const char* program, float* result, short clear)
{
    // EvaluateExpression takes a writable buffer, so the constant program is copied first.
    std::string copy = program;
    return short(EvaluateExpression(copy.data(), result, clear));
}

}  // namespace

TEST(CustomFit, ReadOnceProgramsGiveTheValuesOfTheWrittenTextBitForBit)
{
    const char* const programs[] = {
        "x=$0;a_=$1;a=10*(tanh(a_/1000)+1)*0.5;b=$2;c = 0.5;a*exp(-x/b)+c",
        "x = $0;a=$1;b=$2;a^x+b%3-(x<b)",
        "x=$0;a=$1;b=$2;1/(x-a)+b",     // fails where x equals a
        "x=$0;a=2*$1;b=$2;a*x+b",       // a placeholder inside arithmetic: read as text
        "x=$0;a=$1;b=$2;a*x+$3;",       // a placeholder beyond the parameters stays text
    };
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> exponent(-46, 40);  // subnormal to beyond single precision
    std::uniform_int_distribution<int> sign(0, 1);
    // Drawing the exponent evenly spreads the values over all magnitudes; drawing the value itself
    // would almost never give a small one.
    const auto draw = [&] { return (sign(generator) ? -1 : 1) * std::pow(10.0, exponent(generator)); };
    LogCapture quiet;
    for (const char* program : programs) {
        for (int trial = 0; trial < 300; ++trial) {
            const double x = trial % 7 == 0 ? 0.0 : draw();
            // Every eleventh trial sets the first parameter equal to the level, which makes the
            // third program divide by zero.
            const double par[] = {trial % 11 == 0 ? x : draw(), draw()};
            const double fast = evaluate_custom_func(x, par, nullptr, nullptr, 2, program);
            double text = 0;
            {
                // The scope covers the text route alone. If it were still open on the next trial,
                // the fast value would come from the text evaluator too and the comparison would
                // be empty.
                EvaluatorScope scope(textEvaluator);
                text = evaluate_custom_func(x, par, nullptr, nullptr, 2, program);
            }
            // Comparing bits and not numbers lets two identical NaNs agree and tells 0 from -0,
            // neither of which a comparison of doubles would do.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(text))
                << program << " x=" << x << " a=" << par[0] << " b=" << par[1];
        }
    }

    // So a whole fit takes the same path through the minimiser, to the last bit.
    const std::vector<double> x = fitLevels(0, 4.5, 10);
    std::vector<double> y;
    for (double v : x)
        y.push_back(6 * std::exp(-v / 1.5) + 0.5 + 0.03 * std::sin(7 * v));
    // The first parameter acts through tanh, which holds the amplitude between 0 and 10: the start
    // of 100 gives 5.50, and the amplitude 6 of the data needs a value near 203.
    double fastPar[] = {100.0, 1.0};
    double textPar[] = {100.0, 1.0};
    const double fastChi = lm_customfit(x.data(), y.data(), nullptr, 10, fastPar, nullptr, nullptr, 2, programs[0]);
    double textChi = 0;
    {
        EvaluatorScope scope(textEvaluator);
        textChi = lm_customfit(x.data(), y.data(), nullptr, 10, textPar, nullptr, nullptr, 2, programs[0]);
    }
    ASSERT_GE(fastChi, 0.0);
    // Each step depends on the values before it, so a single differing bit could lead the
    // minimiser elsewhere; equal sums and parameters show that none did.
    EXPECT_EQ(fastChi, textChi);
    EXPECT_EQ(fastPar[0], textPar[0]);
    EXPECT_EQ(fastPar[1], textPar[1]);
}

// The analysis window fits on its own thread while a run on the main thread replaces the display
// record and converts colours: the fit reads a whole record each time (built with the same geometry
// here, so the fitted value is known), and nothing is shared unguarded (run under ThreadSanitizer).
TEST(CustomFit, FitsOnAWorkerWhileARunReplacesTheDisplay)
{
    const double cones[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto displayNumbered = [&cones](int index) {
        return InitPsychDisplay(index, 1024, 768, 0.25f, 570.0f, cones, cones, cones, cones, nullptr);
    };
    // A display has to be in place before the data are made from it and before the worker starts
    // to read it.
    thePsychDisplay = displayNumbered(0);
    const std::vector<double> x = fitLevels(10, 400, 12);
    std::vector<double> y;
    // The data are twice the conversion that the expression calls, so the fitted factor must come
    // out as 2.
    for (double pixels : x)
        y.push_back(2.0 * PixToDeg(float(pixels), thePsychDisplay));

    // Written by the worker and read by the loop on this thread, so it has to be atomic. The
    // slopes need no guard, because this thread reads them only after the join.
    std::atomic<bool> fitting{true};
    std::vector<double> slopes;
    std::thread analysis([&] {
        for (int fit = 0; fit < 20; ++fit) {
            double par[] = {1.0};
            // A failed fit adds no slope, so the count of 20 checked at the end also proves that
            // none failed.
            if (lm_customfit(x.data(), y.data(), nullptr, int(x.size()), par, nullptr, nullptr, 1,
                             "x=$0;a=$1;a*pixtodeg(x)") >= 0.0)
                slopes.push_back(par[0]);
        }
        fitting = false;
    });
    // Runs for as long as the worker is fitting, so the number of replacements varies from run to
    // run and nothing below depends on it.
    for (int replacement = 1; fitting; ++replacement) {
        thePsychDisplay = displayNumbered(replacement);
        double direction[3] = {1, -1, 0};
        float rgb[3];
        convertToRGB(direction, LMSColorSpace, rgb, 0.1, ContrastType);
        // Two pixels of three floats each, converted in place.
        std::vector<float> image{1, 0, 0, 1, 0, 0};
        convertFloatImageToRGB(image.data(), 2, LMSColorSpace);
        char text[] = "degtopix(1)";
        float size = 0.0f;
        EvaluateExpression(text, &size, 1);
    }
    // The join comes before the slopes are read and before the display is freed, since until then
    // the worker may use both.
    analysis.join();

    ASSERT_EQ(slopes.size(), 20u);
    for (double slope : slopes)
        EXPECT_NEAR(slope, 2.0, 1e-3);
    // Storing the returned value keeps the global from pointing at the freed display when later
    // tests run.
    thePsychDisplay = FreePsychDisplay(thePsychDisplay);
}
