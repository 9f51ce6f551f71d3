/*
 * Fits a model to measured points and returns the estimates with their spread, bias, stability and
 * goodness of fit, while a monitor can stop the work between fits. The run takes an optional best
 * guess, a bootstrap of repeated fits, a stability check from scattered starting points and
 * finally the goodness figures. Accepted fits are kept only as running sums in an accumulator,
 * from which means and standard deviations are derived. The order matters: the best guess supplies
 * the starting parameters, the chi limit and the noise level of the parametric bootstrap, and the
 * stability check scatters its starts with the final means and spreads. Fits run in batches that
 * may be spread over threads, but their results are judged one by one on the calling thread.
 */
#include "methods/fitting/FitPipeline.h"

#include "methods/fitting/FitLog_p.h"
#include "methods/fitting/Statistics_p.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/VectorState.h"
#include "model/services/AppServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tp {

namespace {

// The bootstrap and stability loops end by acceptance; a fit the data never allow must not keep
// the fitting thread busy for ever, so each accepted fit may take this many attempts on average.
constexpr int kAttemptsPerAcceptedFit = 20;
constexpr int kMinimumAttempts = 100;
// Largest acceptable chi of the bootstrap, in standard deviations above the best guess's.
constexpr double kChiLimitSpread = 4.891638;
// Best-guess fits whose chi differ by no more than this fraction found one and the same minimum
// (single-precision fits converge to a relative 3.6e-6); their spread is no spread at all.
constexpr double kSameMinimumSpread = 1e-5;

// A goodness figure is computed once for the whole fit, so its spread is written as 0 to give it
// the same name, mean and deviation keys as a parameter entry.
Dictionary goodnessEntry(const char* name, const Value& value)
{
    return Dictionary{{"VarName", name}, {"MeanValue", value}, {"StdValue", 0.0}};
}

}  // namespace

// Any value other than the two tested ones is named as the non-parametric bootstrap. The strings
// are literals, so the caller must not free them.
const char* fitMethodName(long method)
{
    return method == kFitStandard ? "Standard"
           : method == kFitParametricBootstrap ? "Parametric Bootstrap"
                                               : "Non-parametric Bootstrap";
}

