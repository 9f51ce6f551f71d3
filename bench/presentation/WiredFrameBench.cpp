// The fully wired frame: one trial of a text, an image, a shape with a TTL pulse and 1000 moving
// random dots, presented by the real frame loop with the standard services in a real window (run
// under Xvfb with Mesa's software renderer), with the keyboard polled as the response device in
// multiple-response mode. The counter per_frame is the presenting thread's CPU time per frame: our
// work plus the renderer's work on that thread to take the drawing (its rasteriser threads and the
// sleeps of the response polls and the refresh wait are not in it). Compare with
// BM_FrameLoopPerFrame, the loop's own work with idle services.
#include "support/presentation/WiredTrial.h"

#include "GuiApplication.h"

#include "model/files/Log.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WiredFramePerFrame(benchmark::State& state)
{
    tp::bench::sharedGuiApplication();
    tp::test::WiredTrial trial;
    if (!trial.open()) {
        state.SkipWithError("no X server with OpenGL windows");
        return;
    }
    tp::LogCapture log;
    trial.present();  // the renderer compiles its code for each drawing state once
    for (auto _ : state) {
        const tp::TimingResult result = trial.present();
        benchmark::DoNotOptimize(result);
        log.clear();
    }
    state.counters["per_frame"] = benchmark::Counter(
        double(tp::test::WiredTrial::kFrames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WiredFramePerFrame)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
