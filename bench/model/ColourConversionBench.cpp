// Colour conversion of whole images (expression-defined stimuli, per pixel) and of single colours
// (time-varying stimuli, per frame).
#include "model/colour/ColourSpaces.h"
#include "model/colour/Primaries.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/PsychDisplay.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An sRGB-calibrated display as the current display.
void installCalibratedDisplay()
{
    // The four matrices form a chain. XYZ to RGB comes from the sRGB chromaticities, its inverse
    // gives RGB to XYZ, multiplying that by XYZ2LMS gives RGB to LMS, and a last inverse gives LMS
    // to RGB. A step moved earlier would read a matrix still filled with zeros.
    tp::Matrix3 XYZtoRGB{}, RGBtoXYZ{}, LMStoRGB{}, RGBtoLMS{};
    tp::computeXYZtoRGB(tp::chromaticityTable(tp::sRGBsystem), XYZtoRGB.data());
    tp::Inverse2(XYZtoRGB.data(), RGBtoXYZ.data());
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Row-major 3 x 3 product, XYZ2LMS on the left: an RGB column vector goes to XYZ first
            // and then to LMS.
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += tp::XYZ2LMS[size_t(row * 3 + k)] * RGBtoXYZ[size_t(k * 3 + column)];
            RGBtoLMS[size_t(row * 3 + column)] = sum;
        }
    tp::Inverse2(RGBtoLMS.data(), LMStoRGB.data());
    // White point x = 0.3127, y = 0.3291 written as XYZ with Y = 1: X = x/y, about 0.950, and Z =
    // (1 - x - y)/y, about 1.088.
    const double white[3] = {0.3127 / 0.3291, 1.0, (1.0 - 0.3127 - 0.3291) / 0.3291};
    tp::thePsychDisplay = tp::InitPsychDisplay(0, 1024, 768, 0.25f, 570.0f, LMStoRGB.data(),
                                               XYZtoRGB.data(), RGBtoLMS.data(), RGBtoXYZ.data(),
                                               white);
}

// A 1024 x 1024 image of three planes with values valid in the given space.
std::vector<float> sourceImage(int space, long n)
{
    std::vector<float> image(size_t(3 * n));
    for (long i = 0; i < n; ++i) {
        // t runs along a row and s down the rows, both from 0 to just under 1. The division in s
        // is an integer one, so pixel 1536 has t = 0.5 and s = 1/1024.
        const float t = float(i % 1024) / 1024.0f, s = float(i / 1024) / 1024.0f;
        // These defaults serve the spaces without a branch below. HSB replaces just the first
        // value with a hue in degrees, 180 at t = 0.5, while Lab, Luv and LMS replace all three
        // and include negative values.
        float v[3] = {0.2f + 0.6f * t, 0.3f + 0.4f * s, 0.25f};
        if (space == tp::HSBColorSpace)
            v[0] = 360.0f * t;
        else if (space == tp::LabColorSpace || space == tp::LuvColorSpace)
            v[0] = 20.0f + 60.0f * t, v[1] = 40.0f * (s - 0.5f), v[2] = 40.0f * (t - 0.5f);
        else if (space == tp::LMSColorSpace)
            v[0] = t - 0.5f, v[1] = 0.5f - t, v[2] = s - 0.5f;
        // Planar layout: component k of pixel i lies at k * n + i, not beside the pixel's other
        // components.
        for (int k = 0; k < 3; ++k)
            image[size_t(k * n + i)] = v[k];
    }
    return image;
}

// Arguments: colour space, threads (0: every core).
void BM_convertFloatImageToRGB(benchmark::State& state)
{
    installCalibratedDisplay();
    tp::setParallelThreadLimit(unsigned(state.range(1)));
    const int space = int(state.range(0));
    const long n = 1024 * 1024;
    const std::vector<float> source = sourceImage(space, n);
    std::vector<float> image(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion is handed the same buffer in each iteration, so the source values are put
        // back first, with the clock stopped to keep the copy out of the result.
        std::memcpy(image.data(), source.data(), source.size() * sizeof(float));
        state.ResumeTiming();
        benchmark::DoNotOptimize(tp::convertFloatImageToRGB(image.data(), n, space));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(tp::ColorSpaceName(space).toStdString() + ", " + std::to_string(tp::parallelThreadCount()) +
                   " threads");
    // The limit outlives this function, so it goes back to 0 for the benchmarks that follow. The
    // label above has to read the thread count before this.
    tp::setParallelThreadLimit(0);
}
// Wall-clock time is reported because the CPU time of the calling thread would leave out work done
// on other threads.
BENCHMARK(BM_convertFloatImageToRGB)
    ->Args({tp::LabColorSpace, 1})
    ->Args({tp::LabColorSpace, 0})
    ->Args({tp::HSBColorSpace, 0})
    ->Args({tp::LMSColorSpace, 0})
    ->Args({tp::XYZColorSpace, 0})
    ->Args({tp::YuvprimeColorSpace, 0})
    ->Args({tp::LuvColorSpace, 0})
    ->Args({tp::xyYColorSpace, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_convertToRGB(benchmark::State& state)
{
    installCalibratedDisplay();
    const int space = int(state.range(0));
    float rgb[3];
    for (auto _ : state) {
        // The input is rebuilt inside the loop because the array is passed as mutable; the three
        // stores are part of the measured time.
        double values[3] = {0.3, 0.4, 0.2};
        benchmark::DoNotOptimize(tp::convertToRGB(values, space, rgb, 0.3, tp::LuminanceType));
        benchmark::DoNotOptimize(rgb);
    }
    state.SetLabel(tp::ColorSpaceName(space).toStdString());
}
BENCHMARK(BM_convertToRGB)->Arg(tp::LabColorSpace)->Arg(tp::xyYColorSpace)->Arg(tp::RGBColorSpace);

}  // namespace
