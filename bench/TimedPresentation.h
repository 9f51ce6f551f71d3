#pragma once
// One presentation of what a trial holds, through the frame loop on the current stimulus window, as
// the benchmarks of frames time it: the presentation's settings are made while the timing is
// paused (the caller pauses it), then the frame loop runs timed. The CPU time it took is added to
// cpu: the presenting thread's (ours, and the driver's work done on that thread) apart from the
// process's other threads' (with a software renderer, its own threads; the program's other threads
// are idle while it presents).

#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/PresentationInfo.h"
#include "runner/events/RunEvent.h"
#include "runner/trial/stimulusTrial.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace tp::bench {

struct PresentationCpu {
    double presentingSeconds = 0.0;
    double otherThreadsSeconds = 0.0;
};

inline double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline TimingResult presentTimed(benchmark::State& state, stimulusTrial& trial, RunEvent& caller,
                                 const float* background, PresentationCpu& cpu)
{
    WaitGenericInputEvent input;
    TimingInfo timing;
    FixationInfo fixation;
    setPresentationInfo(trial.getPresentationSettings(), input, timing, fixation, 1);
    state.ResumeTiming();
    const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const TimingResult result = WaitGenericEventRT(
        timing, GenericEventInfo{trial.getGenEventsList(), trial.getGenEventsListNumber()}, fixation, input,
        background, caller);
    const double presenting = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    cpu.presentingSeconds += presenting;
    cpu.otherThreadsSeconds += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process - presenting;
    return result;
}

}  // namespace tp::bench