// Takes the first count entries. The count must not be negative, since it is cast to an unsigned
// size, and the loop does not compare it with the length of the array.
std::vector<double> fitNumbers(const Array& values, qsizetype count)
{
    std::vector<double> out(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        out[size_t(i)] = values.at(i).toDouble();
    return out;
}

// Builds the divisors of the residuals: sigma for 1, |y| for 2, the square root of |y| for 3. Any
// other weighting gives an empty vector, which the goodness of fit reads as "no weights".
std::vector<double> fitWeights(long weighting, const std::vector<double>& y, const std::vector<double>& sigma)
{
    std::vector<double> w;
    switch (weighting) {
    case 1: w = sigma; break;
    case 2: for (double v : y) w.push_back(std::abs(v)); break;
    case 3: for (double v : y) w.push_back(std::sqrt(std::abs(v))); break;
    default: break;
    }
    // A weight of 0 would divide a residual by zero, so it becomes a thousandth of the smallest
    // positive weight: {0, 0.5, 2} turns into {0.0005, 0.5, 2}. Such a point then counts very
    // heavily in chi².
    double smallest = DBL_MAX;
    for (double v : w) {
        if (v > 0 && v < smallest)
            smallest = v;
    }
    for (double& v : w) {
        if (v == 0)
            v = smallest / 1000;
    }
    return w;
}

// The floor matters for fewer than 5 wanted fits: 3 wanted fits get 100 attempts, 1000 get 20000.
// The product is an int, so wanted must stay below about 107 million.
int FitPipeline::attemptBudget(int wanted) { return std::max(kMinimumAttempts, kAttemptsPerAcceptedFit * wanted); }

// Gives the chi a later fit must stay below, or 0, which accepted() reads as no limit. A mean of 2
// with a deviation of 0.1 gives about 2.489.
double FitPipeline::chiLimitFor(double meanChi, double sdChi)
{
    // The comparison is negated so that a NaN deviation also ends here; written as "sdChi <= ..."
    // it would let NaN through to the isfinite test alone. A single sample has deviation 0 and so
    // sets no limit.
    if (!(sdChi > kSameMinimumSpread * meanChi) || !std::isfinite(sdChi))
        return 0.0;
    return meanChi + kChiLimitSpread * sdChi;
}

// Must run before the first add(), because it also sizes the sums to the number of parameters.
void FitPipeline::Accumulator::reset(size_t npar)
{
    sum.assign(npar, 0.0);
    sumSq.assign(npar, 0.0);
    count = 0;
    chiSum = chiSq = 0.0;
}

// Keeps sums and sums of squares only, so memory does not grow with the number of fits. The vector
// p must not be longer than the npar given to reset().
void FitPipeline::Accumulator::add(const std::vector<double>& p, double chi)
{
    for (size_t k = 0; k < p.size(); ++k) {
        sum[k] += p[k];
        sumSq[k] += p[k] * p[k];
    }
    chiSum += chi;
    chiSq += chi * chi;
    ++count;
}

namespace {
double meanOf(double sum, int count) { return sum / count; }
// Sample standard deviation from running sums, with count - 1 as divisor. Values 1, 2, 3 have sum
// 6 and sum of squares 14, so (14 - 3 * 4) / 2 = 1.
double sdOf(double sum, double sumSq, int count)
{
    // One sample would divide 0 by 0, so its spread is defined as 0.
    if (count == 1)
        return 0.0;
    const double m = sum / count;
    // For nearly equal values rounding can make the difference slightly negative, and the root is
    // then NaN. Callers have to expect this, as finalEstimates() and stabilityCheck() do.
    return std::sqrt((sumSq - count * m * m) / (count - 1));
}
}  // namespace

double FitPipeline::Accumulator::mean(size_t k) const { return meanOf(sum[k], count); }
double FitPipeline::Accumulator::sd(size_t k) const { return sdOf(sum[k], sumSq[k], count); }
double FitPipeline::Accumulator::meanChi() const { return meanOf(chiSum, count); }
double FitPipeline::Accumulator::sdChi() const { return sdOf(chiSum, chiSq, count); }

// The stability count is taken here because prepareBootstrap() later sets settings.iterations to 0
// for the standard method, which would otherwise switch its stability check off.
FitPipeline::FitPipeline(FitProblem& problem, std::vector<double> x, std::vector<double> y,
                         std::vector<double> sigma, std::vector<double> weights,
                         FitSettings settings, QStringList labels, std::vector<double> start,
                         FitMonitor* monitor, FitRandom& random)
    : problem(problem), x(std::move(x)), y(std::move(y)), sigma(std::move(sigma)),
      weights(std::move(weights)), settings(settings), labels(std::move(labels)),
      par(std::move(start)), monitor(monitor), random(random),
      stabilityIterations(settings.iterations == 0 ? 1 : settings.iterations)
{
    // The parameter y has been moved from, so the member must be named through this. The copy
    // keeps the measured values, since the parametric bootstrap overwrites y with predictions.
    measuredY = this->y;
    workY.resize(this->y.size());
    const size_t npar = par.size();
    acc.reset(npar);
    mean.assign(npar, 0.0);
    sd.assign(npar, 0.0);
    bias.assign(npar, 0.0);
    stable.assign(npar, true);
}

// An empty optional means the run was stopped, got invalid arguments or failed to converge; an
// empty array means it ended without an estimate. The member result tells the cases apart.
std::optional<Array> FitPipeline::run()
{
    // Later steps divide by the degrees of freedom, in the RMSE and the reduced chi², so a value
    // below 1 must not get past this point.
    if (degreesOfFreedom() < 1) {
        // Without a degree of freedom neither the spread of the data nor any goodness of fit exists.
        logWarning(operation,
                   QString::asprintf("%d points cannot fit %d free parameters", int(x.size()), int(par.size())));
        result = FitOutcome::InvalidArguments;
        return std::nullopt;
    }
    const bool withBestGuess =
        settings.method == kFitStandard || settings.method == kFitParametricBootstrap;
    if (withBestGuess) {
        if (!bestGuess())
            return ended();
    } else {
        fitLog("\tStep 1: Best Guess Estimation Skipped...");
    }
    if (!prepareBootstrap() || !bootstrap())
        return ended();
    finalEstimates();
    if (!stabilityCheck())
        return ended();
    // Reached, for example, when a bootstrap method is asked for 0 iterations: its loop never runs
    // and there is nothing to average.
    if (acc.count == 0) {
        result = FitOutcome::NoEstimate;
        return Array();
    }
    Array out = entries();
    appendDerivedEntries(out);
    fitLog("\tStep 4: Computing Goodness-Of-Fit...");
    appendGoodnessOfFit(out);
    return out;
}

// Translates the outcome of a step that returned false into the return value of run(). NoEstimate
// and BootstrapExhausted fall under the default and give an empty array.
std::optional<Array> FitPipeline::ended() const
{
    switch (result) {
    case FitOutcome::Stopped:
    case FitOutcome::InvalidArguments:
    case FitOutcome::ConversionFailed:
        return std::nullopt;
    default:
        return Array();
    }
}

// Fits the data once and derives from that fit the starting parameters, the chi limit and the
// RMSE. For the standard method this single sample is also the final estimate, so its mean and sd
// are not computed again later.
bool FitPipeline::bestGuess()
{
    fitLog("\tStep 1: Estimating Best Guess...");
    // The fit gets a copy of the data through a writable pointer, so y itself keeps its values.
    workY = y;
    const double chi = problem.fit(workY.data(), par.data(), false);
    const size_t npar = par.size();
    std::vector<double> weighted(npar, 0.0);
    if (chi >= 0) {
        acc.add(par, chi);
        for (size_t k = 0; k < npar; ++k)
            weighted[k] = par[k];  // one sample: the chi-weighted mean is the sample itself
        if (monitor)
            monitor->incrementBy(1.0);
    }
    if (acc.count == 0) {
        logWarning(operation, QStringLiteral("the best-guess fit failed"));
        result = FitOutcome::NoEstimate;
        return false;
    }
    for (size_t k = 0; k < npar; ++k) {
        mean[k] = acc.mean(k);
        sd[k] = acc.sd(k);
        fitLog("\t\tInitial Estimate #%d (%d samples): %f±%f (weighted: %f)", int(k), acc.count,
            mean[k], sd[k], weighted[k]);
    }
    const double meanChi = acc.meanChi();
    const double sdChi = acc.sdChi();
    fitLog("\t\tInitial Chi = %f±%f", meanChi, sdChi);
    chiLimit = chiLimitFor(meanChi, sdChi);
    // With chi 6 and 9 degrees of freedom the RMSE is 6 / 3 = 2. The parametric bootstrap uses it
    // in drawSample() as the noise level of every point.
    rmse = meanChi / std::sqrt(double(degreesOfFreedom()));
    fitLog("\t\tInitial RMSE = %f", rmse);
    constexpr double inf = std::numeric_limits<double>::infinity();
    // An infinite parameter cannot serve as a start for further fits, so it is replaced by 1000
    // with the same sign. The reported mean is not changed by this.
    for (size_t k = 0; k < npar; ++k)
        par[k] = mean[k] == inf ? 1000.0 : mean[k] == -inf ? -1000.0 : mean[k];
    bestGuessPar = par;
    hasBestGuess = true;
    return true;
}

// Sets up the data and counters for the chosen method. With 0 iterations the standard method
// passes through bootstrap() without a fit and keeps its best-guess sample in acc.
bool FitPipeline::prepareBootstrap()
{
    if (settings.method == kFitStandard) {
        settings.iterations = 0;
    } else if (settings.method == kFitParametricBootstrap) {
        // The best guess's predictions stand in for the data from here on; the goodness of fit
        // still measures against the measured values.
        acc.reset(par.size());
        return predictionsAsData();
    }
    return true;
}

// Needs par to hold the best guess, so it has to run after bestGuess() and before the first
// bootstrap fit changes par.
bool FitPipeline::predictionsAsData()
{
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = problem.model(x[i], par.data());
    return true;
}

// A negative chi marks a failed fit. The limit itself is excluded: a chi equal to it is rejected.
bool FitPipeline::accepted(double chi) const { return chi >= 0 && (chiLimit == 0 || chi < chiLimit); }

// Converts values in place, so the caller's vector holds reported values afterwards even when the
// chi limit then rejects the fit. Only accepted fits enter the sums and advance the monitor.
bool FitPipeline::acceptFit(Accumulator& into, std::vector<double>& values, double chi)
{
    // Only a fit that succeeded holds fitted values to convert; a failed one left its start.
    const bool reported = chi >= 0 && toReported(values);
    if (!reported || !accepted(chi))
        return false;
    into.add(values, chi);
    if (monitor)
        monitor->incrementBy(1.0);
    return true;
}

unsigned FitPipeline::batchThreads() const
{
    // While a session runs its frames come first: the fit keeps to its own thread.
    if (appServices().getRunningStatus())
        return 1;
    return parallelThreadCount();
}

namespace {
// The seed of bootstrap sample index of a run whose generator gave streams: a mix of the two, so
// that neighbouring indices start far apart.
unsigned sampleSeed(unsigned streams, unsigned index)
{
    // Each step can be undone in 32-bit arithmetic (odd multipliers, shifts combined by xor), so
    // two different indices of one run never get the same seed.
    std::uint32_t h = streams + 0x9E3779B9u * (index + 1);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}
}  // namespace

// Fills data with one bootstrap sample. Without sigma the non-parametric method has no noise to
// draw from and copies y; its fits then differ through their random starts instead.
void FitPipeline::drawSample(std::vector<double>& data, FitRandom& from) const
{
    data.resize(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
        if (settings.method == kFitNonParametricBootstrap && !sigma.empty())
            data[i] = from.randg(float(y[i]), float(sigma[i]));
        else if (settings.method == kFitParametricBootstrap)
            data[i] = from.randg(float(y[i]), float(rmse));
        else
            data[i] = y[i];
    }
}

// Fits the first count items of the batch, each writing only its own chi and parameters, so the
// threads need no lock. Judging and summing are left to the caller, which does them in index
// order.
void FitPipeline::fitBatch(int count, bool randomStart)
{
    unsigned threads = std::min(batchThreads(), unsigned(count));
    if (threads > 1 && threadProblems.size() < threads) {
        // Clones are kept for later batches, so they are made only when more threads are wanted
        // than before. If the problem cannot be cloned, the whole batch runs on the calling thread
        // with the original problem.
        while (threadProblems.size() < threads) {
            std::unique_ptr<FitProblem> copy = problem.cloneForThread();
            if (!copy)
                break;
            threadProblems.push_back(std::move(copy));
        }
    }
    if (threadProblems.size() < threads)
        threads = 1;
    const auto fitOne = [this, randomStart](FitProblem& on, BatchFit& item) {
        if (!item.drawn)
            return;
        FitRandom own(item.seed);
        if (item.sampled)
            drawSample(item.data, own);
        // Empty item data means that the shared y is fitted, as in the stability check.
        item.chi = on.fitDrawing(item.data.empty() ? y.data() : item.data.data(), item.par.data(), randomStart, own);
    };
    if (threads <= 1) {
        for (int j = 0; j < count; ++j)
            fitOne(problem, batch[size_t(j)]);
        return;
    }
    parallelFor(threads, size_t(count), 1, [&](size_t begin, size_t end, unsigned worker) {
        clearUpperVectorState();
        for (size_t j = begin; j < end; ++j)
            fitOne(*threadProblems[worker], batch[j]);
    });
}

// Does nothing without a monitor. It is asked after each judged fit, so a request made while a
// batch is running takes effect once that batch has finished.
bool FitPipeline::stop()
{
    if (monitor && monitor->stopRequested()) {
        result = FitOutcome::Stopped;
        return true;
    }
    return false;
}

// Repeats the fit on drawn samples until enough are accepted. It returns false when it is stopped
// or runs out of attempts, and leaves the reason in result.
bool FitPipeline::bootstrap()
{
    const int iterations = settings.iterations;
    fitLog(iterations != 0 ? "\tStep 2: Bootstrapping..." : "\tStep 2: Bootstrapping Skipped...");
    // The standard method keeps its count of 1 from the best guess. For the others only the count
    // is cleared here; their parameter sums are already zero from the constructor or from
    // prepareBootstrap().
    if (settings.method != kFitStandard)
        acc.count = 0;
    acc.chiSum = acc.chiSq = 0.0;

    const bool randomStart = settings.method == kFitNonParametricBootstrap && sigma.empty();
    const int budget = attemptBudget(iterations);
    int attempts = 0;
    batch.resize(kBatchSize);
    // Each sample draws its data and its random start from a generator of its own, seeded from the
    // run's generator and the sample's index.
    const unsigned streams = iterations > 0 ? unsigned(random.random()) : 0u;
    while (acc.count < iterations) {
        // Equality is enough, because the batch size below is capped by the attempts left and
        // attempts can therefore not jump past the budget.
        if (attempts == budget) {
            logWarning(operation,
                       QString::asprintf("only %d of %d bootstrap fits were accepted in %d attempts",
                                         acc.count, iterations, budget));
            result = FitOutcome::BootstrapExhausted;
            return false;
        }
        // The cap by the fits still needed means a batch cannot yield more accepted fits than
        // wanted: with 1000 wanted and 998 accepted, at most 2 are tried.
        const int count = std::min({kBatchSize, iterations - acc.count, budget - attempts});
        for (int j = 0; j < count; ++j) {
            BatchFit& item = batch[size_t(j)];
            // The seed depends on the attempt number and not on the thread, so the samples drawn
            // are the same however many threads share the batch.
            item.seed = sampleSeed(streams, unsigned(attempts + j));
            item.sampled = true;
            item.par = par;
            item.drawn = true;
        }
        fitBatch(count, randomStart);
        for (int j = 0; j < count && acc.count < iterations; ++j) {
            BatchFit& item = batch[size_t(j)];
            ++attempts;
            // The last result of a batch stays in par and becomes the start of every fit in the
            // next batch.
            par = item.par;
            if (acceptFit(acc, par, item.chi))
                bootstrapFitAccepted(par);
            if (stop())
                return false;
        }
    }
    return true;
}

// Factor that turns a standard deviation into the reported spread: 1 for precision 0, otherwise
// the t value for alpha 0.05 (precision 1) or 0.01 (any other).
double FitPipeline::confidenceFactor() const
{
    if (settings.precision == 0)
        return 1.0;
    if (degreesOfFreedom() < 1)
        return std::numeric_limits<double>::infinity();
    const float alpha = settings.precision == 1 ? 0.05f : 0.01f;
    return tinv(alpha, degreesOfFreedom());
}

void FitPipeline::finalEstimates()
{
    const bool standard = settings.method == kFitStandard;
    if (!standard && settings.iterations != 0 && acc.count > 0)
        fitLog("\t\tMeasured Chi = %f±%f", acc.meanChi(), acc.sdChi());
    fitLog("\t\tnbIterations = %d;\tnbestimations = %d;\tnboutestimations = %d", settings.iterations,
        acc.count, derivedSetCount());
    // The standard method leaves here with the mean and sd set by bestGuess(); its one sample has
    // no spread to scale.
    if (standard)
        return;
    fitLog("\t\tFinal Estimates:");
    if (acc.count == 0)
        return;
    static const char* const precisionNames[] = {"se", "CI 95%", "CI 99%"};
    const char* precisionName = precisionNames[settings.precision == 0 ? 0 : settings.precision == 1 ? 1 : 2];
    const double factor = confidenceFactor();
    for (size_t k = 0; k < par.size(); ++k) {
        mean[k] = acc.mean(k);
        double s = acc.sd(k);
        // NaN here usually comes from rounding among nearly identical fits, so it counts as no
        // spread unless keepsUndefinedSpread() asks to retain it.
        if (std::isnan(s) && !keepsUndefinedSpread())
            s = 0.0;
        sd[k] = settings.precision == 0 ? s : s * factor;
        // The bias is the bootstrap mean minus the best guess, so it stays 0 for the method that
        // skips the best guess.
        if (hasBestGuess)
            bias[k] = mean[k] - bestGuessPar[k];
        fitLog("\t\t\tFree parameter #%d (%s) = %f±%f", int(k), precisionName, mean[k], sd[k]);
    }
    finalDerivedEstimates();
}

// A spread of 0 would start every stability fit from the same point, so the root of the mean's
// size is used instead: a mean of 4 with sd 0 is scattered with 2.
double FitPipeline::stabilitySpread(size_t k) const
{
    return (sd[k] == 0 || std::isnan(sd[k])) ? std::sqrt(std::abs(mean[k])) : sd[k];
}

// Refits the unchanged data from starts scattered around the final estimates and marks parameters
// whose mean moves too far. It returns false only when stopped; running out of attempts still lets
// the estimates be reported.
bool FitPipeline::stabilityCheck()
{
    const int wanted = stabilityIterations;
    if (!settings.stability || wanted <= 1) {
        fitLog("\tStep 3: Stability Checking Skipped...");
        return true;
    }
    fitLog("\tStep 3: Checking fit stability...");
    const size_t npar = par.size();
    Accumulator check;
    check.reset(npar);
    const int budget = attemptBudget(wanted);
    int attempts = 0;
    batch.resize(kBatchSize);
    while (check.count < wanted) {
        if (attempts == budget) {
            logWarning(operation,
                       QString::asprintf("only %d of %d stability fits were accepted in %d attempts; "
                                         "the estimates are reported as unstable",
                                         check.count, wanted, budget));
            std::fill(stable.begin(), stable.end(), false);
            result = FitOutcome::StabilityIncomplete;
            return true;
        }
        const int count = std::min({kBatchSize, wanted - check.count, budget - attempts});
        for (int j = 0; j < count; ++j) {
            BatchFit& item = batch[size_t(j)];
            item.par.resize(npar);
            // All starts are drawn here from the run's own generator, before the batch is handed
            // to threads, which keeps their sequence independent of the thread count.
            for (size_t k = 0; k < npar; ++k)
                item.par[k] = random.randg(float(mean[k]), float(stabilitySpread(k)));
            // A start that cannot be converted or is not finite is never fitted, but it still uses
            // up an attempt, so the loop ends even if every draw is unusable.
            item.drawn = toFitted(item.par)
                && std::all_of(item.par.begin(), item.par.end(), [](double v) { return std::isfinite(v); });
            // The batch still holds the samples of the bootstrap; without clearing them those
            // would be fitted instead of y.
            item.data.clear();
            item.sampled = false;
            item.chi = -1;
        }
        fitBatch(count, false);
        for (int j = 0; j < count && check.count < wanted; ++j) {
            BatchFit& item = batch[size_t(j)];
            ++attempts;
            par = item.par;
            if (item.drawn)
                acceptFit(check, par, item.chi);
            if (stop())
                return false;
        }
    }
    for (size_t k = 0; k < npar; ++k) {
        const double mean3 = check.mean(k);
        const double sd3 = check.sd(k);
        const double difference = std::abs(mean[k] - mean3);
        // The shift of the mean is measured in units of the larger spread. Means 10 and 10.3 with
        // spreads 0.2 and 0.5 give 0.3 / 0.5 = 0.6, which is stable. If neither spread is usable
        // the distance stays 1, which also passes the test below.
        float distance = 1.0f;
        if (!std::isnan(sd[k]) && !std::isnan(sd3))
            distance = float(difference / std::max(sd[k], sd3));
        else if (!std::isnan(sd[k]) && sd[k] != 0)
            distance = float(difference / sd[k]);
        else if (!std::isnan(sd3) && sd3 != 0)
            distance = float(difference / sd3);
        fitLog("\t\tStability Estimate #%d (%d samples): %f±%f [Original: %f±%f] Distance: %f", int(k),
            check.count, mean3, sd3, mean[k], sd[k], double(distance));
        if (distance > 1.0f)
            stable[k] = false;
    }
    const double sdChi = check.sdChi();
    if (std::isnan(sdChi))
        fitLog("\t\tStability Chi = %f", check.meanChi());
    else
        fitLog("\t\tStability Chi = %f±%f", check.meanChi(), sdChi);
    return true;
}

// Label lookup with value() gives an empty name instead of failing when there are fewer labels
// than parameters.
Array FitPipeline::entries() const
{
    Array out;
    for (size_t k = 0; k < par.size(); ++k) {
        out.append(Dictionary{{"VarName", labels.value(qsizetype(k))},
                              {"MeanValue", mean[k]},
                              {"StdValue", sd[k]},
                              {"BiasValue", bias[k]},
                              {"NbSamples", acc.count},
                              {"StableValue", bool(stable[k])}});
    }
    return out;
}

// Compares the model with the data through total, residual and regression sums of squares, then
// appends the figures selected by bits. The degrees of freedom are appended in every case.
void FitPipeline::appendGoodnessOfFit(Array& out) const
{
    const size_t n = x.size();
    const int df = degreesOfFreedom();
    const std::vector<double> data = goodnessData();
    const std::vector<double> modelPar = goodnessParameters();
    std::vector<double> f(n);
    double yMean = 0.0;
    for (size_t i = 0; i < n; ++i) {
        f[i] = problem.model(x[i], modelPar.data());
        yMean += data[i];
    }
    yMean /= double(n);
    double ssTot = 0, ssRes = 0, ssReg = 0;
    for (size_t i = 0; i < n; ++i) {
        ssTot += (data[i] - yMean) * (data[i] - yMean);
        ssRes += (data[i] - f[i]) * (data[i] - f[i]);
        ssReg += (f[i] - yMean) * (f[i] - yMean);
    }
    // Scores that do not vary leave nothing for a fit to explain: R² is undefined there, not minus
    // infinite.
    const double r2 = ssTot > 0.0 ? 1.0 - ssRes / ssTot : std::numeric_limits<double>::quiet_NaN();
    const double rootMeanSquare = std::sqrt(ssRes / df);

    long bits = settings.goodnessBits;
    // Without an explicit choice, sigma selects reduced chi² and Q. Otherwise R² is used only if
    // ssReg + ssRes matches ssTot to within a thousandth: 90.05 + 10 against 100 passes and R² is
    // 0.9. Constant data has ssTot 0 and therefore gets the RMSE.
    if (bits == 0)
        bits = !sigma.empty() ? (kGoodnessReducedChi2 | kGoodnessQ)
               : std::abs(ssReg + ssRes - ssTot) >= ssTot / 1000 ? kGoodnessRMSE
                                                                  : kGoodnessR2;
    double reducedChi2 = 0.0;
    float q = 0.0f;
    if (!weights.empty()) {
        double chi2 = 0.0;
        for (size_t i = 0; i < n; ++i) {
            if (f[i] == 0.0)
                noteZeroPrediction(modelPar);
            const double r = (data[i] - f[i]) / weights[i];
            fitLog("\t\tResidual Error(%d) at (x = %f) = (%f - %f) / %f = %f", int(i), x[i],
                data[i], f[i], weights[i], r);
            chi2 += r * r;
        }
        reducedChi2 = chi2 / df;
        // Half the degrees of freedom and half of chi² are the arguments with which the upper
        // incomplete gamma function gives the probability of a chi² at least this large.
        q = gammq(float(df) / 2.0f, float(chi2) / 2.0f);
        fitLog("\t\tQ(%d,%f) = %f", df, chi2, double(q));
    } else {
        // Chi² and Q have no meaning without weights, so they are dropped even if requested, and
        // the RMSE steps in when nothing else was selected.
        bits &= ~(kGoodnessReducedChi2 | kGoodnessQ);
        if (bits == 0)
            bits = kGoodnessRMSE;
    }
    if (bits & kGoodnessR2)
        out.append(goodnessEntry("R²", r2));
    if (bits & kGoodnessRMSE)
        out.append(goodnessEntry("RMSE", rootMeanSquare));
    if (bits & kGoodnessReducedChi2)
        out.append(goodnessEntry("χ²ᵣ", reducedChi2));
    if (bits & kGoodnessQ)
        out.append(goodnessEntry("Q", q));
    out.append(goodnessEntry("df", df));
}

}  // namespace tp
