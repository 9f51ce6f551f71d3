#pragma once
// The timed loop of the benchmarks of an event's start into a trial: the trial's list emptied and
// its onset put back to 0 before each start; the console lines of the presentations dropped now
// and then, outside the timing.

#include "model/files/Log.h"
#include "runner/trial/stimulusTrial.h"

#include <benchmark/benchmark.h>

namespace tp::bench {

template <typename Event>
void startRepeatedly(benchmark::State& state, Event& event, stimulusTrial& trial, LogCapture& log)
{
    int presentations = 0;
    for (auto _ : state) {
        trial.ResetGenEventsList(1);
        trial.setOnset(0.0f);
        benchmark::DoNotOptimize(event.Start(&trial));
        if (++presentations % 256 == 0) {
            state.PauseTiming();
            log.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace tp::bench
