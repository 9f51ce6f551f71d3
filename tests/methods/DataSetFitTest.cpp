/*
 * Tests curve fitting at two levels: a single fit that returns bare parameter values, and the full
 * run that adds bootstrapping, goodness of fit, progress reports and named result entries. Most
 * tests compute scores from a model with known parameters, add seeded noise where wanted, and look
 * for those parameters in the result. Both levels return no value for refused input, and an empty
 * array is a separate answer meaning that there is nothing to estimate. One test drives the
 * pipeline directly with a problem that cannot be fitted, to reach the end of the bootstrap's
 * attempts.
 */
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/FitModels.h"
#include "methods/fitting/FitPipeline.h"
#include "model/files/Log.h"
#include "support/methods/CountingFitMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tp;

namespace {

// The tags the recovery test runs through; each must give exactly two free parameters there.
constexpr int psychometricTags[] = {1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 20, 21};

Array numbers(const std::vector<double>& values)
{
    Array out;
    for (double v : values)
        out.append(v);
    return out;
}

// Evenly spaced levels with both ends included, so n must be at least 2: with n = 1 the division
// is 0/0. For example, 0.5 to 4.0 with n = 8 gives steps of 3.5/7 = 0.5.
std::vector<double> levels(double from, double to, int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = from + (to - from) * i / (n - 1);
    return x;
}

// Percent correct of a model at the levels, with Gaussian noise of the given sd (0: none).
std::vector<double> percentages(long tag, const std::vector<double>& x, const std::vector<double>& par,
                                const double* asymptotes, double noise = 0, unsigned seed = 1)
{
    const FitModel model = FittingFunction(tag, nullptr);
    std::mt19937 generator(seed);
    // A normal distribution needs a standard deviation above 0, so 1.0 fills in when no noise is
    // wanted; nothing is drawn from it in that case.
    std::normal_distribution<double> normal(0.0, noise > 0 ? noise : 1.0);
    std::vector<double> y;
    for (double v : x)
        y.push_back(model(v, par.data(), asymptotes) + (noise > 0 ? normal(generator) : 0.0));
    return y;
}

// Finds the first entry with the given VarName. A missing name fails the test here, and the NaN
// returned makes the caller's comparison fail too instead of crashing.
double entryValue(const Array& result, const QString& name, const char* key = "MeanValue")
{
    for (const Value& v : result) {
        if (v.toDictionary().stringValue("VarName") == name)
            return v.toDictionary().doubleValue(key);
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
    return NAN;
}

QStringList names(const Array& result)
{
    QStringList out;
    for (const Value& v : result)
        out.append(v.toDictionary().stringValue("VarName"));
    return out;
}

// The same two asymptotes in two forms: the array goes to the fit and the plain doubles to the
// model that makes the scores. They must stay equal, or the noiseless tests would fit a different
// curve from the one that made the data.
const Array asymptotes{0.5, 0.98};
const double asymptoteValues[] = {0.5, 0.98};

}  // namespace

TEST(FitDataSet, NoiselessDataRecoverEveryPsychometricModel)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    for (int tag : psychometricTags) {
        SCOPED_TRACE(testing::Message() << "tag " << tag);
        const bool weibull = tag == 1 || tag == 2;
        const std::vector<double> truth = {2.0, weibull ? 3.0 : 0.6};
        // No start values are given, so each tag has to reach the truth from its own defaults.
        // Without noise the true curve passes through every point, which is why a tolerance as
        // small as 1e-5 can be asked for.
        const std::optional<Array> fit =
            fitDataSet(numbers(x), numbers(percentages(tag, x, truth, asymptoteValues)), tag, nullptr, &asymptotes);
        ASSERT_TRUE(fit);
        ASSERT_EQ(fit->count(), 2);
        EXPECT_NEAR(fit->at(0).toDouble(), truth[0], 1e-5);
        EXPECT_NEAR(fit->at(1).toDouble(), truth[1], 1e-5);
    }
}

