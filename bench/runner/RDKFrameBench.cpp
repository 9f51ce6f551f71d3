// One frame of a 1000-dot random-dot kinematogram on the run's stimulus window, through the frame
// loop with the standard services: the dots drawn from their contrast textures (the positive and
// negative halves, clamped), the buffers swapped, the renderer waited for by the window's own frame
// clock, and the dots moved for the next frame (50 % coherence, 0.1 s lifetime, so dots wrap and
// renew). The square aperture shows every dot. Each iteration presents one second (60 frames) of a
// presentation computed beforehand, outside the timing; "per_frame" is the time of one frame. The
// argument is the number of dots: 0 is the frame loop, clear and swap alone on the same window.
// "main_cpu_us" is the CPU time of the presenting thread per frame (the renderer's own threads and
// the waits for them not counted): on a shared machine it moves less than the frame's wall time.
// "renderer_cpu_us" is that of the process's other threads, a software renderer's own.
#include "RunWindow.h"
#include "TimedPresentation.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/window/GLWindow.h"
#include "runner/elements/RDKInterval.h"
#include "runner/startup/RunnerStartUp.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/StandInContrastStimulus.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFramesPerPresentation = 60;

std::unique_ptr<tp::RunEvent> randomDots(tp::Experiment& run, int count)
{
    const tp::Dictionary row{{"StimulusName", "Dot"},           {"Duration", "1"},
                             {"Lifetime", "0.1"},               {"LifetimeMode", "On-Off Async"},
                             {"DynamicMode", "Async Dyn"},      {"DotsNumber", QString::number(count)},
                             {"CoherenceLevel", "50"},          {"DotSpeed", "5"},
                             {"CoherentDirection", "0"},        {"MotionType", "Uniform"},
                             {"ZoneShape", "Square"},           {"ZoneSize", "10"},
                             {"ZoneHoleSize", "0"},             {"PositionXR", "0"},
                             {"PositionYTheta", "0"},           {"PositionCoordinates", "Cartesian"}};
    tp::EventList children;
    children.push_back(tp::test::StandInContrastStimulus::create(tp::Dictionary{{"Duration", "1"}}, &run, "Dot",
                                                                 tp::test::StandInPicture::uniform(6, 6, 0.5f)));
    auto creation = tp::test::groupRecord(tp::Dictionary{{"Duration", "1"}, {"ElementList", tp::Array{row}}},
                                          "Multi-Elements", "Dots", std::move(children), &run);
    return tp::RDKInterval::createEvent(creation);
}

void BM_RDKFrameOnWindow(benchmark::State& state)
{
    tp::bench::RunWindow window;
    if (!window.isOpen() || !window.run.getGLWindow()->makeCurrent() || !tp::currentFrameClock()) {
        state.SkipWithError("no stimulus window");
        return;
    }
    // The window's drawing state as a run sets it up (viewport and projection of the window).
    window.run.initGL();
    // The dots' per-frame motion is registered with the frame loop at the runner's start-up.
    tp::startUpRunner();
    std::unique_ptr<tp::RunEvent> dots = randomDots(window.run, int(state.range(0)));
    if (!dots) {
        state.SkipWithError("no random-dot interval");
        return;
    }
    tp::stimulusTrial trial;
    trial.setFrameDuration(1.0f / 60.0f);
    float background[4];
    window.run.getBackColor(background);
    // The loop counts the frame that clears the screen after the last one too.
    double frames = 0.0;
    tp::bench::PresentationCpu cpu;
    for (auto _ : state) {
        state.PauseTiming();
        trial.ResetGenEventsList(1);
        trial.setOnset(0.0f);
        dots->Start(&trial);
        window.log.clear();
        const tp::TimingResult result = tp::bench::presentTimed(state, trial, *dots, background, cpu);
        if (result.error != 0 || result.nbframes < kFramesPerPresentation) {
            state.SkipWithError("the presentation failed or lost frames");
            break;
        }
        frames += result.nbframes;
    }
    trial.ResetGenEventsList(1);
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["main_cpu_us"] = frames > 0.0 ? cpu.presentingSeconds * 1e6 / frames : 0.0;
    state.counters["renderer_cpu_us"] = frames > 0.0 ? cpu.otherThreadsSeconds * 1e6 / frames : 0.0;
}
BENCHMARK(BM_RDKFrameOnWindow)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
