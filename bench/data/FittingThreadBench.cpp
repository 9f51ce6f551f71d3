// The analysis window's threaded fits: a 1 000-iteration parametric bootstrap of a seven-level
// Weibull performance set and of the contrast-sensitivity model on eight points, on one thread and
// on every core. Each comes directly through the pipeline and through the fitting thread (the
// snapshot taken, the fit run on the worker with its coalesced progress, the result applied on the
// main thread), so the worker's own overhead is the difference.

#include "GuiApplication.h"
#include "data/fitting/BuiltinFitting.h"
#include "data/fitting/CustomFitting.h"
#include "data/fitting/FittingWorker.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "support/data/FittingData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

namespace {

using tp::Dictionary;

constexpr unsigned kSeed = 7;

tp::FitSettingCodes bootstrap1000()
{
    tp::FitSettingCodes s;
    s.method = 2;
    s.iterations = 1000;
    return s;
}

tp::BuiltinFitRequest weibullRequest(const Dictionary& data)
{
    tp::FitChoices choices;
    choices.xyFunction = "Weibull";
    choices.chanceLevel = 50;
    return tp::builtinFitRequest(data, choices, bootstrap1000(), kSeed);
}

tp::CustomFitRequest csfRequest(const Dictionary& table)
{
    tp::CustomFitRequest choices;
    choices.xVariable = "Frequency";
    choices.yColumn = "Mean";
    choices.sigmaColumn = "None";
    choices.functionName = "CSF";
    choices.model = "a = 0:1;b = 0:2;c = 0:0.5\n(a+b*x)*(e^(-c*x))\n? peak = 1/c-a/b";
    choices.transform = "1/y";
    choices.settings = bootstrap1000();
    choices.seed = kSeed;
    return tp::customFitRequest(table, choices);
}

// Runs a job on the fitting thread and waits, serving the queued progress, for its result to be
// applied on this thread.
template <typename Fit> void throughWorker(tp::FittingWorker& worker, Fit fit)
{
    QEventLoop loop;
    int applied = 0;
    worker.onFinished = [&loop] { loop.quit(); };
    worker.start([&applied, fit](tp::FitMonitor& monitor) -> std::function<void()> {
        auto result = std::make_shared<decltype(fit(monitor))>(fit(monitor));
        return [&applied, result] { applied += result->dataSet ? 1 : 0; };
    });
    loop.exec();
    benchmark::DoNotOptimize(applied);
}

struct Optional {
    std::optional<Dictionary> dataSet;
};

void setThreads(const benchmark::State& state)
{
    tp::setParallelThreadLimit(unsigned(state.range(0)));
}

void BM_WeibullBootstrapDirect(benchmark::State& state)
{
    tp::LogCapture quiet;
    setThreads(state);
    const Dictionary data = tp::test::observedPerformance();
    for (auto _ : state) {
        const tp::BuiltinFitResult result = tp::builtinFitting(weibullRequest(data), nullptr);
        benchmark::DoNotOptimize(result.fitted);
    }
    tp::setParallelThreadLimit(0);
}
BENCHMARK(BM_WeibullBootstrapDirect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WeibullBootstrapThroughWorker(benchmark::State& state)
{
    const auto application = tp::bench::makeGuiApplication();
    tp::LogCapture quiet;
    setThreads(state);
    const Dictionary data = tp::test::observedPerformance();
    tp::FittingWorker worker;
    for (auto _ : state) {
        throughWorker(worker, [request = weibullRequest(data)](tp::FitMonitor& monitor) {
            return Optional{tp::builtinFitting(request, &monitor).dataSet};
        });
    }
    tp::setParallelThreadLimit(0);
}
BENCHMARK(BM_WeibullBootstrapThroughWorker)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CsfBootstrapDirect(benchmark::State& state)
{
    tp::LogCapture quiet;
    setThreads(state);
    const Dictionary table = tp::test::csfTable();
    for (auto _ : state) {
        const tp::CustomFitResult result = tp::customFitting(csfRequest(table), nullptr);
        benchmark::DoNotOptimize(result.fitted);
    }
    tp::setParallelThreadLimit(0);
}
BENCHMARK(BM_CsfBootstrapDirect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CsfBootstrapThroughWorker(benchmark::State& state)
{
    const auto application = tp::bench::makeGuiApplication();
    tp::LogCapture quiet;
    setThreads(state);
    const Dictionary table = tp::test::csfTable();
    tp::FittingWorker worker;
    for (auto _ : state) {
        throughWorker(worker, [request = csfRequest(table)](tp::FitMonitor& monitor) {
            return Optional{tp::customFitting(request, &monitor).dataSet};
        });
    }
    tp::setParallelThreadLimit(0);
}
BENCHMARK(BM_CsfBootstrapThroughWorker)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