TEST(FitDataSet, DistributionModelFitsThreePositiveParameters)
{
    const std::vector<double> x = levels(0.5, 4.0, 12);
    const std::vector<double> truth = {0.2, 0.5, 2.0};
    // Starts near the truth but not on it, so the fit still has to move all three parameters.
    const Array start{0.25, 0.4, 1.8};
    const std::optional<Array> fit =
        fitDataSet(numbers(x), numbers(percentages(9, x, truth, nullptr)), 9, &start, nullptr);
    ASSERT_TRUE(fit);
    ASSERT_EQ(fit->count(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(fit->at(k).toDouble(), truth[size_t(k)], 1e-5) << k;
}

TEST(FitDataSet, SeededNoisyDataStayNearTheTruth)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> truth = {2.0, 3.0};
    // The seed repeats the noise on one standard library only, because C++ leaves the algorithm of
    // normal_distribution open. The tolerances below therefore have to leave room for other draws.
    const std::vector<double> y = percentages(1, x, truth, asymptoteValues, 2.0, 7);
    const std::optional<Array> fit = fitDataSet(numbers(x), numbers(y), 1, nullptr, &asymptotes);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->at(0).toDouble(), 2.0, 0.1);
    EXPECT_NEAR(fit->at(1).toDouble(), 3.0, 0.8);
}

TEST(FitDataSet, InvalidDataSetsAndFailedFitsGiveNothing)
{
    const Array x{0.5, 1.0, 2.0, 4.0};
    const Array rising{55.0, 60.0, 80.0, 95.0};
    const Array falling{95.0, 80.0, 60.0, 55.0};
    // Each call breaks one condition: a negative level for tag 1, falling scores for tag 5, rising
    // scores for tag 6, no asymptotes, tag 0, unequal lengths, and no points.
    EXPECT_FALSE(fitDataSet(Array{-0.5, 1.0, 2.0, 4.0}, rising, 1, nullptr, &asymptotes));
    EXPECT_FALSE(fitDataSet(x, falling, 5, nullptr, &asymptotes));
    EXPECT_FALSE(fitDataSet(x, rising, 6, nullptr, &asymptotes));
    EXPECT_FALSE(fitDataSet(x, rising, 5, nullptr, nullptr));
    EXPECT_FALSE(fitDataSet(x, rising, 0, nullptr, &asymptotes));
    EXPECT_FALSE(fitDataSet(x, Array{55.0, 60.0}, 5, nullptr, &asymptotes));
    EXPECT_FALSE(fitDataSet(Array(), Array(), 5, nullptr, &asymptotes));

    // Tags without free parameters fit nothing.
    const std::optional<Array> gamma = fitDataSet(x, rising, 10, nullptr, &asymptotes);
    // The optional holds an empty array, which is not the same as a refusal. The full run treats
    // this tag differently and refuses it, as RefusesTagsWithoutABuiltinModel shows.
    ASSERT_TRUE(gamma);
    EXPECT_TRUE(gamma->isEmpty());

    // A value the model cannot explain: the fit is reported as failed, not returned.
    LogCapture log;
    // The NaN gets past the checks on the arguments and only spoils the fit itself. The logged
    // warning proves that this path was taken, since the return value alone looks the same as a
    // refusal.
    EXPECT_FALSE(fitDataSet(x, Array{55.0, std::nan(""), 80.0, 95.0}, 5, nullptr, &asymptotes));
    EXPECT_TRUE(log.contains("Warning in fitDataSet: the fit of FitTag 5 did not converge"));
}

TEST(FitDataSet, StartArrayOfTheRightLengthReplacesTheStartValues)
{
    // A start of the wrong length is ignored; one of the right length is where the fit begins.
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(5, x, {2.0, 0.6}, asymptoteValues);
    const Array wrongLength{2.0};
    const std::optional<Array> ignored = fitDataSet(numbers(x), numbers(y), 5, &wrongLength, &asymptotes);
    ASSERT_TRUE(ignored);
    EXPECT_NEAR(ignored->at(0).toDouble(), 2.0, 1e-5);
    const Array exact{2.0, 0.6};
    const std::optional<Array> given = fitDataSet(numbers(x), numbers(y), 5, &exact, &asymptotes);
    ASSERT_TRUE(given);
    // Much tighter than the 1e-5 above: the fit begins on the exact solution of noiseless data and
    // must stay there. A start array that was ignored would be likely to end a little further
    // away.
    EXPECT_NEAR(given->at(1).toDouble(), 0.6, 1e-9);
}

