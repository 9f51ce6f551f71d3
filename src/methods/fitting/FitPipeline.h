#pragma once
// The steps that every fitting pipeline of the analysis window shares after its best guess: the
// bootstrap with its final estimates and confidence intervals, the stability check and the
// goodness of fit. A pipeline supplies its model and its single fit through FitProblem.

#include "methods/fitting/FitRandom.h"
#include "model/values/PropertyList.h"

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
    InvalidArguments,    // no result
    Stopped,             // no result: the stop button was used
    NoEstimate,          // empty result: the best guess failed or no fit was accepted
    BootstrapExhausted,  // empty result: too few bootstrap fits were accepted within the budget
    StabilityIncomplete, // result given; the stability check ran out of attempts, so every
                         // parameter is marked unstable
};

// Bootstrap, stability and goodness-of-fit methods, precisions and goodness bits.
enum : long { kFitStandard = 1, kFitParametricBootstrap = 2, kFitNonParametricBootstrap = 3 };
enum : long { kGoodnessR2 = 1, kGoodnessRMSE = 2, kGoodnessReducedChi2 = 4, kGoodnessQ = 8 };

class FitProblem {
public:
    virtual ~FitProblem() = default;
    // One least-squares fit of y from par (updated in place): the residual norm, negative when the
    // fit failed. A random start draws the start values first.
    virtual double fit(const double* y, double* par, bool randomStart) = 0;
    // The model's value at x.
    virtual double model(double x, const double* par) const = 0;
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

    // Runs the best guess (for the standard method and the parametric bootstrap), the bootstrap,
    // the stability check and the goodness of fit; the result entries, or none when the pipeline
    // was stopped.
    std::optional<Array> run();
    FitOutcome outcome() const { return result; }

    // The steps, in order; each returns false when the pipeline ends there (see outcome()).
    bool bestGuess();
    void prepareBootstrap();
    bool bootstrap();
    void finalEstimates();
    bool stabilityCheck();
    Array entries() const;
    void appendGoodnessOfFit(Array& out) const;

private:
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

    bool accepted(double chi) const;
    // One fit of data from the current parameters, added to the accumulator when accepted.
    void fitAndAccumulate(Accumulator& into, const double* data, bool randomStart);
    bool stop();
    double confidenceFactor() const;
    int degreesOfFreedom() const { return int(x.size()) - int(par.size()); }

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
};

}  // namespace tp
