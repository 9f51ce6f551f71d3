#pragma once
// The steps that every fitting pipeline of the analysis window shares after its best guess: the
// bootstrap with its final estimates and confidence intervals, the stability check and the
// goodness of fit. A pipeline supplies its model and its single fit through FitProblem; a pipeline
// whose fits need more (values fitted in other units than reported, quantities derived from every
// fit, transformed data) derives from FitPipeline and fills in its hooks.

#include "methods/fitting/FitRandom.h"
#include "model/values/PropertyList.h"

#include <memory>
#include <optional>
#include <vector>

namespace tp {

// The progress indicator and stop button a pipeline reports to (from the fitting thread).
class FitMonitor {
public:
    virtual ~FitMonitor() = default;
    // One accepted fit.
    virtual void incrementBy(double delta) = 0;
    // The stop button's state is 0: abandon the fit.
    virtual bool stopRequested() = 0;
};

// How a pipeline ended, besides its result.
enum class FitOutcome {
    Completed,
    InvalidArguments,    // no result (among them: no more points than free parameters)
    Stopped,             // no result: the stop button was used
    NoEstimate,          // empty result: the best guess failed or no fit was accepted
    BootstrapExhausted,  // empty result: too few bootstrap fits were accepted within the budget
    StabilityIncomplete, // result given; the stability check ran out of attempts, so every
                         // parameter is marked unstable
    ConversionFailed,    // no result: a fitted parameter could not be converted to its reported form
    NoBootstrapData,     // empty result: the parametric bootstrap could not make its data
};

// Bootstrap, stability and goodness-of-fit methods, precisions and goodness bits.
enum : long { kFitStandard = 1, kFitParametricBootstrap = 2, kFitNonParametricBootstrap = 3 };
enum : long { kGoodnessR2 = 1, kGoodnessRMSE = 2, kGoodnessReducedChi2 = 4, kGoodnessQ = 8 };

// "Standard", "Parametric Bootstrap", or "Non-parametric Bootstrap" for any other code.
const char* fitMethodName(long method);

// The numbers of an array, count of them.
std::vector<double> fitNumbers(const Array& values, qsizetype count);

// The weights of a weighting code (0 none, 1 the sigmas, 2 |y|, 3 sqrt|y|, other none); a zero
// weight becomes a thousandth of the smallest positive one.
std::vector<double> fitWeights(long weighting, const std::vector<double>& y, const std::vector<double>& sigma);

class FitProblem {
public:
    virtual ~FitProblem() = default;
    // One least-squares fit of y from par (updated in place): the residual norm, negative when the
    // fit failed. A random start draws the start values first.
    virtual double fit(const double* y, double* par, bool randomStart) = 0;
    // The model's value at x.
    virtual double model(double x, const double* par) const = 0;
    // fit() with the random start drawn from random instead of the problem's own generator.
    virtual double fitDrawing(const double* y, double* par, bool randomStart, FitRandom& random)
    {
        (void)random;
        return fit(y, par, randomStart);
    }
    // A problem that fits on another thread at the same time as this one: its own working storage
    // over the same data, which no fit changes. None: the batches are fitted on the pipeline's
    // thread.
    virtual std::unique_ptr<FitProblem> cloneForThread() const { return nullptr; }
};

struct FitSettings {
    long method = kFitStandard;
    int iterations = 0;
    long goodnessBits = 0;
    long precision = 0;
    bool stability = false;
};

class FitPipeline {
public:
    FitPipeline(FitProblem& problem, std::vector<double> x, std::vector<double> y,
                std::vector<double> sigma, std::vector<double> weights, FitSettings settings,
                QStringList labels, std::vector<double> start, FitMonitor* monitor, FitRandom& random);
    virtual ~FitPipeline() = default;

    // Runs the best guess (for the standard method and the parametric bootstrap), the bootstrap,
    // the stability check and the goodness of fit; the result entries, or none when the pipeline
    // was stopped or refused its data.
    std::optional<Array> run();
    FitOutcome outcome() const { return result; }

protected:
    struct Accumulator {
        std::vector<double> sum, sumSq;
        int count = 0;
        double chiSum = 0, chiSq = 0;
        void reset(size_t npar);
        void add(const std::vector<double>& par, double chi);
        double mean(size_t k) const;
        double sd(size_t k) const;
        double meanChi() const;
        double sdChi() const;
    };

    // The steps, in order; each returns false when the pipeline ends there (see outcome()).
    // Step 1 of a single fit from the start values; a pipeline may estimate its best guess
    // otherwise, leaving par, mean, sd, acc, chiLimit, rmse and bestGuessPar set.
    virtual bool bestGuess();
    bool prepareBootstrap();
    bool bootstrap();
    void finalEstimates();
    bool stabilityCheck();
    Array entries() const;
    void appendGoodnessOfFit(Array& out) const;

