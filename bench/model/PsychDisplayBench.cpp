// Sizes in degrees converted through the current display, as the run does per frame (dot speeds,
// time-varying sizes) and the analysis thread's fits do per residual, beside the same conversion
// with a record already in hand.
#include "model/numerics/PsychDisplay.h"

#include <benchmark/benchmark.h>

namespace {

void installDisplay()
{
    if (!tp::thePsychDisplay)
        tp::thePsychDisplay = tp::InitPsychDisplay(0, 1024, 768, 0.25f, 570.0f, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
}

void BM_DegToPixThroughTheCurrentDisplay(benchmark::State& state)
{
    installDisplay();
    float degrees = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tp::DegToPix(degrees, tp::thePsychDisplay));
        degrees += 1e-6f;
    }
}
BENCHMARK(BM_DegToPixThroughTheCurrentDisplay)->Threads(1)->Threads(2);

void BM_DegToPixWithAHeldRecord(benchmark::State& state)
{
    installDisplay();
    const tp::CurrentPsychDisplay::Record display = tp::thePsychDisplay.load();
    float degrees = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tp::DegToPix(degrees, display.get()));
        degrees += 1e-6f;
    }
}
BENCHMARK(BM_DegToPixWithAHeldRecord);

}  // namespace
