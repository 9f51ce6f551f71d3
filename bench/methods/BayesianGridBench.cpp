#include "methods/trialmethods/BayesianGrid.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The grid of a typical Bayesian instance: 40 alphas x 20 betas x 50 levels, increasing Weibull,
// guess rate 0.5, lapse rate 0.01.
bool buildGrid(tp::BayesianData& data)
{
    return tp::initBayesian(data, 0.5, 3.0, 40, tp::kLinearSampling, 1.0, 6.0, 20, tp::kLinearSampling, 0.1, 4.0, 50,
                            tp::kLinearSampling, 1, 0.01, 0.5);
}

// Building the grid, at an instance's first trial: axes, prior, likelihood and its logarithms.
void BM_BayesianInit(benchmark::State& state)
{
    for (auto _ : state) {
        tp::BayesianData data;
        benchmark::DoNotOptimize(buildGrid(data));
        benchmark::DoNotOptimize(data.likelihood.data());
    }
}
BENCHMARK(BM_BayesianInit)->Unit(benchmark::kMillisecond);

// One scored trial between two presentations: the choice of the next level, then the update with the
// answer. The prior goes back to uniform every 100 trials so that it never concentrates on a few
// cells over the millions of iterations (its values do not change the work).
void BM_BayesianTrial(benchmark::State& state)
{
    tp::BayesianData data;
    buildGrid(data);
    const std::vector<double> uniform = data.prior;
    long trial = 0;
    for (auto _ : state) {
        if (++trial % 100 == 0)
            data.prior = uniform;
        tp::optimalBayesian(data);
        tp::updateBayesian(data, trial % 3 != 0);
        benchmark::DoNotOptimize(data.meanAlpha);
    }
}
BENCHMARK(BM_BayesianTrial)->Unit(benchmark::kMicrosecond);

// The same with every answer wrong, the prior never reset: the ruled-out cells must not slow it.
void BM_BayesianTrialAllWrong(benchmark::State& state)
{
    tp::BayesianData data;
    buildGrid(data);
    for (auto _ : state) {
        tp::optimalBayesian(data);
        tp::updateBayesian(data, 0);
        benchmark::DoNotOptimize(data.meanAlpha);
    }
}
BENCHMARK(BM_BayesianTrialAllWrong)->Unit(benchmark::kMicrosecond);

}  // namespace
