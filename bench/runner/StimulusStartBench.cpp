// What a visual stimulus pays, between trials, to be started into a trial (Start: its values
// evaluated for the trial, its record built and placed on the trial's time line, the trial's copy
// made). A ten-second stimulus at 60 Hz (600 frames) with ten per-frame arrays: position x and y,
// contrast, the three colour values and the colours they make, orientation, scaling and opacity.
// Its samples are made once when the event is built ("Final"), or made again every presentation
// because the duration is a run variable ("PerTrial"). The console lines go to a captured log.
#include "RepeatedStarts.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/ShapeRecordStimulus.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct StimulusBench {
    explicit StimulusBench(const char* duration)
    {
        tp::thePsychDisplay =
            tp::InitPsychDisplay(0, 1920, 1080, 520.0f / 1920.0f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
        run.setVariableWithFloatValue("[Dur]", 10.0f);
        const tp::Dictionary colour{{"Name", "RGB"}, {"Val1", "0.5:1(0.1)"}, {"Val2", "0.2:1(0.2)"},
                                    {"Val3", "0:1(0.1)"}};
        event = tp::test::ShapeRecordStimulus::create(tp::Dictionary{{"Duration", duration},
                                                                     {"PositionXR", "-4:4(1)"},
                                                                     {"PositionYTheta", "-2:2(0.5)"},
                                                                     {"PositionCoordinates", "Cartesian"},
                                                                     {"Contrast", "10:50(4)"},
                                                                     {"ColorSpace", colour},
                                                                     {"TextureOrientation", "0:360(36)"},
                                                                     {"TextureScaling", "1:2(0.1)"},
                                                                     {"Alpha", "50:100(5)"}},
                                                      &run);
        trial.setFrameDuration(1.0f / 60.0f);
    }

    tp::LogCapture log;
    tp::Experiment run;
    std::unique_ptr<tp::test::ShapeRecordStimulus> event;
    tp::stimulusTrial trial;
};

void stimulusStart(benchmark::State& state, const char* duration)
{
    StimulusBench bench(duration);
    if (bench.event) {
        bench.trial.ResetGenEventsList(1);
        bench.event->Start(&bench.trial);
    }
    if (!bench.event || bench.event->getFatalError() != 0 || bench.event->getNbFrames() != 600
        || bench.event->record().rgb.size() != 1800) {
        state.SkipWithError("the stimulus could not be built");
        return;
    }
    tp::bench::startRepeatedly(state, *bench.event, bench.trial, bench.log);
}

void BM_StimulusStartFinal(benchmark::State& state)
{
    stimulusStart(state, "10");
}
BENCHMARK(BM_StimulusStartFinal)->Unit(benchmark::kMicrosecond);

void BM_StimulusStartPerTrial(benchmark::State& state)
{
    stimulusStart(state, "[Dur]");
}
BENCHMARK(BM_StimulusStartPerTrial)->Unit(benchmark::kMicrosecond);

}  // namespace
