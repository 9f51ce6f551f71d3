// What a grating costs between trials to be ready for its presentation (Start: its values
// evaluated for the trial, its images generated, coloured into textures, its record placed on the
// trial, the previous trial's textures released with the trial's list). Both gratings take their
// carrier orientation from a run variable, so nothing is computed once for the run:
//   - a drifting grating of one second at 60 Hz, one cycle per second, in a 512 x 512 image: 60
//     images and 60 textures per trial;
//   - a static Gabor patch in a 1024 x 1024 image: one image and one texture per trial.
// On the window of a run under Xvfb the textures are made by Mesa's software renderer.
#include "RepeatedStarts.h"
#include "RunWindow.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/GratingStimuli.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct GratingBench {
    explicit GratingBench(const tp::test::PropertyChanges& changes)
    {
        if (!window.isOpen())
            return;
        window.run.setVariableWithFloatValue("[O]", 0.0f);
        tp::test::PropertyChanges properties = changes;
        properties.push_back({"CarrierOrientation", "[O]"});
        event = tp::test::makeGrating(tp::test::gratingProperties(properties), &window.run);
        trial.setFrameDuration(1.0f / 60.0f);
        trial.ResetGenEventsList(1);
    }

    tp::bench::RunWindow window;
    std::unique_ptr<tp::gratingStimulus> event;
    tp::stimulusTrial trial;
};

void gratingPreparation(benchmark::State& state, const tp::test::PropertyChanges& changes, unsigned side,
                        unsigned frames)
{
    GratingBench bench(changes);
    if (bench.event)
        bench.event->Start(&bench.trial);
    if (!bench.event || bench.event->getFatalError() != 0 || bench.event->getTextureWidth() != side
        || bench.event->getNbFrames() != frames) {
        state.SkipWithError("the grating could not be built on a stimulus window");
        return;
    }
    tp::bench::startRepeatedly(state, *bench.event, bench.trial, bench.window.log);
    state.counters["images"] = double(frames == 0 ? 1 : frames);
}

void BM_DriftingGratingPreparation512(benchmark::State& state)
{
    // A hard edge of 4 degrees: 294 pixels across.
    gratingPreparation(state, {{"Duration", "1"}, {"CarrierPhase", "[TIME]*360"}, {"EnvelopRadius", "4"}}, 512, 60);
}
BENCHMARK(BM_DriftingGratingPreparation512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StaticGaborPreparation1024(benchmark::State& state)
{
    // A Gaussian of 3 degrees: 5 sigma are 551 pixels.
    gratingPreparation(state,
                       {{"CarrierSF", "2"}, {"EnvelopType", "Gaussian"}, {"EnvelopRadius", "0"}, {"EnvelopSigma", "3"}},
                       1024, 0);
}
BENCHMARK(BM_StaticGaborPreparation1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
