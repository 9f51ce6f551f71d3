// Pseudo-isochromatic plates: a new plate is made before every presentation of a plate event, so a
// whole plate (figure rendered, field packed, disks marked and shaded) must take a few
// milliseconds. The packing alone is measured beside it. Field 0 is circular, 1 square.

#include "GuiApplication.h"
#include "stimuli/plates/DiskSampling.h"
#include "stimuli/plates/PlateKinds.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace tp;

namespace {

// A digit figure of 60 % of a 512-pixel plate, ground and target shades varied.
void BM_GenerateDiskSampling(benchmark::State& state)
{
    bench::sharedGuiApplication();
    const int background = int(state.range(0));
    srandom(17);
    std::vector<Disk> disks;
    for (auto _ : state) {
        const QString figure = GenerateDiskSampling(PlateTarget::SingleDigit, background, QSizeF(512, 512), 307.0f,
                                                    1.0f, 10.0f, 10.0f, disks, QString(), {});
        benchmark::DoNotOptimize(figure.data());
        benchmark::DoNotOptimize(disks.data());
    }
    state.counters["disks"] = double(disks.size());
}
BENCHMARK(BM_GenerateDiskSampling)->Arg(PlateBackground::Disk)->Arg(PlateBackground::Square)
    ->Unit(benchmark::kMillisecond);

void BM_CreateDiskSampling(benchmark::State& state)
{
    const int background = int(state.range(0));
    srandom(17);
    std::vector<Disk> disks;
    for (auto _ : state) {
        CreateDiskSampling(QSizeF(512, 512), disks, 1.0f, background);
        benchmark::DoNotOptimize(disks.data());
    }
    state.counters["disks"] = double(disks.size());
}
BENCHMARK(BM_CreateDiskSampling)->Arg(PlateBackground::Disk)->Arg(PlateBackground::Square)
    ->Unit(benchmark::kMillisecond);

}  // namespace