TEST(BuiltinFitDataSet, StandardMethodReportsTheBestGuess)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(1, x, {2.0, 3.0}, asymptoteValues, 2.0, 3);
    CountingFitMonitor monitor;
    FitOutcome outcome{};
    LogCapture log;
    const std::optional<Array> result = builtinfitDataSet(
        numbers(x), numbers(y), nullptr, 1, nullptr, &asymptotes, kFitStandard, 50, 0, 1, 0, 0,
        false, &monitor, &outcome, 11u);
    ASSERT_TRUE(result);
    EXPECT_EQ(outcome, FitOutcome::Completed);
    // Noisy data under a non-linear model: the sums of squares do not add up, so RMSE is chosen.
    EXPECT_EQ(names(*result), QStringList({"Alpha", "Beta", "RMSE", "df"}));
    const Dictionary alpha = result->at(0).toDictionary();
    EXPECT_EQ(alpha.intValue("NbSamples"), 1);
    // A single fit has no spread, so the deviation is 0 and the sample count 1, although 50
    // iterations were asked for.
    EXPECT_EQ(alpha.doubleValue("StdValue"), 0.0);
    EXPECT_TRUE(alpha.boolValue("StableValue"));
    // Eight points minus two free parameters.
    EXPECT_EQ(entryValue(*result, "df"), 6);
    EXPECT_GT(entryValue(*result, "RMSE"), 0.5);
    // Progress counts fits, and the standard method makes one.
    EXPECT_EQ(monitor.progress, 1.0);

    const std::optional<Array> single = fitDataSet(numbers(x), numbers(y), 1, nullptr, &asymptotes);
    // With the same data and default start, the full run must give the same estimate as the single
    // fit.
    EXPECT_NEAR(alpha.doubleValue("MeanValue"), single->at(0).toDouble(), 1e-12);
    EXPECT_TRUE(log.contains("Method: Standard nbIterations: 50"));
    EXPECT_TRUE(log.contains("\tStep 1: Estimating Best Guess..."));
    EXPECT_TRUE(log.contains("\tStep 2: Bootstrapping Skipped..."));

    // The stability check keeps the iteration count the standard method asked for.
    log.clear();
    const std::optional<Array> checked = builtinfitDataSet(
        numbers(x), numbers(y), nullptr, 1, nullptr, &asymptotes, kFitStandard, 20, 0, 0, 0, 0,
        true, nullptr, nullptr, 11u);
    ASSERT_TRUE(checked);
    // Here the 20 iterations are used after all, as the sample count of the stability estimate,
    // although the standard method skips the bootstrap.
    EXPECT_TRUE(log.contains("\t\tStability Estimate #0 (20 samples)"));
}

TEST(BuiltinFitDataSet, ParametricBootstrapIsReproducibleUnderAFixedSeed)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(1, x, {2.0, 3.0}, asymptoteValues, 2.0, 5);
    // Only the seed and the precision vary between runs. The scores are drawn once outside, so a
    // difference between two runs can come from these two arguments alone.
    const auto run = [&](unsigned seed, long precision) {
        LogCapture quiet;
        return builtinfitDataSet(numbers(x), numbers(y), nullptr, 1, nullptr, &asymptotes,
                                 kFitParametricBootstrap, 200, 15, precision, 0, 0, true, nullptr,
                                 nullptr, seed);
    };
    const std::optional<Array> first = run(42, 0);
    const std::optional<Array> second = run(42, 0);
    ASSERT_TRUE(first && second);
    // Compares complete results, deviations included, without a tolerance: one seed must repeat
    // every draw in the same order. Code that takes an extra random number on some runs only would
    // break this.
    EXPECT_EQ(*first, *second);
    EXPECT_NE(*first, *run(43, 0));

    const Dictionary alpha = first->at(0).toDictionary();
    EXPECT_EQ(alpha.intValue("NbSamples"), 200);
    EXPECT_GT(alpha.doubleValue("StdValue"), 0.0);
    EXPECT_NEAR(alpha.doubleValue("MeanValue"), 2.0, 0.15);
    // Without weights only R² and RMSE of the fifteen bits remain.
    EXPECT_EQ(names(*first), QStringList({"Alpha", "Beta", "R²", "RMSE", "df"}));

    // 95 % half-widths are the standard errors times t(0.05, 6 df) = 2.447.
    const std::optional<Array> ci = run(42, 1);
    // Both runs use seed 42 and thus the same resampled fits, so their ratio is the t factor
    // alone. A standard error of 0.020 is reported as about 0.049.
    EXPECT_NEAR(ci->at(0).toDictionary().doubleValue("StdValue") / alpha.doubleValue("StdValue"),
                2.447, 0.002);
}

