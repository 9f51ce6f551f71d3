// What a text event pays before the first frame of every presentation ("Prefly"): its parameters
// evaluated for the trial, its drawing records built and placed on the trial's time line (Start,
// which runs UpdateParameters and ComputeStimulus). Ten entries whose positions move frame by frame
// over one second at 60 Hz: with samples made once when the event was built ("Final"), or made again
// every trial because the duration is a run variable ("PerTrial"). The console lines of a
// presentation go to a captured application log.
#include "RepeatedStarts.h"
#include "RunWindow.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/TextEvent.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A run with its stimulus window, and a ten-entry text event.
struct TextBench {
    explicit TextBench(const char* duration)
    {
        if (!window.isOpen())
            return;
        tp::Experiment& run = window.run;
        run.setVariableWithFloatValue("[Dur]", 1.0f);
        tp::Array texts;
        for (int i = 0; i < 10; ++i)
            texts.append(tp::Dictionary{{"textName", QStringLiteral("Word %1").arg(i)},
                                        {"TextFont", "Helvetica 24"},
                                        {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                                        {"PositionXR", "-4:4(8)"},
                                        {"PositionYTheta", QStringLiteral("%1:%2(2)").arg(i - 5).arg(i - 3)}});
        auto creation = tp::test::leafRecord(
            tp::Dictionary{{"Duration", duration}, {"PresentationMode", "All Simultaneous"}, {"TextList", texts}},
            "Multimedia", "Words", &run);
        event = tp::TextEvent::createEvent(creation);
        trial.setFrameDuration(1.0f / 60.0f);
    }

    tp::bench::RunWindow window;
    std::unique_ptr<tp::TextEvent> event;
    tp::stimulusTrial trial;
};

void presentationPreparation(benchmark::State& state, const char* duration)
{
    TextBench bench(duration);
    if (!bench.event) {
        state.SkipWithError("no stimulus window or text event");
        return;
    }
    tp::bench::startRepeatedly(state, *bench.event, bench.trial, bench.window.log);
}

void BM_TextPresentationPreparationFinal(benchmark::State& state)
{
    presentationPreparation(state, "1");
}
BENCHMARK(BM_TextPresentationPreparationFinal)->Unit(benchmark::kMicrosecond);

void BM_TextPresentationPreparationPerTrial(benchmark::State& state)
{
    presentationPreparation(state, "[Dur]");
}
BENCHMARK(BM_TextPresentationPreparationPerTrial)->Unit(benchmark::kMicrosecond);

}  // namespace
