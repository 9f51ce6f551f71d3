// Every stimulus texture is converted from floats to the texels of the window's chromatic mode
// before a presentation; large gratings and noise fields make this the bulk of a trial's set-up.
#include "presentation/textures/GammaLevels.h"
#include "presentation/textures/TexelConversion.h"

#include "model/numerics/ParallelWork.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr unsigned kTexelSide = 1024;

std::vector<float> gratingWithAlpha()
{
    const std::size_t n = std::size_t(kTexelSide) * kTexelSide;
    std::vector<float> image(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        image[i] = 0.8f * std::sin(0.07f * float(i % kTexelSide) + 0.02f * float(i / kTexelSide));
        image[n + i] = 1.0f;
    }
    return image;
}

// The thread count is the benchmark's argument (0: every core).
void convertInMode(benchmark::State& state, long chromaticMode, float gamma = 2.2f)
{
    tp::setParallelThreadLimit(unsigned(state.range(0)));
    const std::vector<float> image = gratingWithAlpha();
    const float c1[3] = {1.0f, 0.9f, 0.8f};
    const float m[3] = {0.5f, 0.5f, 0.5f};
    tp::TexelRecipe recipe;
    recipe.chromaticMode = chromaticMode;
    recipe.gamma.gamma[0] = recipe.gamma.gamma[1] = recipe.gamma.gamma[2] = gamma;
    recipe.c1 = c1;
    recipe.m = m;
    recipe.textureMode = 0;
    std::vector<std::uint8_t> texels(tp::texelBufferBytes(chromaticMode, kTexelSide, kTexelSide));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tp::convertToTexels(image.data(), kTexelSide, kTexelSide, recipe, texels.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kTexelSide) * kTexelSide);
    state.SetLabel(std::to_string(tp::parallelThreadCount()) + " threads");
    tp::setParallelThreadLimit(0);
}

void BM_TexelConversionRGB(benchmark::State& state) { convertInMode(state, 0); }
void BM_TexelConversionMonoBitsPlusPlus(benchmark::State& state) { convertInMode(state, 2); }
void BM_TexelConversionColorBitsPlusPlus(benchmark::State& state) { convertInMode(state, 3); }
void BM_TexelConversionColorBitsPlusPlusLinear(benchmark::State& state) { convertInMode(state, 3, 1.0f); }
void BM_TexelConversionDithering8x8(benchmark::State& state) { convertInMode(state, 8); }

// Color Bits++ reads its levels from a table per gamma and gain, made once on all cores (the
// argument 1: on one) and kept.
void BM_ColourBitsLevelTableMaking(benchmark::State& state)
{
    tp::setParallelThreadLimit(unsigned(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::GammaLevelTable::make(2.2f, 1.0f));
    state.SetLabel(std::to_string(tp::parallelThreadCount()) + " threads");
    tp::setParallelThreadLimit(0);
}

}  // namespace

BENCHMARK(BM_ColourBitsLevelTableMaking)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TexelConversionRGB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TexelConversionMonoBitsPlusPlus)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TexelConversionColorBitsPlusPlus)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TexelConversionColorBitsPlusPlusLinear)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TexelConversionDithering8x8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