// A reader of a bootstrap's estimate gets the fits it is the mean of: every accepted fit, in order,
// with all its free parameters; the standard method has none to give.
TEST(BuiltinFitDataSet, TheBootstrapHandsOverTheFitsItsEstimateIsTheMeanOf)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(1, x, {2.0, 3.0}, asymptoteValues, 2.0, 5);
    LogCapture quiet;
    for (const long method : {kFitParametricBootstrap, kFitNonParametricBootstrap}) {
        SCOPED_TRACE(method);
        // Filled with a wrong parameter count and a stray value on purpose: the run must replace
        // both, not append to them.
        ResampledFits resampled{7, {1.0}};
        const std::optional<Array> result = builtinfitDataSet(numbers(x), numbers(y), nullptr, 1, nullptr,
                                                              &asymptotes, method, 150, 0, 0, 0, 0, false, nullptr,
                                                              nullptr, 42u, &resampled);
        ASSERT_TRUE(result && result->count() >= 2);
        ASSERT_EQ(resampled.parameters, 2u);
        ASSERT_EQ(resampled.count(), 150u);
        for (std::size_t k = 0; k < 2; ++k) {
            // Averages one parameter over all fits. The result lists the parameters first and in
            // the same order as the values within a fit, so k indexes both.
            double sum = 0.0;
            for (std::size_t i = 0; i < resampled.count(); ++i)
                sum += resampled.fit(i)[k];
            EXPECT_NEAR(sum / 150.0, result->at(qsizetype(k)).toDictionary().doubleValue("MeanValue"), 1e-9);
        }
    }
    ResampledFits none{2, {1.0, 2.0}};
    builtinfitDataSet(numbers(x), numbers(y), nullptr, 1, nullptr, &asymptotes, kFitStandard, 150, 0, 0, 0, 0, false,
                      nullptr, nullptr, 42u, &none);
    EXPECT_EQ(none.count(), 0u) << "what the record held before is gone";
}

TEST(BuiltinFitDataSet, NonParametricBootstrapWithSigmaAndGoodnessOfFit)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(3, x, {2.0, 0.6}, asymptoteValues, 1.5, 9);
    // The same 1.5 as the noise in the scores. With weights that match the real scatter, the
    // reduced chi-square is expected near 1, as checked below.
    const Array sigma = numbers(std::vector<double>(8, 1.5));
    LogCapture log;
    CountingFitMonitor monitor;
    const std::optional<Array> result =
        builtinfitDataSet(numbers(x), numbers(y), &sigma, 3, nullptr, &asymptotes,
                          kFitNonParametricBootstrap, 100, 0, 0, 1, 0, false, &monitor, nullptr, 5u);
    ASSERT_TRUE(result);
    EXPECT_EQ(names(*result), QStringList({"Offset", "Std", "χ²ᵣ", "Q", "df"}));
    // One step for each of the 100 bootstrap fits and none for a best guess, unlike the parametric
    // method, where 300 fits end at 301.
    EXPECT_EQ(monitor.progress, 100.0);
    // Q is a probability, and noisy data with fitting weights should give neither extreme.
    const double q = entryValue(*result, "Q");
    EXPECT_GT(q, 0.0);
    EXPECT_LT(q, 1.0);
    EXPECT_NEAR(entryValue(*result, "χ²ᵣ"), 1.0, 1.0);
    // The 6 is the number of degrees of freedom, 8 points minus 2 parameters.
    EXPECT_TRUE(log.contains("\t\tQ(6,"));

    // Method 3 with no iterations has no estimate.
    const std::optional<Array> none = builtinfitDataSet(numbers(x), numbers(y), &sigma, 3, nullptr,
                                                        &asymptotes, kFitNonParametricBootstrap, 0,
                                                        0, 0, 1, 0, false, nullptr, nullptr, 5u);
    ASSERT_TRUE(none);
    // Having no estimate is not an error here, so the optional is set and its array is empty.
    EXPECT_TRUE(none->isEmpty());
}