    // Hooks, with the behaviour of a problem whose fitted values are the reported ones.
    // The parametric bootstrap's data: the best guess's predictions at every x. False when they
    // cannot be made (outcome set).
    virtual bool predictionsAsData();
    // After a successful fit: its values (par) made the reported ones. False rejects the fit.
    virtual bool toReported(std::vector<double>& values) { (void)values; return true; }
    // Start values drawn around the reported estimates made fitted ones. False: no fit from them.
    virtual bool toFitted(std::vector<double>& values) { (void)values; return true; }
    // The spread around which the stability check draws the start values of parameter k.
    virtual double stabilitySpread(size_t k) const;
    // A spread that is not a number is reported as 0, unless the pipeline keeps it.
    virtual bool keepsUndefinedSpread() const { return false; }
    // An accepted bootstrap fit, with its reported values.
    virtual void bootstrapFitAccepted(const std::vector<double>& values) { (void)values; }
    // The accepted sets of derived quantities of the bootstrap (or of the best guess when there is
    // no bootstrap), logged with the accepted fits.
    virtual int derivedSetCount() const { return 0; }
    // The final estimates of derived quantities, after the parameters' (bootstrap methods only).
    virtual void finalDerivedEstimates() {}
    // Entries of derived quantities, after the parameters'.
    virtual void appendDerivedEntries(Array& out) const { (void)out; }
    // The data and the model's parameters that the goodness of fit compares.
    virtual std::vector<double> goodnessData() const { return measuredY; }
    virtual std::vector<double> goodnessParameters() const { return mean; }
    // A point where that model is exactly 0, before its residual is logged.
    virtual void noteZeroPrediction(const std::vector<double>& par) const { (void)par; }

    // The limit of an acceptable bootstrap chi from the chi of the best guess: its mean plus
    // 4.891638 standard deviations (exceeded by one fit in a million), meant to drop fits caught
    // in another minimum. 0 (no limit) when the spread is undefined, or 0 as with a single
    // best-guess fit or fits that all found the same minimum: the best guess's own chi would
    // otherwise reject about half of all good fits.
    static double chiLimitFor(double meanChi, double sdChi);
    // Attempts allowed for wanted accepted fits.
    static int attemptBudget(int wanted);
    bool accepted(double chi) const;
    bool stop();
    int degreesOfFreedom() const { return int(x.size()) - int(par.size()); }

    QString operation = QStringLiteral("builtinfitDataSet");  // named in warnings
    FitProblem& problem;
    std::vector<double> x, y, measuredY, sigma, weights, workY;
    FitSettings settings;
    QStringList labels;
    std::vector<double> par;
    FitMonitor* monitor;
    FitRandom& random;
    int stabilityIterations;  // taken before the standard method drops its iterations

    Accumulator acc;
    std::vector<double> bestGuessPar, mean, sd, bias;
    std::vector<bool> stable;
    double chiLimit = 0, rmse = 0;
    bool hasBestGuess = false;
    FitOutcome result = FitOutcome::Completed;

private:
    // A fit of a batch: its data, its start and then its fitted values, the seed of its own
    // generator (a bootstrap sample draws its data from it), and its residual norm.
    struct BatchFit {
        std::vector<double> data, par;
        unsigned seed = 0;
        bool sampled = false;
        bool drawn = true;
        double chi = -1;
    };
    // The fits of the bootstrap and the stability check are fitted a batch at a time on the cores
    // and accepted in order. A bootstrap sample is made from its index alone, the stability
    // check's starts are drawn in order before their batch: a seed gives the same result whatever
    // the number of threads and the batch's size.
    static constexpr int kBatchSize = 256;

    // A fit's values and residual norm taken into the accumulator when the fit is accepted.
    bool acceptFit(Accumulator& into, std::vector<double>& values, double chi);
    // Fits the first count fits of the batch, each from its own start with its own generator; those
    // without data (empty) fit the pipeline's y.
    void fitBatch(int count, bool randomStart);
    // A bootstrap sample's data, drawn from its own generator.
    void drawSample(std::vector<double>& data, FitRandom& from) const;
    unsigned batchThreads() const;
    double confidenceFactor() const;
    std::vector<BatchFit> batch;
    std::vector<std::unique_ptr<FitProblem>> threadProblems;
    // The result of a pipeline that ended before its estimates.
    std::optional<Array> ended() const;
};

}  // namespace tp
