/*
 * Checks customfitDataSet by fitting small data sets whose true parameters are known and comparing
 * what comes back. Points go through fit(), which spreads a Call over the long argument list. The
 * returned array of dictionaries is then searched by "VarName" with entry() and names(), while
 * figures that appear only in the log are read back with loggedNumber(). A LogCapture therefore
 * has to exist before the fit whose lines a test reads. Fixed seeds for both the noise and the fit
 * keep the tolerances and exact comparisons repeatable.
 */
#include "methods/fitting/CustomDataSetFit.h"
#include "methods/fitting/DataSetFit.h"
#include "model/files/Log.h"
#include "support/methods/CountingFitMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tp;

namespace {

// A bounded amplitude, a free decay constant, a fixed offset and an output.
const QString kDecay = QStringLiteral("a = 0 : 10; b = -inf : inf; c = 0.5 # offset\na*exp(-x/b)+c ? half = a/2");
// Both parameters are unbounded and the output slope is simply a, so the statistics of an output
// can be checked directly against those of the parameter it copies.
const QString kLine = QStringLiteral("a = -inf : inf; b = -inf : inf; a*x+b ? slope = a");

// x and y are parallel: the value at an index of y belongs to the same index of x. Their order
// matters to the brace initialisation used for hand-written points.
struct DataSet {
    Array x, y;
};

// Ten points of a function of x from 0 to 4.5, with seeded Gaussian noise.
template <typename F> DataSet noisy(F f, double noise, unsigned seed)
{
    // The generator is local, so the same function, noise and seed give the same points on each
    // call. Tests rely on this when they call decayData() several times and expect equal data.
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal(0.0, noise);
    DataSet data;
    for (int i = 0; i < 10; ++i) {
        const double x = 0.5 * i;
        data.x.append(x);
        data.y.append(f(x) + normal(generator));
    }
    return data;
}

// The truth is a = 6, b = 1.5 and an offset of 0.5. The offset equals the constant c in kDecay, so
// a fit has only a and b to find, and 6 lies inside the bounds 0 to 10.
DataSet decayData(unsigned seed = 3)
{
    return noisy([](double x) { return 6.0 * std::exp(-x / 1.5) + 0.5; }, 0.05, seed);
}

// Returns the first entry with this name. A missing name records a failure but does not stop the
// test; the caller goes on with an empty dictionary.
Dictionary entry(const Array& result, const QString& name)
{
    for (const Value& v : result) {
        if (v.toDictionary().stringValue("VarName") == name)
            return v.toDictionary();
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
    return {};
}

// Keeps the order of the result, which tests depend on when they compare whole lists or skip the
// leading parameters by position.
QStringList names(const Array& result)
{
    QStringList out;
    for (const Value& v : result)
        out.append(v.toDictionary().stringValue("VarName"));
    return out;
}

// The number that follows a fragment in the first log line holding it (and the line's own
// fragment, when given).
double loggedNumber(const LogCapture& log, const QString& fragment, const QString& lineFragment = {})
{
    // The text after the fragment is cut at the first ± and then at the first space, so "1.5±0.2
    // x" would give 1.5. Only the first matching line counts, so a test that fits twice must clear
    // the log in between.
    for (const QString& line : log.lines()) {
        const qsizetype at = line.indexOf(fragment);
        if (at >= 0 && line.contains(lineFragment))
            return line.mid(at + fragment.size()).section(u'±', 0, 0).section(u' ', 0, 0).toDouble();
    }
    ADD_FAILURE() << "no line with " << fragment.toStdString();
    // NaN makes the caller's comparison fail too, whichever direction it tests.
    return NAN;
}

// Holds the arguments that vary between tests, with defaults for a plain standard fit. Designated
// initialisers must name fields in this declaration order, so moving a field breaks the calls that
// set it. The pointers are borrowed and must outlive the call to fit().
struct Call {
    long method = kFitStandard;
    int iterations = 20;
    long goodness = 0;
    long precision = 0;
    long weighting = 0;
    bool stability = false;
    const Array* sigma = nullptr;
    const QString* transform = nullptr;
    FitMonitor* monitor = nullptr;
    unsigned seed = 7;
};

std::optional<Array> fit(const DataSet& data, const QString& function, const Call& call,
                         FitOutcome* outcome = nullptr)
{
    return customfitDataSet(data.x, data.y, call.sigma, function, call.transform, call.method, call.iterations,
                            call.goodness, call.precision, call.weighting, 0, call.stability, call.monitor,
                            outcome, call.seed);
}

}  // namespace

TEST(CustomFitDataSet, RecoversTheModelWithTheBoundedParameterUnderItsOwnName)
{
    LogCapture log;
    FitOutcome outcome{};
    const std::optional<Array> result = fit(decayData(), kDecay, {}, &outcome);
    ASSERT_TRUE(result);
    EXPECT_EQ(outcome, FitOutcome::Completed);
    // Parameters come first, then outputs, then goodness of fit. The constant c gets no entry, and
    // RMSE and df are present although no goodness bit was asked for.
    EXPECT_EQ(names(*result), QStringList({"a", "b", "half", "RMSE", "df"}));
    const Dictionary a = entry(*result, "a");
    EXPECT_NEAR(a.doubleValue("MeanValue"), 6.0, 0.1);
    EXPECT_GT(a.doubleValue("MeanValue"), 0.0);
    EXPECT_LT(a.doubleValue("MeanValue"), 10.0);
    EXPECT_EQ(a.intValue("NbSamples"), 20);
    EXPECT_TRUE(a.boolValue("StableValue"));
    EXPECT_NEAR(entry(*result, "b").doubleValue("MeanValue"), 1.5, 0.05);
    // Ten points less the two free parameters a and b leave 8; the fixed c does not count.
    EXPECT_EQ(entry(*result, "df").intValue("MeanValue"), 8);
    EXPECT_LT(entry(*result, "RMSE").doubleValue("MeanValue"), 0.1);
    EXPECT_TRUE(log.contains("Method: Standard nbIterations: 20"));
    EXPECT_TRUE(log.contains("\t\tnbIterations = 0;\tnbestimations = 20;\tnboutestimations = 20"));
    EXPECT_FALSE(log.contains("\t\tFinal Estimates:"));
}

TEST(CustomFitDataSet, StandardMethodReportsTheSmallestResidualNotTheMean)
{
    LogCapture log;
    const std::optional<Array> result = fit(decayData(), kDecay, {.iterations = 5, .seed = 1});
    ASSERT_TRUE(result);
    const Dictionary b = entry(*result, "b");
    EXPECT_EQ(b.intValue("NbSamples"), 5);
    // Five samples were taken, yet the spread is zero because the reported value is a single best
    // fit and not an average.
    EXPECT_EQ(b.doubleValue("StdValue"), 0.0);
    // Random starts of the decay constant between -1000 and 1000 mostly end in other minima: the
    // mean of the five is far from the best of them, which is the one reported.
    EXPECT_NEAR(b.doubleValue("MeanValue"), loggedNumber(log, "chi min: ", "Initial Estimate #1"), 1e-6);
    // On this line the number before the ± is the mean over the five starts. It must differ from
    // the reported value by more than 1, which shows that the two are not the same figure.
    EXPECT_GT(std::abs(loggedNumber(log, "Initial Estimate #1 (5 samples): ") - b.doubleValue("MeanValue")), 1.0);
    EXPECT_NEAR(b.doubleValue("MeanValue"), 1.5, 0.05);
}

TEST(CustomFitDataSet, QuickFitMakesOneFitWithoutReadingTheStopButtonAndAStopGivesNothing)
{
    LogCapture quiet;
    CountingFitMonitor stopAtOnce(0);
    // Zero iterations asks for the quick fit. The monitor is set to stop at once, so getting a
    // result at all shows that it was not consulted; progress still ends at 1.
    const std::optional<Array> quick = fit(decayData(), kDecay, {.iterations = 0, .monitor = &stopAtOnce});
    ASSERT_TRUE(quick);
    EXPECT_EQ(stopAtOnce.reads, 0);
    EXPECT_EQ(stopAtOnce.progress, 1.0);
    EXPECT_EQ(entry(*quick, "a").intValue("NbSamples"), 1);
    EXPECT_EQ(entry(*quick, "a").doubleValue("StdValue"), 0.0);
    EXPECT_EQ(entry(*quick, "half").doubleValue("StdValue"), 0.0);

    CountingFitMonitor stopLater(3);
    FitOutcome outcome{};
    EXPECT_FALSE(fit(decayData(), kDecay, {.iterations = 20, .monitor = &stopLater}, &outcome));
    EXPECT_EQ(outcome, FitOutcome::Stopped);
    // Three reads let the fit go on and the fourth ends it. The estimates gathered until then are
    // dropped, as the empty optional shows.
    EXPECT_EQ(stopLater.reads, 4);
}

TEST(CustomFitDataSet, AnOutputNamingXLeavesOutEveryOutput)
{
    LogCapture log;
    // The added output needs x, which has no single value once the fit is done. Its failure also
    // removes half, which depends on a alone, while the parameters a and b stay.
    const std::optional<Array> result =
        fit(decayData(), kDecay + QStringLiteral("\n? late = a*exp(-x/b)"), {.iterations = 5});
    ASSERT_TRUE(result);
    EXPECT_EQ(names(*result).mid(0, 2), QStringList({"a", "b"}));
    EXPECT_FALSE(names(*result).contains("half"));
    EXPECT_FALSE(names(*result).contains("late"));
    EXPECT_TRUE(log.contains("Warning: Error 4 when evaluating outputexpression: a="));
    EXPECT_TRUE(log.contains("nboutestimations = 0"));
}

TEST(CustomFitDataSet, WeightingCodes)
{
    // A line through the origin: the first value is exactly 0.
    DataSet data = noisy([](double x) { return 2.0 * x + 1.0; }, 0.05, 11);
    data.y.replace(0, 0.0);
    double smallest = INFINITY;
    // Starts at 1 to skip the zero. The smallest remaining value is near 2 (x = 0.5), so the
    // expected divisors are about 0.002 for code 2 and 0.0014 for code 3; dividing by the zero
    // itself, or its root, would be undefined.
    for (qsizetype i = 1; i < data.y.count(); ++i)
        smallest = std::min(smallest, data.y.at(i).toDouble());
    const struct {
        long weighting;
        double zeroWeight;
    } cases[] = {{2, smallest / 1000}, {3, std::sqrt(smallest) / 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weighting);
        LogCapture log;
        ASSERT_TRUE(fit(data, kLine, {.goodness = kGoodnessReducedChi2, .weighting = c.weighting}));
        EXPECT_TRUE(log.contains(QString::asprintf("Residual Error(0) at (x = 0.000000) = (0.000000 - ")));
        // The log prints six decimals, so the expected divisor is formatted the same way before
        // the text is compared.
        EXPECT_TRUE(log.contains(QString::asprintf(") / %f = ", c.zeroWeight))) << c.zeroWeight;
    }
    // Weighting by sigma without sigmas fits without weights.
    LogCapture quiet;
    // Both calls use the default seed, so equal treatment of the weights gives results that match
    // exactly.
    EXPECT_EQ(*fit(data, kLine, {.weighting = 1}), *fit(data, kLine, {.weighting = 0}));
}

TEST(CustomFitDataSet, ASeedRepeatsTheBootstrapExactly)
{
    LogCapture quiet;
    const DataSet data = decayData();
    const Call call{
        .method = kFitParametricBootstrap, .iterations = 40, .precision = 1, .stability = true, .seed = 42};
    const std::optional<Array> first = fit(data, kDecay, call);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *fit(data, kDecay, call));
    Call other = call;
    other.seed = 43;
    // A different seed must change the result; otherwise the equality above would also hold for a
    // bootstrap that ignored its seed.
    EXPECT_NE(*first, *fit(data, kDecay, other));
}

