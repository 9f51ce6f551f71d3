// The sound pane's tone generator redraws its spectrum at every control change: the whole sound is
// generated again, transformed and turned into points. One second at 44.1 kHz must take at most
// 10 ms, twenty seconds at 48 kHz at most 80 ms.
#include "editors/sounds/ToneGenerator.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ToneGraph(benchmark::State& state)
{
    tp::ToneSettings settings;
    settings.type = state.range(2) ? QStringLiteral("Noise") : QStringLiteral("Sinewave Tone");
    settings.noiseColour = 1;
    settings.rate = unsigned(state.range(0));
    settings.duration = double(state.range(1));
    settings.frequency = 440.0;
    settings.graphUnit = QStringLiteral("Log");
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::ToneGenerator::updateGraph(settings));
}
BENCHMARK(BM_ToneGraph)
    ->Args({44100, 1, 0})
    ->Args({44100, 1, 1})
    ->Args({48000, 20, 0})
    ->Args({48000, 20, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
