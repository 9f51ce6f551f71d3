// What the checkerboard and expression stimuli cost between trials to make their float images, on
// the benchmarks' display (36.7 pixels per degree), before any texture:
//   - a drifting expression stimulus of one second at 60 Hz in a 256 x 256 image: its 60 frames with
//     the later ones running the reduced program on top of the first frame's variables, against the
//     whole program evaluated afresh for every frame (the per-pixel evaluator alone), and the same
//     through the stimulus's per-trial recomputation;
//   - a polar checkerboard (8 rings, 16 wedges) filling a 1024 x 1024 image, through the stimulus's
//     per-trial recomputation.
// Both stimuli take a value from a run variable, so nothing is computed once for the run.
#include "BenchDisplay.h"
#include "GuiApplication.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/experiment/Experiment.h"
#include "stimuli/contrast/checkerStimulus.h"
#include "stimuli/contrast/customStimulus.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/expression/ProgramReduction.h"
#include "support/runs/PatternStimuli.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tp;

constexpr int kFrames = 60;

// A Gabor patch whose carrier drifts with t: the envelope and the carrier's axis do not change
// from frame to frame.
const QString kDriftingGabor =
    QStringLiteral("g = exp(-(r^2)/(2*s^2)); w = x*cos(o) + y*sin(o); z = g*sin(2*pi*f*w + t)");

Array gaborParameters(int side, double t)
{
    const auto parameter = [](const char* name, double value) {
        return Dictionary{{"varName", name}, {"valueName", value}, {"unitName", "Undefined"}};
    };
    return Array{parameter("s", side / 8.0), parameter("f", 0.03), parameter("o", 0.5), parameter("t", t)};
}

void BM_DriftingExpressionFrames(benchmark::State& state)
{
    const int side = int(state.range(0));
    const bool reduce = state.range(1) != 0;
    QStringList locals;
    const QString reduced = reduceProgram(kDriftingGabor, {QStringLiteral("t")}, locals);
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            const bool whole = f == 0 || !reduce;
            CustomElementResult frame = CustomElementVect(side, side, whole ? kDriftingGabor : reduced,
                                                          gaborParameters(side, f * 0.1), whole ? 1 : 0, ContrastType,
                                                          RGBColorSpace);
            if (!frame.image || frame.error != 0) {
                state.SkipWithError("the drifting program failed");
                return;
            }
            benchmark::DoNotOptimize(frame.image.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * side * side);
    (void)CustomElementVect();
}
// Second argument: 1 the reduced program after the first frame, 0 the whole program every frame.
BENCHMARK(BM_DriftingExpressionFrames)->Args({256, 1})->Args({256, 0})->Unit(benchmark::kMillisecond);

// An experiment with the benchmarks' display, no window: the images are made, no texture.
struct RunWithoutWindow {
    RunWithoutWindow()
    {
        auto node = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 4));
        node->simpleData()->setProperties(bench::displaySettings());
        ready = run.setDisplaySettings(node) == 0;
        thePsychDisplay =
            InitPsychDisplay(0, 1920, 1080, 520.0f / 1920.0f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
        run.setVariableWithFloatValue("[P]", 0.0f);
    }

    std::unique_ptr<QGuiApplication> application = bench::makeGuiApplication();
    LogCapture log;
    Experiment run;
    bool ready = false;
};

void BM_DriftingExpressionStimulusTrial(benchmark::State& state)
{
    RunWithoutWindow bench;
    // 7 degrees are 257 pixels: a side of 512; 6.9 degrees make 253 of a 256 side.
    const Array parameters{test::expressionParameter("size", "6.9", "Spatial (deg)"),
                           test::expressionParameter("s", "1", "Spatial (deg)"),
                           test::expressionParameter("f", "0.03", "Unitless"),
                           test::expressionParameter("o", "[P]", "Unitless"),
                           test::expressionParameter("t", "[TIME]*6", "Unitless")};
    auto stimulus = test::makeStimulus<customStimulus>(
        test::customProperties(kDriftingGabor, parameters, {{"Duration", "1"}}), &bench.run);
    if (!bench.ready || !stimulus || stimulus->getFatalError() != 0 || stimulus->getTextureWidth() != 256) {
        state.SkipWithError("the expression stimulus could not be built");
        return;
    }
    for (auto _ : state) {
        stimulus->RecomputeTimeVarying(nullptr);
        if (stimulus->getTimeVaryingStimulus().images.size() != std::size_t(kFrames) || stimulus->getFatalError() != 0) {
            state.SkipWithError("the frames were not made");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * 256 * 256);
    (void)CustomElementVect();
}
BENCHMARK(BM_DriftingExpressionStimulusTrial)->Unit(benchmark::kMillisecond);

void BM_PolarCheckerStimulusTrial(benchmark::State& state)
{
    RunWithoutWindow bench;
    // 8 rings of 1.5 degrees from 1 degree out: 2 x (8 x 55.1 + 36.7) = 955 pixels, a side of 1024.
    auto board = test::makeStimulus<checkerStimulus>(test::checkerProperties({{"CheckerType", "Polar"},
                                                                              {"NbRowRings", "8"},
                                                                              {"NbColumnWedges", "16"},
                                                                              {"RingRowSize", "1.5"},
                                                                              {"ColumnWedgeSize", "22.5"},
                                                                              {"RingRowPos", "1"},
                                                                              {"RXPhase", "[P]"}}),
                                                     &bench.run);
    if (!bench.ready || !board || board->getFatalError() != 0 || board->getTextureWidth() != 1024) {
        state.SkipWithError("the checkerboard could not be built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(board->RecomputeTimeVarying(nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_PolarCheckerStimulusTrial)->Unit(benchmark::kMillisecond);

}  // namespace
