// One presentation of a 1000-element multi-element field, all paid before its first frame
// ("Prefly"): two sets (600 and 400 elements, renewed in place) counted against a 32 x 32 Cartesian
// grid, the grid built and shuffled, every element placed with its jitters, lifetime and rotation,
// in a payload that owns it all. The children are shapes, so no texture is made. The argument is
// the rotation: 0 a constant, 1 a per-element text read once per set and evaluated at each place,
// 2 the same with a fixed grid seed. BM_ElementRotationAsText is what the per-element text would
// cost written out and read again for each of the 1000 elements.

#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/MEFInterval.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInEvent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr const char* kRotationText = "{theta}+[gain]*{r}";

std::unique_ptr<tp::MEFInterval> field(tp::Experiment& run, bool perElement, bool seeded)
{
    const char* rotation = perElement ? kRotationText : "30";
    auto row = [rotation](const char* name, const char* count) {
        return tp::Dictionary{{"StimulusName", name},        {"NbElements", count},       {"SpatialJitter", "0.05"},
                              {"OrientationJitter", "10"},   {"Lifetime", "0.5"},         {"LifetimeMode", "Field Update Async"},
                              {"DynamicMode", "Async Dyn"},  {"CoherentRotation", rotation}};
    };
    tp::EventList children;
    children.push_back(std::make_unique<tp::test::StandInEvent>(tp::EventType::Shape, "A"));
    children.push_back(std::make_unique<tp::test::StandInEvent>(tp::EventType::Shape, "B"));
    tp::Dictionary p{{"Duration", "1"},         {"GridType", "Cartesian"},   {"GridNbSamples", "32"},
                     {"GridSize", "10"},        {"PositionXR", "0"},         {"PositionYTheta", "0"},
                     {"PositionCoordinates", "Cartesian"},
                     {"ElementList", tp::Array{row("A", "600"), row("B", "400")}}};
    if (seeded)
        p.setValue("GridSeed", "11");
    auto creation = tp::test::groupRecord(p, "Multi-Elements", "Field", std::move(children), &run);
    return tp::MEFInterval::createEvent(creation);
}

void BM_MEFPresentation(benchmark::State& state)
{
    tp::test::RunDisplay display;
    tp::Experiment run;
    run.setVariableWithFloatValue(QStringLiteral("[gain]"), 2.0f);
    std::unique_ptr<tp::MEFInterval> interval = field(run, state.range(0) >= 1, state.range(0) == 2);
    if (!interval) {
        state.SkipWithError("no field");
        return;
    }
    tp::stimulusTrial trial;
    trial.setFrameDuration(1.0f / 60.0f);
    std::size_t elements = 0;
    for (auto _ : state) {
        tp::GenericEvent record = interval->ComputeStimulus(&trial);
        const auto* payload = tp::payloadOf<tp::MEFDotSetInfo>(record);
        elements = payload ? payload->sets[0].dotCount() + payload->sets[1].dotCount() : 0;
        benchmark::DoNotOptimize(payload);
        tp::freeGenEvent(record);
    }
    state.counters["elements"] = double(elements);
}
BENCHMARK(BM_MEFPresentation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ElementRotationAsText(benchmark::State& state)
{
    tp::test::RunDisplay display;
    tp::Experiment run;
    run.setVariableWithFloatValue(QStringLiteral("[gain]"), 2.0f);
    std::unique_ptr<tp::MEFInterval> interval = field(run, true, false);
    if (!interval) {
        state.SkipWithError("no field");
        return;
    }
    const QString text = tp::DotSpecificExpression(QString::fromLatin1(kRotationText));
    for (auto _ : state) {
        float sum = 0.0f;
        for (int k = 0; k < 1000; ++k) {
            const float x = float(k % 32) * 0.3f - 5.0f;
            const float y = float(k / 32) * 0.3f - 5.0f;
            const QString filled = QString::asprintf("x=%f;y=%f;r=%f;theta=%f;", double(x), double(y),
                                                     double(std::hypot(x, y)), double(std::atan2(y, x)))
                                   + text;
            sum += tp::getVariableValue(interval.get(), run.getVariableFormat(filled), 0.0f, QString(), nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ElementRotationAsText)->Unit(benchmark::kMillisecond);

}  // namespace
