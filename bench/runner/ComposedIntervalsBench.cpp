// What composed intervals pay per presentation and per frame. "StaticCombination" is one frame of
// a static composition that varies over time: the 1024 x 1024 work picture reset and two 512 x 512
// children (Gabor patches side by side) laid into it with the operation of the argument (1 Add,
// 2 Multiply, 3 Multiply-Blend, 4 Multiply-Add), both planes; the texture making is measured with the
// texture maker's own cases. "DynamicFrameTable" builds the frame table of one second at 60 Hz of two
// children in the mode of the argument (1 Fused, 2 Temporal Frequency, 3 None, 4 Contrast Reversal,
// 5 On-Off) at 5 Hz.
// What the choosing and placing compositions pay per trial: "TimelineStart" starts a timeline of the
// argument's number of children, each linked by SOA to the one before, into an emptied trial (every
// child's record computed, appended and placed along its chain); "AssociationChoice" chooses among
// eight numeric values and "max" by a run variable; "MultiElementValue" reads one set parameter for
// a trial (0 a constant, 1 a text through its kept format); "MultiElementFrames" samples a text over
// 60 frames.
#include "model/files/Log.h"
#include "model/imaging/Image.h"
#include "presentation/payloads/EventPayloads.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/AssociationInterval.h"
#include "runner/intervals/DynamicFrameTable.h"
#include "runner/elements/MEInterval.h"
#include "runner/intervals/TimelineInterval.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/TimedStandIn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kChild = 512;
constexpr int kWork = 1024;

// A Gabor patch of the child's size: values in [-1, 1], its Gaussian as the mask.
std::vector<float> gaborChild()
{
    std::vector<float> planes(std::size_t(2) * kChild * kChild);
    const std::size_t plane = std::size_t(kChild) * kChild;
    for (int y = 0; y < kChild; ++y)
        for (int x = 0; x < kChild; ++x) {
            const double dx = x - kChild / 2.0, dy = y - kChild / 2.0;
            const double envelope = std::exp(-(dx * dx + dy * dy) / (2.0 * 80.0 * 80.0));
            const std::size_t i = std::size_t(y) * kChild + std::size_t(x);
            planes[i] = float(envelope * std::sin(0.1 * dx));
            planes[plane + i] = float(envelope);
        }
    return planes;
}

void StaticCombination(benchmark::State& state)
{
    const long operation = long(state.range(0));
    const std::vector<float> left = gaborChild();
    const std::vector<float> right = gaborChild();
    tp::Image work;
    for (auto _ : state) {
        work.initImage(nullptr, kWork, kWork);
        // The first child is added, so the second's operation meets values.
        work.CombineWith(left.data(), kChild, kChild, -kChild / 2, 0, tp::CombineOperation::Add, 1.0f, 0.5f);
        benchmark::DoNotOptimize(
            work.CombineWith(right.data(), kChild, kChild, kChild / 2, 0, operation, 1.0f, 0.5f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kChild * kChild);
}
BENCHMARK(StaticCombination)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void DynamicFrameTable(benchmark::State& state)
{
    const long mode = long(state.range(0));
    // The shares of two equal children at 5 Hz in each mode (one second in mode 3).
    const std::uint32_t share = mode == 3 ? 30 : mode >= 4 ? 3 : 6;
    const std::vector<std::uint32_t> frames{share, share};
    const std::vector<bool> triggers{true, false};
    for (auto _ : state) {
        tp::DynamicSequenceInfo table;
        benchmark::DoNotOptimize(tp::fillFrameTable(table, mode, frames, triggers, 60));
        benchmark::DoNotOptimize(table.sequence.data());
    }
}
BENCHMARK(DynamicFrameTable)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace


namespace {

void TimelineStart(benchmark::State& state)
{
    tp::LogCapture log;
    tp::Experiment run;
    tp::EventList children;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        children.push_back(std::make_unique<tp::test::TimedStandIn>(
            QStringLiteral("E%1").arg(i), 0.1f, 0.05f, i == 0 ? 0 : 1, i == 0 ? QString() : QStringLiteral("E%1").arg(i - 1)));
    auto creation =
        tp::test::groupRecord(tp::Dictionary{{"Duration", "1"}}, "Composed Stimuli", "Line", std::move(children), &run);
    auto line = tp::TimelineInterval::createEvent(creation);
    tp::stimulusTrial trial;
    int presentations = 0;
    for (auto _ : state) {
        trial.ResetGenEventsList(unsigned(n));
        trial.setOnset(0.0f);
        benchmark::DoNotOptimize(line->Start(&trial));
        if (++presentations % 64 == 0) {
            state.PauseTiming();
            log.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TimelineStart)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void AssociationChoice(benchmark::State& state)
{
    tp::LogCapture log;
    tp::Experiment run;
    tp::EventList children;
    tp::Array values;
    for (int i = 0; i < 9; ++i) {
        children.push_back(std::make_unique<tp::test::TimedStandIn>(QStringLiteral("C%1").arg(i), 0.1f));
        values.append(i < 8 ? QString::number(0.1 * (i + 1)) : QStringLiteral("max"));
    }
    auto creation = tp::test::groupRecord(tp::Dictionary{{"NameLevel", "level"}, {"Associations", values}},
                                          "Composed Stimuli", "Pairs", std::move(children), &run);
    auto pairs = tp::AssociationInterval::createEvent(creation);
    tp::stimulusTrial trial;
    run.setVariableWithFloatValue("[level]", 0.9f);
    for (auto _ : state)
        benchmark::DoNotOptimize(pairs->getCurrentEvent(&trial));
}
BENCHMARK(AssociationChoice)->Unit(benchmark::kMicrosecond);

class BenchElements final : public tp::MEInterval {
public:
    explicit BenchElements(tp::RunContext* run)
        : BenchElements(tp::test::groupRecord(tp::Dictionary{{"Duration", "1"}}, "Multi-Elements", "Dots", {}, run))
    {
    }
    explicit BenchElements(tp::EventCreation creation) : MEInterval(tp::EventType::RandomDotSet, creation)
    {
        nbframes = 60;
    }
    void NSLog() const override {}
};

void MultiElementValue(benchmark::State& state)
{
    tp::LogCapture log;
    tp::Experiment run;
    run.setVariableWithFloatValue("[a]", 0.5f);
    BenchElements dots(&run);
    tp::TaggedValue value;
    dots.storeValue(&value, state.range(0) == 0 ? QStringLiteral("0.25") : QStringLiteral("[a]*2+1"),
                    tp::TaggedValueTag::FloatConstant, 0.0f);
    tp::stimulusTrial trial;
    for (auto _ : state)
        benchmark::DoNotOptimize(dots.getValue(&value, &trial));
}
BENCHMARK(MultiElementValue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void MultiElementFrames(benchmark::State& state)
{
    tp::LogCapture log;
    tp::Experiment run;
    BenchElements dots(&run);
    tp::TaggedValue value;
    dots.storeValue(&value, QStringLiteral("sin([TIME]*6.28)"), tp::TaggedValueTag::FloatConstant, 0.0f);
    tp::stimulusTrial trial;
    std::vector<float> frames;
    for (auto _ : state)
        benchmark::DoNotOptimize(dots.getValue(&value, &trial, frames));
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(MultiElementFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
