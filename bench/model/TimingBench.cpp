// The clock readings and interval statistics taken on every frame of a presentation.
#include "model/timing/Timing.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GetSecsSinceStartTime(benchmark::State& state)
{
    tp::GetSecsSinceStartTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::GetSecsSinceStartTime());
}
BENCHMARK(BM_GetSecsSinceStartTime);

void BM_FrameTimeStamp(benchmark::State& state)
{
    // Time stamp a frame and add its interval to the run's statistics, as the frame loop does.
    tp::ComputeTimer timer;
    tp::initComputerTimer(timer, 1.0 / 60);
    double previous = tp::GetSecsSinceStartTime();
    for (auto _ : state) {
        const double now = tp::GetSecsSinceStartTimeForDate(tp::MonotonicClock::now());
        tp::updateComputerTimerWithInterval(timer, now - previous);
        previous = now;
    }
    benchmark::DoNotOptimize(timer);
}
BENCHMARK(BM_FrameTimeStamp);

void BM_WaitSecsOneMillisecond(benchmark::State& state)
{
    // The poll period of every wait loop: how far past 1 ms the deadline sleep returns.
    double overshoot = 0.0;
    for (auto _ : state)
        overshoot += tp::WaitSecs(0.001) - 0.001;
    state.counters["overshoot_us"] = benchmark::Counter(overshoot * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WaitSecsOneMillisecond)->UseRealTime()->Iterations(500);

}  // namespace
