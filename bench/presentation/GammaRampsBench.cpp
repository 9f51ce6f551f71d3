// The conversions behind every gamma change; a fade sets the transfer 200 times back to back.
#include "presentation/display/GammaRamps.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times three gamma conversions at several output sizes: a ramp from a formula, a transfer table
// from a formula, and a ramp from a 256-entry table.
void BM_RampFromFormula(benchmark::State& state)
{
    const int size = int(state.range(0));
    const tp::GunFormula formula{0.02f, 0.98f, 2.2f};
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::rampFromFormula(formula, size));
}
BENCHMARK(BM_RampFromFormula)->Arg(256)->Arg(1024)->Arg(4096);

void BM_TransferTableFromFormula(benchmark::State& state)
{
    const int size = int(state.range(0));
    // Allocated once outside the loop because the function writes into the caller's buffer, which
    // must hold size entries.
    std::vector<float> table(static_cast<size_t>(size));
    const tp::GunFormula formula{0.0f, 1.0f, 2.2f};
    for (auto _ : state) {
        tp::transferTableFromFormula(formula, size, 256.0, table.data());
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_TransferTableFromFormula)->Arg(256)->Arg(1024);

void BM_RampFromTableResampled(benchmark::State& state)
{
    std::vector<float> table(256);
    // A straight line from 0 to 1. Size 256 matches the table's length, while 1024 asks for four
    // times as many entries.
    for (int k = 0; k < 256; ++k)
        table[size_t(k)] = float(k) / 255.0f;
    const int size = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::rampFromTable(table, size));
}
BENCHMARK(BM_RampFromTableResampled)->Arg(256)->Arg(1024);

}  // namespace
