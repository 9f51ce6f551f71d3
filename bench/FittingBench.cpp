/*
 * Times a two-parameter Weibull fit twice over: a single lm_fit call, and a whole bootstrap
 * through builtinfitDataSet. Both benchmarks build the same WeibullData before their timed loop,
 * so only the fitting is measured, on identical input at each iteration.
 */
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/FitModels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct WeibullData {
    std::vector<double> x, y;
    // Set before the constructor's body runs, which already passes them to IncWeibull.
    double asymptotes[2] = {0.5, 0.98};
    WeibullData()
    {
        const double noise[] = {1.3, -2.1, 0.4, 2.6, -1.2, -0.7, 1.8, -0.3};
        const double truth[] = {2.0, 3.0};
        // Levels run from 0.5 to 4.0 in steps of 0.5; the fixed noise keeps the points off the
        // exact curve yet repeatable.
        for (int i = 0; i < 8; ++i) {
            x.push_back(0.5 + 0.5 * i);
            y.push_back(tp::IncWeibull(x.back(), truth, asymptotes) + noise[i]);
        }
    }
};

// One two-parameter Weibull fit on eight levels, as after every constant-stimuli instance.
void BM_WeibullFit(benchmark::State& state)
{
    const WeibullData data;
    for (auto _ : state) {
        // Declared inside the loop so that each fit starts from the same guess, (0.5 + 4.0) / 2 =
        // 2.25 and 1.0, not from an earlier result.
        double par[] = {(data.x.front() + data.x.back()) / 2, 1.0};
        const double chi = tp::lm_fit(data.x.data(), data.y.data(), nullptr, 8, par, 2,
                                      data.asymptotes, 2, 1);
        benchmark::DoNotOptimize(chi);
    }
}
BENCHMARK(BM_WeibullFit);

// The analysis window's parametric bootstrap of that fit with 1000 samples.
void BM_WeibullBootstrap1000(benchmark::State& state)
{
    const WeibullData data;
    tp::Array x, y;
    for (int i = 0; i < 8; ++i) {
        x.append(data.x[size_t(i)]);
        y.append(data.y[size_t(i)]);
    }
    const tp::Array fixed{0.5, 0.98};
    for (auto _ : state) {
        auto result = tp::builtinfitDataSet(x, y, nullptr, 1, nullptr, &fixed,
                                            tp::kFitParametricBootstrap, 1000, 0, 1, 0, 0, false,
                                            nullptr, nullptr, 7u);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_WeibullBootstrap1000)->Unit(benchmark::kMillisecond);

}  // namespace
