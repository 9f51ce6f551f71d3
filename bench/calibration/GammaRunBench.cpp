// The repeated work of calibration: the fit of a gamma reading set as long as the Bits modes allow
// (32 768 readings, under 50 ms), the run's own work per reading without device and swap (its patch
// colour, stored value and log line, under 0.2 ms), the Bits# table of 8192 lines (under 10 ms) and
// the ramp file written before each change of a display's ramp (under 5 ms).
#include "calibration/records/BitsSharpLUT.h"
#include "calibration/records/GammaRecord.h"
#include "calibration/runs/GammaRunReadings.h"
#include "presentation/display/RampStateFile.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tp;

void BM_FitGammaReadings(benchmark::State& state)
{
    const int n = int(state.range(0));
    Array levels, luminances;
    for (int k = 0; k < n; ++k) {
        const double v = double(k) / (n - 1);
        levels.append(v);
        luminances.append(0.97 * std::pow(v, 2.2));
    }
    const Dictionary set{{"GunValues", levels}, {"LumValues", luminances}, {"FitTag", 11}};
    for (auto _ : state)
        benchmark::DoNotOptimize(fitGammaReadings(set));
}
BENCHMARK(BM_FitGammaReadings)->Arg(32)->Arg(1786)->Arg(32768)->Unit(benchmark::kMillisecond);

void BM_GammaRunWorkPerReading(benchmark::State& state)
{
    constexpr int kReadings = 1024;
    GammaRunReadings readings(kReadings, int(state.range(0)), gunFactorsFor("White"));
    float patch[4];
    int i = 1;
    for (auto _ : state) {
        readings.patchColour(i, patch);
        readings.store(i, patch[0] * 80.0f);
        benchmark::DoNotOptimize(patch);
        i = i == kReadings ? 1 : i + 1;
    }
}
BENCHMARK(BM_GammaRunWorkPerReading)->Arg(GammaRunMode::AllGuns)->Arg(GammaRunMode::MonoBitStealing108)
    ->Unit(benchmark::kMicrosecond);

void BM_BitsSharpTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bitsSharpTable({0.4545f, 0.5f, 0.4f}, {1.0f, 1.02f, 0.98f}));
}
BENCHMARK(BM_BitsSharpTable)->Unit(benchmark::kMillisecond);

void BM_RampStateFileWrite(benchmark::State& state)
{
    tp::test::TemporaryHome home;
    const int size = int(state.range(0));
    SavedRamp saved;
    saved.output = QStringLiteral("DP-1");
    saved.identity = QStringLiteral("ACME Lab 24 SN:00000001");
    for (GammaRamp* ramp : {&saved.original, &saved.loaded, &saved.previous})
        for (auto* gun : {&ramp->red, &ramp->green, &ramp->blue})
            for (int k = 0; k < size; ++k)
                gun->push_back(std::uint16_t(k * 65535 / (size - 1)));
    const std::vector<SavedRamp> ramps{saved, saved};
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRampStateFile(ramps));
    removeRampStateFile();
}
BENCHMARK(BM_RampStateFileWrite)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
