// What composed intervals pay per presentation and per frame. "StaticCombination" is one frame of
// a static composition that varies over time: the 1024 x 1024 work picture reset and two 512 x 512
// children (Gabor patches side by side) laid into it with the operation of the argument (1 Add,
// 2 Multiply, 3 Multiply-Blend, 4 Multiply-Add), both planes; the texture making is measured with the
// texture maker's own cases. "DynamicFrameTable" builds the frame table of one second at 60 Hz of two
// children in the mode of the argument (1 Fused, 2 Temporal Frequency, 3 None, 4 Contrast Reversal,
// 5 On-Off) at 5 Hz.
#include "model/imaging/Image.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/intervals/DynamicFrameTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kChild = 512;
constexpr int kWork = 1024;

// A Gabor patch of the child's size: values in [-1, 1], its Gaussian as the mask.
std::vector<float> gaborChild()
{
    std::vector<float> planes(std::size_t(2) * kChild * kChild);
    const std::size_t plane = std::size_t(kChild) * kChild;
    for (int y = 0; y < kChild; ++y)
        for (int x = 0; x < kChild; ++x) {
            const double dx = x - kChild / 2.0, dy = y - kChild / 2.0;
            const double envelope = std::exp(-(dx * dx + dy * dy) / (2.0 * 80.0 * 80.0));
            const std::size_t i = std::size_t(y) * kChild + std::size_t(x);
            planes[i] = float(envelope * std::sin(0.1 * dx));
            planes[plane + i] = float(envelope);
        }
    return planes;
}

void StaticCombination(benchmark::State& state)
{
    const long operation = long(state.range(0));
    const std::vector<float> left = gaborChild();
    const std::vector<float> right = gaborChild();
    tp::Image work;
    for (auto _ : state) {
        work.initImage(nullptr, kWork, kWork);
        // The first child is added, so the second's operation meets values.
        work.CombineWith(left.data(), kChild, kChild, -kChild / 2, 0, tp::CombineOperation::Add, 1.0f, 0.5f);
        benchmark::DoNotOptimize(
            work.CombineWith(right.data(), kChild, kChild, kChild / 2, 0, operation, 1.0f, 0.5f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kChild * kChild);
}
BENCHMARK(StaticCombination)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void DynamicFrameTable(benchmark::State& state)
{
    const long mode = long(state.range(0));
    // The shares of two equal children at 5 Hz in each mode (one second in mode 3).
    const std::uint32_t share = mode == 3 ? 30 : mode >= 4 ? 3 : 6;
    const std::vector<std::uint32_t> frames{share, share};
    const std::vector<bool> triggers{true, false};
    for (auto _ : state) {
        tp::DynamicSequenceInfo table;
        benchmark::DoNotOptimize(tp::fillFrameTable(table, mode, frames, triggers, 60));
        benchmark::DoNotOptimize(table.sequence.data());
    }
}
BENCHMARK(DynamicFrameTable)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
