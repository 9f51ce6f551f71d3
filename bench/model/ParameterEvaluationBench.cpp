// Time-varying parameters are sampled once per frame before each presentation (600 frames are
// 10 s at 60 Hz); per-trial parameters are evaluated once per trial; property strings are parsed
// when a run builds its events.
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/EventContext.h"
#include "runner/experiment/Experiment.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The least an evaluation needs from an event: a run to look variables up in, a name and a
// duration. There is no event node, and the calls that report an error or record a variable do
// nothing, so no state builds up between iterations.
class BenchEvent : public tp::EventContext {
public:
    explicit BenchEvent(tp::RunServices* run) : run(run) {}
    tp::RunServices* runContext() const override { return run; }
    std::shared_ptr<tp::TreeNode> getEventNode() const override { return nullptr; }
    QString getEventName() const override { return QStringLiteral("Bench"); }
    // 10 s matches the 600 samples at 1/60 s taken in samplePresentation; change the two together.
    float getStimDuration() const override { return 10.0f; }
    void setFatalError(long) override {}
    void addToVarList(const QString&) override {}
    void setTimeVaryingParametersForKey(const tp::Dictionary&, const QString&) override {}

private:
    // Not owned. The run passed in here is the static one from benchRun, which outlives the
    // events.
    tp::RunServices* run;
};

// One experiment shared by the benchmarks. The static flag's initialiser runs once, on the first
// call, so Contrast is added a single time however often this is called.
tp::Experiment& benchRun()
{
    static tp::Experiment run;
    static const bool loaded = [] {
        run.addSessionVariables(tp::Array{tp::Dictionary{{"varName", "Contrast"}, {"valueName", "0.8"}}});
        return true;
    }();
    (void)loaded;
    return run;
}

// Parses the text once, outside the timed loop, so that sampling alone is measured. The text must
// parse: the optional result is dereferenced without a test.
void samplePresentation(benchmark::State& state, const char* text)
{
    const tp::Dictionary format = *tp::getVariableFormat(QString::fromUtf8(text), nullptr);
    BenchEvent event(&benchRun());
    std::vector<float> samples(600);
    for (auto _ : state) {
        tp::TimeVaryingSamples(samples.data(), format, 1.0f / 60.0f, 600, &event, nullptr);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * 600);
}

}  // namespace

static void BM_TimeVaryingSamples_Expression600Frames(benchmark::State& state)
{
    // With Contrast at 0.8 this is a sinusoid of amplitude 0.4 at 4 cycles per second, or 15
    // frames per cycle.
    samplePresentation(state, "0.5*[Contrast]*sin(2*pi*4*[TIME])");
}
BENCHMARK(BM_TimeVaryingSamples_Expression600Frames);

static void BM_TimeVaryingSamples_Range600Frames(benchmark::State& state)
{
    // No bracketed name appears in this text, in contrast to the expression above.
    samplePresentation(state, "0:10(5)");
}
BENCHMARK(BM_TimeVaryingSamples_Range600Frames);

static void BM_getVariableValue_ExpressionPerTrial(benchmark::State& state)
{
    // Parsed ahead of the loop and passed on as the optional itself. With Contrast at 0.8 the
    // expression comes to 1.6 + 0.477, about 2.077.
    const std::optional<tp::Dictionary> format =
        tp::getVariableFormat(QStringLiteral("2*[Contrast]+log10(3)"), nullptr);
    BenchEvent event(&benchRun());
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::getVariableValue(&event, format, 0.0f, QString(), nullptr));
}
BENCHMARK(BM_getVariableValue_ExpressionPerTrial);

static void BM_getVariableFormat_Expression(benchmark::State& state)
{
    const QString text = QStringLiteral("2*[Contrast:0.5]+sin([TIME])*[$Level]");
    // The variable list is fetched once, so the loop times parsing against a ready list and not
    // the building of that list.
    const tp::Dictionary variables = benchRun().tagsList();
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::getVariableFormat(text, &variables));
}
BENCHMARK(BM_getVariableFormat_Expression);
