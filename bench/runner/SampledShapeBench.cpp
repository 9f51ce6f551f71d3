// What a sampled-shape stimulus set pays before its first frame. "SampledShapePresentation" is one
// presentation (ComputeStimulus) of a set of the argument's number of elements of a shape child on a
// circle of 8 degrees written with "{i}", turned by "{k}" and tested for overlap (0.02 degree: no
// element is hidden, so every element is compared with every earlier one); the record is released
// in the loop. "SampledShapePlacement" is the placement alone (sampling, rotation, jitter, overlap)
// with the coordinates and rotation computed directly, without per-element texts.
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/SSSInterval.h"
#include "runner/elements/SSSPlacement.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInShape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::unique_ptr<tp::RunEvent> sampledCircle(tp::Experiment& run, int count)
{
    const QString n = QString::number(count);
    const tp::Dictionary coordinates{{"PositionCoordinates", "Cartesian"},
                                     {"PositionXR", "8*cos(2*pi*{i}/" + n + ")"},
                                     {"PositionYTheta", "8*sin(2*pi*{i}/" + n + ")"},
                                     {"Overlap", "0.02"}};
    const tp::Dictionary row{{"StimulusName", "Dot"},         {"NbElements", n},
                             {"SpatialJitter", "0.01"},       {"OrientationJitter", "2"},
                             {"Lifetime", "infinity"},        {"LifetimeMode", "On-Off Async"},
                             {"DynamicMode", "Async Dyn"},    {"CoherentRotation", "{k}"},
                             {"Distribution", "Analytical"}, {"DistributionCoordinates", coordinates}};
    tp::EventList children;
    children.push_back(std::make_unique<tp::test::StandInShape>(QStringLiteral("Dot")));
    auto creation = tp::test::groupRecord(tp::Dictionary{{"Duration", "1"}, {"ElementList", tp::Array{row}}},
                                          "Multi-Elements", "Shape", std::move(children), &run);
    return tp::SSSInterval::createEvent(creation);
}

void SampledShapePresentation(benchmark::State& state)
{
    tp::test::RunDisplay display;
    tp::LogCapture log;
    tp::Experiment run;
    std::unique_ptr<tp::RunEvent> shape = sampledCircle(run, int(state.range(0)));
    if (!shape) {
        state.SkipWithError("no sampled-shape interval");
        return;
    }
    tp::stimulusTrial trial;
    trial.setFrameDuration(1.0f / 60.0f);
    for (auto _ : state) {
        tp::GenericEvent record = shape->ComputeStimulus(&trial);
        benchmark::DoNotOptimize(record.descriptor);
        tp::freeGenEvent(record);
        log.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SampledShapePresentation)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void SampledShapePlacement(benchmark::State& state)
{
    tp::test::RunDisplay display;
    tp::LogCapture log;
    const auto count = std::uint32_t(state.range(0));
    const double step = 2.0 * std::numbers::pi / double(count);
    tp::SSSSetShape shape;
    shape.coordinates = tp::SSSCoordinates::Cartesian;
    shape.overlap = 0.7f;
    shape.xAt = [step](int i) { return float(8.0 * std::cos(step * i)); };
    shape.yAt = [step](int i) { return float(8.0 * std::sin(step * i)); };
    shape.rotationAt = [](float, float, float k, int) { return k; };
    tp::MEFDotsSet set;
    set.motion.spatialJitterPix = 0.3f;
    set.motion.orientationJitterDeg = 2.0f;
    const tp::CurrentPsychDisplay::Record psych = tp::thePsychDisplay.load();
    for (auto _ : state) {
        set.dotsList.assign(count, tp::DOTElement{});
        set.nbdots = count;
        benchmark::DoNotOptimize(tp::placeSSSElements(&set, &shape, 1, psych.get()));
        log.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SampledShapePlacement)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
