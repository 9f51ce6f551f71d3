// The composed-stimuli editor's repeated work: the static view refreshed while the scale slider
// moves (four gratings of 128 pixels: every preview made again, composed and turned grey), and one
// tick of the dynamic preview's animation.
#include "editors/composed/EventsDataSource.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"

#include <benchmark/benchmark.h>

namespace {

// The key for the 0.05 duration is a parameter because the two benchmarks need it under different
// names: Duration for the static fill, DynDuration for the dynamic one. The first grating sets
// only that key; the other three add one or two more, so no two children are alike.
tp::TreeNode::List fourGratings(const char* durationKey)
{
    return tp::test::namedChildren({
        tp::test::gratingProperties({{durationKey, "0.05"}}),
        tp::test::gratingProperties({{durationKey, "0.05"}, {"CarrierOrientation", "90"}}),
        tp::test::gratingProperties({{durationKey, "0.05"}, {"CarrierOrientation", "45"}, {"PositionXR", "1"}}),
        tp::test::gratingProperties({{durationKey, "0.05"}, {"CarrierSF", "2"}, {"PositionYTheta", "-1"}}),
    });
}

void BM_StaticViewWhileScaling(benchmark::State& state)
{
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    tp::EventsDataSource editor(designer);
    editor.FillTableWithStaticEvents(fourGratings("Duration"));
    // Neighbouring steps differ, also where the index wraps from 3 to 0 (0.0 back to -0.1), so no
    // pass repeats the value of the pass before.
    const float steps[] = {-0.1f, 0.0f, 0.1f, 0.0f};
    int next = 0;
    for (auto _ : state) {
        editor.scaleUpdateStaticComposing(steps[next]);
        next = (next + 1) % 4;
        // constBits reads the pixels without the detach, and possible deep copy, that bits could
        // cause inside the timed loop.
        benchmark::DoNotOptimize(editor.staticViewImage().constBits());
    }
}
BENCHMARK(BM_StaticViewWhileScaling)->Unit(benchmark::kMillisecond);

void BM_DynamicAnimationTick(benchmark::State& state)
{
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    tp::EventsDataSource editor(designer);
    editor.dynamicControls.mode = QStringLiteral("Contrast Reversal");
    // Mode and events are set once, outside the loop, so that only the tick is timed.
    editor.FillTableWithDynamicEvents(fourGratings("DynDuration"), 60.0f);
    for (auto _ : state) {
        editor.dynamicAnimation(true);
        benchmark::DoNotOptimize(editor.dynamicViewImage());
    }
}
BENCHMARK(BM_DynamicAnimationTick);

}  // namespace