TEST(CustomFitDataSet, ParametricBootstrapReplacesTheDataByThePredictions)
{
    // Data whose logarithm is a line, fitted through the transform log(y): the bootstrap's data
    // become values whose logarithms lie on the best line, so refitting them leaves no residual.
    const DataSet data = noisy([](double x) { return std::exp(0.3 * x + 1.0); }, 0.05, 5);
    const QString logarithm = QStringLiteral("log(y)");
    LogCapture log;
    const std::optional<Array> result =
        fit(data, kLine, {.method = kFitParametricBootstrap, .stability = true, .transform = &logarithm});
    ASSERT_TRUE(result);
    EXPECT_NEAR(entry(*result, "a").doubleValue("MeanValue"), 0.3, 0.02);
    // The original noisy points leave a visible residual. Together with the tiny stability chi
    // below, this shows that the data were replaced and not merely fitted well.
    EXPECT_GT(loggedNumber(log, "Min: "), 1e-3);
    EXPECT_LT(loggedNumber(log, "Stability Chi = "), 1e-5);

    // Without a transform the predictions themselves.
    log.clear();
    const Call withStability{.method = kFitParametricBootstrap, .iterations = 100, .stability = true};
    ASSERT_TRUE(fit(decayData(), kDecay, withStability));
    EXPECT_LT(loggedNumber(log, "Stability Chi = "), 1e-5);
}