TEST(BuiltinFitDataSet, GoodnessOfFitChoices)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(5, x, {2.0, 0.6}, asymptoteValues);
    // Zero bits leave the choice of measure to the run; other values name the measures wanted. No
    // sigma is passed, so measures that need weights cannot be given.
    const auto run = [&](long bits) {
        LogCapture quiet;
        return *builtinfitDataSet(numbers(x), numbers(y), nullptr, 5, nullptr, &asymptotes,
                                  kFitStandard, 0, bits, 0, 0, 0, false, nullptr, nullptr, 1u);
    };
    // A model that explains the data: its sums of squares add up, so R² is chosen.
    const Array automatic = run(0);
    EXPECT_EQ(names(automatic), QStringList({"Offset", "Std", "R²", "df"}));
    EXPECT_NEAR(entryValue(automatic, "R²"), 1.0, 1e-9);
    // Q needs weights; without them RMSE stands in.
    EXPECT_EQ(names(run(kGoodnessQ)), QStringList({"Offset", "Std", "RMSE", "df"}));
    // Q drops out for lack of weights, but R² remains, so RMSE does not have to stand in.
    EXPECT_EQ(names(run(kGoodnessR2 | kGoodnessQ)), QStringList({"Offset", "Std", "R²", "df"}));
}

// Scores that never vary leave nothing for the fit to explain: R² is undefined there, not minus
// infinite.
TEST(BuiltinFitDataSet, RSquaredOfScoresThatNeverVaryIsUndefined)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    // With every score equal to the mean, the total sum of squares is 0, and R² would divide by
    // it. The entry must still be present, since a missing one also reads as NaN but fails the
    // test in entryValue.
    const std::vector<double> flat(8, 50.0);
    LogCapture quiet;
    const std::optional<Array> result = builtinfitDataSet(numbers(x), numbers(flat), nullptr, 5, nullptr, &asymptotes,
                                                          kFitStandard, 0, kGoodnessR2, 0, 0, 0, false, nullptr,
                                                          nullptr, 1u);
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::isnan(entryValue(*result, "R²")));
}

TEST(BuiltinFitDataSet, ZeroWeightsBecomeAThousandthOfTheSmallest)
{
    const std::vector<double> x = levels(0.5, 4.0, 5);
    const std::vector<double> y = percentages(5, x, {2.0, 0.6}, asymptoteValues);
    // The smallest weight is sought among the non-zero ones: 0.5, so the zero becomes 0.5/1000 =
    // 0.0005, which the log prints as 0.000500.
    const Array sigma{2.0, 0.0, 4.0, 0.5, 1.0};
    LogCapture log;
    builtinfitDataSet(numbers(x), numbers(y), &sigma, 5, nullptr, &asymptotes, kFitStandard, 0,
                      kGoodnessReducedChi2, 0, 1, 0, false, nullptr, nullptr, 1u);
    EXPECT_TRUE(log.contains("/ 0.000500 ="));
}

TEST(BuiltinFitDataSet, StopButtonAbandonsTheFit)
{
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(1, x, {2.0, 3.0}, asymptoteValues, 2.0, 5);
    // The monitor lets ten reads pass and asks for a stop at the next, hence the 11 reads expected
    // below. The 1000 iterations are far more than that, so the run cannot finish first.
    CountingFitMonitor monitor(10);
    FitOutcome outcome{};
    LogCapture quiet;
    EXPECT_FALSE(builtinfitDataSet(numbers(x), numbers(y), nullptr, 1, nullptr, &asymptotes,
                                   kFitParametricBootstrap, 1000, 0, 0, 0, 0, false, &monitor,
                                   &outcome, 1u));
    // The outcome is what tells a stopped run from a refused one, because both return no value.
    EXPECT_EQ(outcome, FitOutcome::Stopped);
    EXPECT_EQ(monitor.reads, 11);
}

