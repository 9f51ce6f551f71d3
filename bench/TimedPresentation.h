#pragma once
// One presentation of what a trial holds, through the frame loop on the current stimulus window, as
// the benchmarks of frames time it: the presentation's settings are made while the timing is
// paused (the caller pauses it), then the frame loop runs timed, and the presenting thread's CPU
// time (the renderer's own threads not counted) is added to cpuSeconds.

#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/PresentationInfo.h"
#include "runner/events/RunEvent.h"
#include "runner/trial/stimulusTrial.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace tp::bench {

inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline TimingResult presentTimed(benchmark::State& state, stimulusTrial& trial, RunEvent& caller,
                                 const float* background, double& cpuSeconds)
{
    WaitGenericInputEvent input;
    TimingInfo timing;
    FixationInfo fixation;
    setPresentationInfo(trial.getPresentationSettings(), input, timing, fixation, 1);
    state.ResumeTiming();
    const double start = threadCpuSeconds();
    const TimingResult result = WaitGenericEventRT(
        timing, GenericEventInfo{trial.getGenEventsList(), trial.getGenEventsListNumber()}, fixation, input,
        background, caller);
    cpuSeconds += threadCpuSeconds() - start;
    return result;
}

}  // namespace tp::bench