TEST(CustomFitDataSet, BootstrapOutputsOutsideTheBestGuessRangeAreLeftOut)
{
    // Every random start of a line finds the same fit, so the outputs' range is narrow; bootstrap
    // fits spread wider. Their parameters count; their outputs only within the range.
    const DataSet data = noisy([](double x) { return 2.0 * x + 1.0; }, 0.05, 3);
    LogCapture log;
    const std::optional<Array> parametric =
        fit(data, kLine, {.method = kFitParametricBootstrap, .iterations = 50});
    ASSERT_TRUE(parametric);
    EXPECT_EQ(entry(*parametric, "a").intValue("NbSamples"), 50);
    const double kept = loggedNumber(log, "nboutestimations = ");
    EXPECT_LT(kept, 25);
    // When no output fell within the range, slope has no entry at all instead of one with zero
    // samples.
    EXPECT_EQ(names(*parametric).contains("slope"), kept > 0);

    // The non-parametric bootstrap has no best guess, so no ranges.
    const Array sigma = Array{0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    const std::optional<Array> resampled =
        fit(data, kLine, {.method = kFitNonParametricBootstrap, .iterations = 50, .sigma = &sigma});
    ASSERT_TRUE(resampled);
    EXPECT_EQ(entry(*resampled, "slope").intValue("NbSamples"), 50);
    EXPECT_NEAR(entry(*resampled, "slope").doubleValue("MeanValue"),
                entry(*resampled, "a").doubleValue("MeanValue"), 1e-5);
}

TEST(CustomFitDataSet, BoundedParameterSpreadIsInTheUsersUnits)
{
    // The same line with its slope bounded (fitted through tanh of an internal variable about 200
    // times as wide) and free: the same interval.
    const DataSet data = noisy([](double x) { return 2.0 * x + 1.0; }, 0.1, 8);
    LogCapture quiet;
    const Call call{.method = kFitParametricBootstrap, .iterations = 400, .precision = 1, .stability = true};
    const std::optional<Array> bounded = fit(data, QStringLiteral("a = 0 : 10; b = -inf : inf; a*x+b"), call);
    const std::optional<Array> free = fit(data, QStringLiteral("a = -inf : inf; b = -inf : inf; a*x+b"), call);
    ASSERT_TRUE(bounded && free);
    const Dictionary a = entry(*bounded, "a");
    EXPECT_NEAR(a.doubleValue("MeanValue"), entry(*free, "a").doubleValue("MeanValue"), 1e-3);
    // A spread left in the internal variable would make this ratio about 200 instead of 1. The 15
    // percent margin leaves room for the two bootstraps not drawing identical fits.
    EXPECT_NEAR(a.doubleValue("StdValue") / entry(*free, "a").doubleValue("StdValue"), 1.0, 0.15);
    EXPECT_TRUE(a.boolValue("StableValue"));
}

TEST(CustomFitDataSet, GoodnessOfFitAsTheBuiltinPipelineGivesIt)
{
    // The increasing logistic of the built-in models (chance 0.5, miss rate 0.02), written out.
    const QString logistic = QStringLiteral("a = 0 : 5; b = 0 : 5; 100*(0.98-(0.98-0.5)*(1-1/(1+exp(-(x-a)/b))))");
    // Runs from 50 at low x to 98 at high x, with 74 at the midpoint x = 2: 100 * (0.98 - 0.48 /
    // 2). The data are in percent while the asymptotes passed to the built-in fit are fractions.
    const auto truth = [](double x) { return 100 * (0.98 - 0.48 * (1 - 1 / (1 + std::exp(-(x - 2) / 0.6)))); };
    const DataSet data = noisy(truth, 1.5, 9);
    const Array asymptotes{0.5, 0.98};
    const Array sigma{1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5};
    const struct {
        long bits;
        const Array* sigma;
        long weighting;
    } cases[] = {
        {0, nullptr, 0}, {kGoodnessR2 | kGoodnessRMSE | kGoodnessQ, nullptr, 0}, {0, &sigma, 1}, {15, &sigma, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " " << c.weighting);
        LogCapture quiet;
        const std::optional<Array> builtin = builtinfitDataSet(data.x, data.y, c.sigma, 5, nullptr, &asymptotes,
                                                               kFitStandard, 0, c.bits, 0, c.weighting, 0,
                                                               false, nullptr, nullptr, 1u);
        const std::optional<Array> custom =
            fit(data, logistic, {.goodness = c.bits, .weighting = c.weighting, .sigma = c.sigma});
        ASSERT_TRUE(builtin && custom);
        // Compares from index 2 because the first two entries are the fitted parameters. Equal
        // name lists also mean equal lengths, which keeps builtin->at(k) in range in the loop
        // below.
        ASSERT_EQ(names(*custom).mid(2), names(*builtin).mid(2));
        EXPECT_EQ(names(*custom).last(), "df");
        for (qsizetype k = 2; k < custom->count(); ++k) {
            const double expected = builtin->at(k).toDictionary().doubleValue("MeanValue");
            // The tolerance is relative, one part in a thousand, since the goodness figures can
            // differ widely in size.
            EXPECT_NEAR(custom->at(k).toDictionary().doubleValue("MeanValue"), expected, 1e-3 * std::abs(expected))
                << names(*custom).at(k).toStdString();
        }
        EXPECT_NEAR(entry(*custom, "a").doubleValue("MeanValue"),
                    builtin->at(0).toDictionary().doubleValue("MeanValue"), 1e-3);
    }
}

TEST(CustomFitDataSet, RefusedArgumentsAndEndlessStepsEndWithTheirOutcome)
{
    const DataSet data = decayData();
    LogCapture log;
    FitOutcome outcome{};
    // No free parameter, no text, fewer y values than x values, no degree of freedom.
    EXPECT_FALSE(fit(data, QStringLiteral("c = 0.5; c*x"), {}, &outcome));
    EXPECT_EQ(outcome, FitOutcome::InvalidArguments);
    EXPECT_FALSE(fit(data, QString(), {}, &outcome));
    EXPECT_FALSE(customfitDataSet(data.x, Array{1.0}, nullptr, kDecay, nullptr, 1, 0, 0, 0, 0, 0, false, nullptr,
                                  &outcome));
    EXPECT_EQ(outcome, FitOutcome::InvalidArguments);
    // Two points less two free parameters leave zero degrees of freedom, which is refused before
    // fitting.
    EXPECT_FALSE(customfitDataSet(Array{0.0, 1.0}, Array{3.0, 2.0}, nullptr, kDecay, nullptr, 1, 0, 0, 0, 0, 0,
                                  false, nullptr, &outcome));
    EXPECT_EQ(outcome, FitOutcome::InvalidArguments);
    EXPECT_TRUE(log.contains("2 points cannot fit 2 free parameters"));

    // A transform that fails on every value: no fit is ever accepted, even with no stop button read.
    const QString failing = QStringLiteral("y+q");
    const std::optional<Array> never = fit(data, kDecay, {.iterations = 0, .transform = &failing}, &outcome);
    // A result that holds an empty array is distinct from no result: here the arguments were
    // accepted but nothing could be estimated, whereas refused arguments, a stop or a failed
    // conversion return no array.
    ASSERT_TRUE(never);
    EXPECT_TRUE(never->isEmpty());
    EXPECT_EQ(outcome, FitOutcome::NoEstimate);
    EXPECT_TRUE(log.contains("Warning: Error 4 when Transform y value: y="));

    // A prediction the transform cannot reach: the parametric bootstrap has no data to draw around.
    const QString magnitude = QStringLiteral("abs(y)");
    // The least-squares line through these points is 2.5x - 2, so it predicts -2 at x = 0. No y
    // has an absolute value of -2, so the transform cannot be inverted there.
    const DataSet steep{Array{0.0, 1.0, 2.0, 3.0, 4.0}, Array{0.0, 0.0, 0.0, 5.0, 10.0}};
    const std::optional<Array> unreachable =
        fit(steep, kLine, {.method = kFitParametricBootstrap, .iterations = 10, .transform = &magnitude},
            &outcome);
    ASSERT_TRUE(unreachable);
    EXPECT_TRUE(unreachable->isEmpty());
    EXPECT_EQ(outcome, FitOutcome::NoBootstrapData);

    // A bound that is no number: the fitted parameter cannot be converted.
    EXPECT_FALSE(fit(data, QStringLiteral("a = 0 : top; a*x"), {.iterations = 3}, &outcome));
    EXPECT_EQ(outcome, FitOutcome::ConversionFailed);
    EXPECT_TRUE(log.contains("Warning: Error 4 when evaluating convertExpression: a_="));
}
