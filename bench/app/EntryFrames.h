#pragma once
// One entry of an experiment's tree (a stimulus, a group of dots) made a run-time event on a bench
// run's window and presented once per iteration, as the frame benchmarks time it: each
// presentation's set-up ("Start") outside the timing, its frames through the frame loop with the
// standard services, and the counters they report: "per_frame" the time of one frame, "main_cpu_us"
// the presenting thread's CPU time per frame, "renderer_cpu_us" that of the process's other threads
// (a software renderer's own), "start_ms" what a presentation's set-up took.

#include "RunWindow.h"
#include "TimedPresentation.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/window/GLWindow.h"
#include "runner/startup/RunnerStartUp.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/runs/TrialStandIns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace tp::bench {

struct EntryFrames {
    double frames = 0.0;
    PresentationCpu cpu;
    double startSeconds = 0.0;
    double presentations = 0.0;
};

// Presents the entry on the window once per iteration, after prepare(run) when given. A
// presentation that fails, or, with allFrames, shows fewer frames than its event asks, skips the
// benchmark with why; so does a window or an entry that cannot be had.
inline EntryFrames presentEntryEachIteration(benchmark::State& state, RunWindow& window, const Dictionary& entry,
                                             bool allFrames, const std::function<void(Experiment&)>& prepare = {})
{
    EntryFrames done;
    if (!window.isOpen() || !window.run.getGLWindow()->makeCurrent() || !currentFrameClock()) {
        state.SkipWithError("no stimulus window");
        return done;
    }
    window.run.initGL();
    test::ScopedEventCreators restoreCreators;
    startUpRunner();
    startUpStimuli();
    if (prepare)
        prepare(window.run);
    const auto root = SimpleTreeNode::treeFromDictionary(Dictionary{
        {"Group", "Trial"}, {"Kind", "Experiment"}, {"Properties", Dictionary()}, {"Entries", Array{entry}}});
    std::optional<EventList> events = window.run.processGroupEvent(root);
    if (!events || events->size() != 1) {
        state.SkipWithError("the entry made no run-time event");
        return done;
    }
    RunEvent& event = *events->front();
    stimulusTrial trial;
    trial.setFrameDuration(1.0f / 60.0f);
    float background[4];
    window.run.getBackColor(background);
    for (auto _ : state) {
        state.PauseTiming();
        trial.ResetGenEventsList(1);
        trial.setOnset(0.0f);
        const auto started = std::chrono::steady_clock::now();
        event.Start(&trial);
        done.startSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        window.log.clear();
        const std::uint32_t lastFrame =
            allFrames && trial.getGenEventsListNumber() > 0 ? trial.getGenEventsList()->lastframe : 0;
        const TimingResult result = presentTimed(state, trial, event, background, done.cpu);
        if (result.error != 0 || result.nbframes <= int(lastFrame)) {
            state.SkipWithError("the presentation failed or lost frames");
            break;
        }
        done.frames += result.nbframes;
    }
    trial.ResetGenEventsList(1);
    done.presentations = double(state.iterations());
    state.counters["per_frame"] =
        benchmark::Counter(done.frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["main_cpu_us"] = done.frames > 0.0 ? done.cpu.presentingSeconds * 1e6 / done.frames : 0.0;
    state.counters["renderer_cpu_us"] = done.frames > 0.0 ? done.cpu.otherThreadsSeconds * 1e6 / done.frames : 0.0;
    state.counters["start_ms"] = done.presentations > 0.0 ? done.startSeconds * 1e3 / done.presentations : 0.0;
    return done;
}

}  // namespace tp::bench
