// Expression evaluation: a scalar parameter expression per call, and a per-pixel Gabor patch per
// image against the same patch computed by a plain loop.

#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/expression/fft2lib.h"
#include "model/numerics/ParallelWork.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace tp;

namespace {

// Five constants, then four derived values, then the result as the tenth statement. By ordinary
// arithmetic in radians, env = exp(-0.5) = 0.607, mod = 0.5 + 0.5 * sin(5 * pi + 0.25) = 0.376, c
// = 0.114, which the clip leaves alone, and the result is about 11.4.
const char* const kTenStatements =
    "contrast=0.500000;sf=2.000000;phase=0.250000;time=1.250000;duration=2.000000;"
    "env=exp(-((time-duration/2)^2)/(2*0.25^2));"
    "mod=0.5+0.5*sin(2*pi*sf*time+phase);"
    "c=contrast*env*mod;"
    "lim=clip(c, 0, 1);"
    "lim*100";

void BM_ScalarTenStatements(benchmark::State& state)
{
    const size_t length = std::strlen(kTenStatements);
    std::vector<char> text(length + 1);
    float value = 0;
    for (auto _ : state) {
        // The evaluator takes a mutable buffer, so it gets a new copy of the text per call,
        // terminator included (length + 1). The copy is timed along with the evaluation.
        std::memcpy(text.data(), kTenStatements, length + 1);
        benchmark::DoNotOptimize(EvaluateExpression(text.data(), &value, 1));
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_ScalarTenStatements);

// Coordinate planes for a square image, published to the vector evaluator under the names the
// expressions use. An object of this type has to stay alive while such expressions are evaluated,
// since it owns the buffers whose pointers it hands over.
struct PixelPlanes {
    explicit PixelPlanes(int side) : side(side), n(size_t(side) * size_t(side)), x(n), y(n), r(n), theta(n), z(n)
    {
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                const size_t i = size_t(row) * size_t(side) + size_t(column);
                // The origin is the pixel at side / 2 in both directions, so for a side of 512 the
                // coordinates run from -256 to 255. At the origin r is 0 and atan2(0, 0) gives a
                // theta of 0.
                x[i] = float(column - side / 2);
                y[i] = float(row - side / 2);
                r[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
                theta[i] = std::atan2(y[i], x[i]);
            }
        // Clearing comes before the planes are set, otherwise it could remove the names just
        // registered.
        vectClearAllVars({});
        vectSetVariablesExpression("x", x.data(), quint32(n));
        vectSetVariablesExpression("y", y.data(), quint32(n));
        vectSetVariablesExpression("r", r.data(), quint32(n));
        vectSetVariablesExpression("theta", theta.data(), quint32(n));
        // z is registered as well because the expressions assign their result to it.
        vectSetVariablesExpression("z", z.data(), quint32(n));
    }
    // The destructor body runs before the vectors are freed, so the names are withdrawn while
    // their buffers still exist.
    ~PixelPlanes()
    {
        for (const char* name : {"x", "y", "r", "theta", "z"})
            vectClearVar(name);
    }
    // Members are initialised in declaration order: side and n must stay ahead of the vectors,
    // which take their length from n.
    int side;
    size_t n;
    std::vector<float> x, y, r, theta, z;
};

// The carrier of 0.02 cycles per pixel has a period of 50 pixels under an envelope with a sigma of
// 120 pixels. At the centre z is 1; at x = 25, y = 0 the cosine is -1 and the envelope
// exp(-625/28800) = 0.979, so z is about -0.979.
const char* const kGabor = "sigma = 120; f = 0.02; z = exp(-(r^2)/(2*sigma^2)) * cos(2*pi*f*x)";

// Arguments: image side, threads (0: every core).
void BM_PerPixelGabor(benchmark::State& state)
{
    setParallelThreadLimit(unsigned(state.range(1)));
    PixelPlanes planes(int(state.range(0)));
    const size_t length = std::strlen(kGabor);
    std::vector<char> text(length + 1);
    for (auto _ : state) {
        // Restored per iteration for the same reason as in the scalar benchmark: the evaluator
        // receives a mutable buffer.
        std::memcpy(text.data(), kGabor, length + 1);
        benchmark::DoNotOptimize(vectEvaluateExpression(text.data(), nullptr, planes.side, planes.side, 1, {}));
    }
    // An item is a pixel, which makes the rates of different image sides, and of the plain loop,
    // comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(planes.n));
    state.SetLabel(std::to_string(parallelThreadCount()) + " threads");
    setParallelThreadLimit(0);
}
BENCHMARK(BM_PerPixelGabor)
    ->Args({512, 1})
    ->Args({1024, 1})
    ->Args({1024, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same Gabor written as one loop, for comparison.
void BM_PlainLoopGabor(benchmark::State& state)
{
    // The loop does not go through the evaluator, but taking its input from the same planes gives
    // it the same coordinates and the same memory layout.
    PixelPlanes planes(int(state.range(0)));
    const float sigma = 120.0f, f = 0.02f, pi = 3.1415927f;
    for (auto _ : state) {
        for (size_t i = 0; i < planes.n; ++i) {
            const float radius = planes.r[i];
            // Term for term the formula in kGabor, in single precision; sigma and f must be
            // changed in both places to keep the comparison fair.
            planes.z[i] = std::exp(-(radius * radius) / (2 * sigma * sigma)) * std::cos(2 * pi * f * planes.x[i]);
        }
        benchmark::DoNotOptimize(planes.z.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(planes.n));
}
BENCHMARK(BM_PlainLoopGabor)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// A grating of amplitude 0.5 with a period of 20 pixels, its axis turned by 0.3 radians. Unlike
// the Gabor it works from x and y, with no r and no exponential.
const char* const kGrating = "z = 0.5 * sin(2*pi*0.05*(x*cos(0.3) + y*sin(0.3)))";

void BM_PerPixelGrating512(benchmark::State& state)
{
    // No thread limit is set here; the benchmarks in this group that do set one return it to 0
    // when they end.
    PixelPlanes planes(512);
    const size_t length = std::strlen(kGrating);
    std::vector<char> text(length + 1);
    for (auto _ : state) {
        std::memcpy(text.data(), kGrating, length + 1);
        benchmark::DoNotOptimize(vectEvaluateExpression(text.data(), nullptr, 512, 512, 1, {}));
    }
}
BENCHMARK(BM_PerPixelGrating512)->Unit(benchmark::kMillisecond);

void BM_MagnitudeSpectrum512(benchmark::State& state)
{
    const int side = 512;
    std::vector<float> image(size_t(side) * side), out(image.size());
    // The fixed seed repeats the same noise from run to run, so timings are taken on the same
    // data.
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float& v : image)
        v = uniform(generator);
    for (auto _ : state) {
        vmag(out.data(), image.data(), quint32(image.size()), side, side);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MagnitudeSpectrum512)->Unit(benchmark::kMillisecond);

void BM_Convolution512(benchmark::State& state)
{
    const int side = 512;
    std::vector<float> a(size_t(side) * side, 0.5f), b(a.size(), 0.0f), out(a.size());
    // A single 1 at row 256, column 256 (index 131328) in an image of zeros: a centred unit
    // impulse as the second operand.
    b[size_t(side / 2) * side + side / 2] = 1.0f;
    for (auto _ : state) {
        vconvol(out.data(), a.data(), b.data(), quint32(a.size()), side, side);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Convolution512)->Unit(benchmark::kMillisecond);

// The convolution of two side x side images (the first argument) on as many threads as the second
// says (0: every core): the transforms' jobs spread over the cores from 256 x 256 on.
void BM_ConvolutionOnThreads(benchmark::State& state)
{
    const int side = int(state.range(0));
    setParallelThreadLimit(unsigned(state.range(1)));
    std::vector<float> a(size_t(side) * side), b(a.size(), 0.0f), out(a.size());
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    // Noise takes the place of the constant image used in BM_Convolution512; the second operand is
    // again a centred impulse.
    for (float& v : a)
        v = uniform(generator);
    b[size_t(side / 2) * side + side / 2] = 1.0f;
    for (auto _ : state) {
        vconvol(out.data(), a.data(), b.data(), quint32(a.size()), side, side);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(parallelThreadCount()) + " threads");
    // Back to 0 after the label has read the count, so that the next benchmark does not inherit
    // this limit.
    setParallelThreadLimit(0);
}
BENCHMARK(BM_ConvolutionOnThreads)
    ->Args({128, 1})->Args({128, 0})->Args({256, 1})->Args({256, 0})->Args({512, 1})->Args({512, 0})
    ->Args({1024, 1})->Args({1024, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
