// What a procedure pays per trial around its presentations: the trial sized and its children started
// for every alternative, the presentation records filled, and the trial's report entry made and
// written (here to a captured application log). For the forced choice over four locations: the
// preparation between the end of the inter-stimulus interval and the call of the frame loop, which
// delays the stimulus onset, and its whole trial.
#include "methods/procedures/ProcedureEvent.h"
#include "methods/procedures/nAFCProcedure.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A stimulus adding one shape record with a trigger, as started stimuli do.
class ShapeChild final : public tp::RunEvent {
public:
    explicit ShapeChild(tp::RunContext* run)
        : RunEvent(tp::EventType::Shape,
                   tp::EventCreation{{}, "Visual Stimulus", "Disk", std::nullopt, run, nullptr, std::nullopt})
    {
        addToVarList("[Contrast]");
    }
    int getNbEvents(tp::stimulusTrial*) override { return 1; }
    std::optional<tp::Dictionary> Start(tp::stimulusTrial* trial) override
    {
        tp::GenericEvent record;
        record.eventype = tp::EventType::Shape;
        record.duration = 0.2f;
        record.onset = trial->getOnset();
        // No response settings of its own: it answers to the procedure's, as a stimulus without its
        // own input does, so the procedure shows every location in one presentation.
        record.inputevent.terminate = -1;
        record.triggerinfo = tp::Dictionary{{"Device", "TTL"}, {"Data", "3"}};
        trial->AddGenEventsList(record);
        trial->setOnset(trial->getOnset() + 0.2f);
        return std::nullopt;
    }
    float getStimDuration() const override { return 0.2f; }
    void setTimeVaryingParametersForKey(const tp::Dictionary&, const QString&) override {}
    void NSLog() const override {}
};

// Services that present and wait for nothing.
class IdleServices final : public tp::ProcedureServices {
public:
    tp::TimingResult WaitGenericEventRT(const tp::TimingInfo&, tp::GenericEventInfo, const tp::FixationInfo&,
                                        const tp::WaitGenericInputEvent&, const float*, tp::ProcedureEvent&) override
    {
        return {};
    }
    double ClearStimuluswithBackColor(const float*, long) override { return 0.0; }
    tp::FixationInfo windowFixation() const override { return {}; }
    tp::TimingInfo windowTiming() const override { return {}; }
    int getIOIndexForDeviceType(const QString&) const override { return 0; }
    tp::InputOutput* GetIOAtIndex(int) const override { return nullptr; }
    void WaitSecs(double) override {}
    double WaitEventDurationGetInputSince(const tp::WaitGenericInputEvent&, tp::ReferenceDate) override { return -1; }
    void WaitInputRelease(const tp::WaitGenericInputEvent&) override {}
    double WaitResponseWithEscape(tp::stimulusTrial&, tp::InputOutput*, double) override { return -1; }
    void playSound(const QString&) override {}
};

class BenchProcedure final : public tp::ProcedureEvent {
public:
    BenchProcedure(tp::RunContext* run, tp::ProcedureServices* services, int children)
        : BenchProcedure(tp::EventCreation{tp::Dictionary{{"ISI", "[Delay]"},
                                                          {"CollectRT", "Yes"},
                                                          {"ResponseDevice", "Keyboard"},
                                                          {"Inputs", tp::Array{"a", "b"}}},
                                           "Procedure", "nAFC", makeChildren(run, children), run, nullptr,
                                           std::nullopt},
                         services)
    {
        setResponceDevice(tp::Dictionary{{"ResponseDevice", "Keyboard"}, {"Inputs", tp::Array{"a", "b"}}}, 2,
                          "Inputs");
    }
    void NSLog() const override {}
    long Run(const std::optional<tp::Dictionary>&) override { return 0; }

    // Two alternatives: the trial reset, every child started for each, and the records filled.
    void setUpTrial(const float* background)
    {
        initTrialwithNbInstances(2, false);
        for (unsigned i = 0; i < 2; ++i) {
            trial->setOnset(0.0f);
            startStimuliAtIndex(i, QPointF(), false);
        }
        tp::ProcedureTrialInfo info;
        setTrialInfo(&info, background, true);
        benchmark::DoNotOptimize(info);
    }

private:
    // The procedure base without a type of its own.
    BenchProcedure(tp::EventCreation&& creation, tp::ProcedureServices* services)
        : ProcedureEvent(tp::EventType::None, creation, services)
    {
    }

    static tp::EventList makeChildren(tp::RunContext* run, int count)
    {
        tp::EventList children;
        for (int i = 0; i < count; ++i)
            children.push_back(std::make_unique<ShapeChild>(run));
        return children;
    }
};