TEST(BuiltinFitDataSet, RefusesTagsWithoutABuiltinModel)
{
    const Array x{0.5, 1.0, 2.0};
    const Array y{0.5, 1.0, 2.0};
    FitOutcome outcome{};
    EXPECT_FALSE(builtinfitDataSet(x, y, nullptr, 10, nullptr, &asymptotes, 1, 0, 0, 0, 0, 0, false,
                                   nullptr, &outcome));
    // Tag 10 is turned down here, while fitDataSet accepts it and returns an empty array.
    EXPECT_EQ(outcome, FitOutcome::InvalidArguments);
}

namespace {
// A problem whose fits never succeed.
class HopelessProblem : public FitProblem {
public:
    double fit(const double*, double*, bool) override
    {
        ++attempts;
        return -1.0;
    }
    double model(double, const double*) const override { return 0.0; }
    int attempts = 0;
};
}  // namespace

TEST(FitPipeline, BootstrapThatNeverAcceptsEndsAndSaysSo)
{
    HopelessProblem problem;
    FitRandom random(1);
    FitSettings settings{kFitNonParametricBootstrap, 10, 0, 0, false};
    // The pipeline works on this very problem object, so the attempts can be read from it after
    // the run.
    FitPipeline pipeline(problem, {1, 2, 3, 4}, {1, 2, 3, 4}, {}, {}, settings, {"a"}, {1.0},
                         nullptr, random);
    LogCapture log;
    const std::optional<Array> result = pipeline.run();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
    // The result is set but empty, as with zero iterations; the outcome and the log tell that the
    // attempts ran out.
    EXPECT_EQ(pipeline.outcome(), FitOutcome::BootstrapExhausted);
    // Twenty attempts for each of the 10 fits wanted. Without such a bound this run would never
    // end.
    EXPECT_EQ(problem.attempts, 200);
    EXPECT_TRUE(log.contains("only 0 of 10 bootstrap fits were accepted in 200 attempts"));
}

TEST(BuiltinFitDataSet, SingleBestGuessSetsNoChiLimitForTheBootstrap)
{
    // One best-guess fit has no spread of chi: every converged bootstrap fit counts, not only
    // those that fit better than the best guess.
    const std::vector<double> x = levels(0.5, 4.0, 8);
    const std::vector<double> y = percentages(1, x, {2.0, 3.0}, asymptoteValues, 2.0, 5);
    // The limit is set too high to be reached, so the monitor only counts.
    CountingFitMonitor monitor(1000000);
    LogCapture quiet;
    const std::optional<Array> result =
        builtinfitDataSet(numbers(x), numbers(y), nullptr, 1, nullptr, &asymptotes,
                          kFitParametricBootstrap, 300, 0, 0, 0, 0, false, &monitor, nullptr, 42u);
    ASSERT_TRUE(result);
    // One read for each bootstrap fit, so 300 means that none was rejected. A chi limit taken from
    // the single best guess would turn fits away and need more than 300 tries.
    EXPECT_EQ(monitor.reads, 300);
    EXPECT_EQ(monitor.progress, 301.0);  // the best guess and every bootstrap fit
}

TEST(BuiltinFitDataSet, RefusesDataSetsWithoutADegreeOfFreedom)
{
    FitOutcome outcome{};
    LogCapture log;
    // Two points minus two free parameters leave 0 degrees of freedom. Tag 5, rising scores and
    // asymptotes are all acceptable otherwise, so the point count is the only reason for the
    // refusal.
    EXPECT_FALSE(builtinfitDataSet(Array{1.0, 2.0}, Array{60.0, 80.0}, nullptr, 5, nullptr, &asymptotes,
                                   kFitStandard, 0, 0, 0, 0, 0, false, nullptr, &outcome, 1u));
    EXPECT_EQ(outcome, FitOutcome::InvalidArguments);
    EXPECT_TRUE(log.contains("2 points cannot fit 2 free parameters"));
}
