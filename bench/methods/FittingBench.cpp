#include "methods/fitting/CustomDataSetFit.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/FitModels.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct WeibullData {
    std::vector<double> x, y;
    double asymptotes[2] = {0.5, 0.98};
    WeibullData()
    {
        const double noise[] = {1.3, -2.1, 0.4, 2.6, -1.2, -0.7, 1.8, -0.3};
        const double truth[] = {2.0, 3.0};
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
        double par[] = {(data.x.front() + data.x.back()) / 2, 1.0};
        const double chi = tp::lm_fit(data.x.data(), data.y.data(), nullptr, 8, par, 2,
                                      data.asymptotes, 2, 1);
        benchmark::DoNotOptimize(chi);
    }
}
BENCHMARK(BM_WeibullFit);

// The same fit right after a seeded string hash (any QHash or QSet of strings does one), which
// leaves the upper vector state in use: the fit must cost what it costs without it.
void BM_WeibullFitAfterStringHash(benchmark::State& state)
{
    const WeibullData data;
    const QString key = QStringLiteral("a property key of a stimulus");
    for (auto _ : state) {
        benchmark::DoNotOptimize(qHash(key, 12345));
        double par[] = {(data.x.front() + data.x.back()) / 2, 1.0};
        const double chi = tp::lm_fit(data.x.data(), data.y.data(), nullptr, 8, par, 2,
                                      data.asymptotes, 2, 1);
        benchmark::DoNotOptimize(chi);
    }
}
BENCHMARK(BM_WeibullFitAfterStringHash);

// The analysis window's parametric bootstrap of that fit with 1000 samples, on as many threads as
// the argument says.
void BM_WeibullBootstrap1000(benchmark::State& state)
{
    tp::setParallelThreadLimit(unsigned(state.range(0)));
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
    state.SetLabel(std::to_string(tp::parallelThreadCount()) + " threads");
    tp::setParallelThreadLimit(0);
}
BENCHMARK(BM_WeibullBootstrap1000)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The threshold at the criterion, as every fit shown and every draw of a bootstrap's threshold
// finds it: 0 the orientation demo's Weibull, 1 the dots demo's logistic whose alpha lies below zero
// and its threshold above, 2 a falling Gumbel.
void BM_PsychometricCriterion(benchmark::State& state)
{
    struct Case {
        double alpha, beta, gamma, delta;
        int tag;
    };
    const Case cases[] = {{1.8, 3.0, 0.5, 0.01, 1}, {-47.26, 63.36, 0.0, 0.01, 5}, {2.0, 0.5, 0.5, 0.02, 8}};
    const Case& c = cases[state.range(0)];
    for (auto _ : state) {
        double threshold = 0.0, slope = 0.0;
        const int code = tp::PsychometricCriterion(c.alpha, c.beta, c.gamma, c.delta, 0.75, c.tag, &threshold, &slope);
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(threshold);
    }
}
BENCHMARK(BM_PsychometricCriterion)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

}  // namespace

namespace {

// The model of a bounded amplitude a (0 to 10), a free decay b and a fixed offset, reduced with its
// change of variables: a = 10 (tanh(a_/1000) + 1) / 2.
constexpr const char* kDecayProgram = "x=$0;a_=$1;a=10*(tanh(a_/1000)+1)*0.5;b=$2;c = 0.5;a*exp(-x/b)+c";

struct DecayData {
    std::vector<double> x, y;
    DecayData()
    {
        const double noise[] = {0.04, -0.03, 0.02, -0.05, 0.01, 0.03, -0.02, 0.05, -0.01, -0.04};
        for (int i = 0; i < 10; ++i) {
            x.push_back(0.5 * i);
            y.push_back(6.0 * std::exp(-x.back() / 1.5) + 0.5 + noise[i]);
        }
    }
};

// The expression language reading the whole program, values written in, at every point: how
// every custom fit was evaluated before fit programs were read once.
short evaluateAsText(const char* program, float* result, short clear)
{
    std::string copy = program;
    return short(tp::EvaluateExpression(copy.data(), result, clear));
}

// One least-squares fit of the decay model on ten points from a fixed start; argument 1 writes
// the values into the text at every point instead of reading the program once.
void BM_CustomFitTenPoints(benchmark::State& state)
{
    const DecayData data;
    tp::setCustomFitEvaluator(state.range(0) ? &evaluateAsText : nullptr);
    for (auto _ : state) {
        double par[] = {100.0, 1.0};
        const double chi = tp::lm_customfit(data.x.data(), data.y.data(), nullptr, 10, par, nullptr,
                                            nullptr, 2, kDecayProgram);
        benchmark::DoNotOptimize(chi);
    }
    tp::setCustomFitEvaluator(nullptr);
}
BENCHMARK(BM_CustomFitTenPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The standard custom fit of the decay function with its bounded amplitude and an output: Step 1
// with 100 random starts, then the goodness of fit; argument 1 as above.
void BM_CustomBestGuess100(benchmark::State& state)
{
    const DecayData data;
    tp::Array x, y;
    for (size_t i = 0; i < data.x.size(); ++i) {
        x.append(data.x[i]);
        y.append(data.y[i]);
    }
    const QString function = QStringLiteral("a = 0 : 10; b = -inf : inf; c = 0.5 # offset\na*exp(-x/b)+c ? half = a/2");
    tp::setCustomFitEvaluator(state.range(0) ? &evaluateAsText : nullptr);
    for (auto _ : state) {
        tp::LogCapture quiet;
        auto result = tp::customfitDataSet(x, y, nullptr, function, nullptr, tp::kFitStandard, 100, 0, 0, 0, 0,
                                           false, nullptr, nullptr, 7u);
        benchmark::DoNotOptimize(result);
    }
    tp::setCustomFitEvaluator(nullptr);
}
BENCHMARK(BM_CustomBestGuess100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