struct BenchRun {
    BenchRun()
    {
        run.addSessionVariables(tp::Array{tp::Dictionary{{"varName", "Delay"}, {"valueName", "0.5"}},
                                          tp::Dictionary{{"varName", "Contrast"}, {"valueName", "0.2"}}});
    }
    tp::LogCapture log;
    tp::Experiment run;
    IdleServices services;
};

void BM_ProcedureTrialSetUp(benchmark::State& state)
{
    BenchRun bench;
    BenchProcedure procedure(&bench.run, &bench.services, int(state.range(0)));
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (auto _ : state)
        procedure.setUpTrial(background);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcedureTrialSetUp)->Arg(1)->Arg(8);

void BM_ProcedureReportEntry(benchmark::State& state)
{
    BenchRun bench;
    BenchProcedure procedure(&bench.run, &bench.services, 4);
    const tp::Dictionary variables{{"[Level]", 0.25}, {"[Delay]", 0.5}};
    for (auto _ : state) {
        tp::Dictionary entry;
        procedure.logEventReport(entry, 1, "a", variables, std::nullopt);
        bench.log.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcedureReportEntry);

// Services that present and wait for nothing, and time the procedure's own work from the end of the
// last wait before a presentation to the presentation's call.
class OnsetTimingServices final : public tp::ProcedureServices {
public:
    tp::TimingResult WaitGenericEventRT(const tp::TimingInfo&, tp::GenericEventInfo, const tp::FixationInfo&,
                                        const tp::WaitGenericInputEvent&, const float*, tp::ProcedureEvent&) override
    {
        preparation += std::chrono::steady_clock::now() - lastWait;
        tp::TimingResult result;
        result.onset = 1.0;
        result.RT = 0.3;
        return result;
    }
    double ClearStimuluswithBackColor(const float*, long) override { return 0.0; }
    tp::FixationInfo windowFixation() const override { return {}; }
    tp::TimingInfo windowTiming() const override { return {}; }
    int getIOIndexForDeviceType(const QString&) const override { return 0; }
    tp::InputOutput* GetIOAtIndex(int) const override { return nullptr; }
    void WaitSecs(double) override { lastWait = std::chrono::steady_clock::now(); }
    double WaitEventDurationGetInputSince(const tp::WaitGenericInputEvent&, tp::ReferenceDate) override { return -1; }
    void WaitInputRelease(const tp::WaitGenericInputEvent&) override {}
    double WaitResponseWithEscape(tp::stimulusTrial&, tp::InputOutput*, double) override { return -1; }
    void playSound(const QString&) override {}

    std::chrono::steady_clock::time_point lastWait = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration preparation{};
};

std::unique_ptr<tp::nAFCProcedure> squareSplit(tp::RunContext* run, tp::ProcedureServices* services)
{
    tp::EventList children;
    children.push_back(std::make_unique<ShapeChild>(run));
    const tp::Dictionary properties{{"NameLevel", "Contrast"},
                                    {"AFCType", "Spatial"},
                                    {"AFCSpatialConf", "Square Split"},
                                    {"AFCn", "4"},
                                    {"AFCEccentricity", "5"},
                                    {"PedestalType", "Fixed"},
                                    {"PedestalValue", "0.1"},
                                    {"ISI", "[Delay]"},
                                    {"ResponseDevice", "Keyboard"},
                                    {"IntervalInput", tp::Array{"a", "b", "c", "d"}}};
    tp::EventCreation creation{properties, "Procedure", "Choice", std::move(children), run, nullptr, std::nullopt};
    return tp::nAFCProcedure::createEvent(creation, services);
}

// The forced choice's own work before the onset of its four locations: the trial's parameters, the
// trial sized, the child started at each location, the presentation records filled.
void BM_ForcedChoiceSpatialPreparation(benchmark::State& state)
{
    BenchRun bench;
    OnsetTimingServices services;
    auto procedure = squareSplit(&bench.run, &services);
    for (auto _ : state) {
        services.preparation = {};
        procedure->Run(std::nullopt);
        state.SetIterationTime(std::chrono::duration<double>(services.preparation).count());
        bench.log.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForcedChoiceSpatialPreparation)->UseManualTime();

// The whole trial with nothing shown: preparation, scoring and the report entry.
void BM_ForcedChoiceSpatialTrial(benchmark::State& state)
{
    BenchRun bench;
    OnsetTimingServices services;
    auto procedure = squareSplit(&bench.run, &services);
    for (auto _ : state) {
        procedure->Run(std::nullopt);
        bench.log.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForcedChoiceSpatialTrial);

}  // namespace
