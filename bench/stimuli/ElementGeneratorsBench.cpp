// Element generators: the images a trial computes once per distinct parameter set. The coordinate
// planes are made on the first call and reused by every later one of the same size, which the
// "planesMade" counter shows.

#include "model/numerics/ParallelWork.h"
#include "stimuli/generators/CheckerElement.h"
#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/GratingElement.h"
#include "stimuli/generators/PinkNoise.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tp;

namespace {

// A linear grating under a circular Gaussian envelope.
void BM_GaborElement(benchmark::State& state)
{
    const int side = int(state.range(0));
    for (auto _ : state) {
        ElementBuffer gabor = GratingElement(side, side, 0.02f, 30.0f, 45.0f, 0.0f, side / 8.0f, 0.0f, 1.0f,
                                             SinusoidalWave, GaussianEnvelope, CircularShape);
        benchmark::DoNotOptimize(gabor.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.counters["planesMade"] = detail::gratingElementPlanes().planesMade();
}
BENCHMARK(BM_GaborElement)->Arg(1024)->Unit(benchmark::kMillisecond);

// The same Gabor right after a seeded string hash (any QHash or QSet of strings does one), which
// leaves the upper vector state in use: the element must cost what it costs without it.
void BM_GaborElementAfterStringHash(benchmark::State& state)
{
    const int side = int(state.range(0));
    const QString key = QStringLiteral("a property key of a stimulus");
    for (auto _ : state) {
        benchmark::DoNotOptimize(qHash(key, 12345));
        ElementBuffer gabor = GratingElement(side, side, 0.02f, 30.0f, 45.0f, 0.0f, side / 8.0f, 0.0f, 1.0f,
                                             SinusoidalWave, GaussianEnvelope, CircularShape);
        benchmark::DoNotOptimize(gabor.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_GaborElementAfterStringHash)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_RadialGrating(benchmark::State& state)
{
    const int side = int(state.range(0));
    for (auto _ : state) {
        ElementBuffer grating = RadialAngularElement(side, side, 0.02f, 0.0f, side / 4.0f, side / 16.0f, 0.0f, 1.0f,
                                                     SinusoidalWave, GaussianEnvelope, CircularShape, 1);
        benchmark::DoNotOptimize(grating.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.counters["planesMade"] = detail::radialAngularElementPlanes().planesMade();
}
BENCHMARK(BM_RadialGrating)->Arg(1024)->Unit(benchmark::kMillisecond);

// A dartboard of 8 rings and 16 wedges with square-wave axes.
void BM_PolarChecker(benchmark::State& state)
{
    const int side = int(state.range(0));
    for (auto _ : state) {
        ElementBuffer board = CheckerElement(side, side, side / 32.0f, 0.0f, 8, 16, side / 17.0f, 22.5f, 0.0f, 0.0f,
                                             0.0f, 0.0f, 0, 0, PolarChecker, SquareWaveModulation,
                                             SquareWaveModulation);
        benchmark::DoNotOptimize(board.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.counters["planesMade"] = detail::checkerElementPlanes().planesMade();
}
BENCHMARK(BM_PolarChecker)->Arg(1024)->Unit(benchmark::kMillisecond);

// The 1/f filter of a square noise image on as many threads as the second argument says (0: every
// core); each pass refilters the previous result, which costs the same.
void BM_PinkNoise(benchmark::State& state)
{
    const int side = int(state.range(0));
    tp::setParallelThreadLimit(unsigned(state.range(1)));
    std::vector<float> noise(std::size_t(side) * std::size_t(side));
    srandom(1);
    for (float& v : noise)
        v = float(random()) / 2147483648.0f - 0.5f;
    for (auto _ : state)
        benchmark::DoNotOptimize(generatePinkNoise(noise.data(), side));
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    state.SetLabel(std::to_string(tp::parallelThreadCount()) + " threads");
    tp::setParallelThreadLimit(0);
}
BENCHMARK(BM_PinkNoise)
    ->Args({1024, 1})->Args({1024, 0})->Args({2048, 1})->Args({2048, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
