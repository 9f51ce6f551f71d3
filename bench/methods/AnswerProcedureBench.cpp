// What the yes/no, discrimination and adjustment procedures pay per trial with nothing shown: the
// trial's parameters, its children started, the presentation records filled, the answer read from
// the response device, the decision expressions evaluated and the decision record built, the score,
// and the report entry made and written (here to a captured application log). The subject holds the
// first input's key throughout, so every trial is answered during its presentation.
#include "fakes/FakeInputDevices.h"
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "methods/procedures/AdjustProcedure.h"
#include "methods/procedures/DiscProcedure.h"
#include "methods/procedures/ProcedureResponse.h"
#include "methods/procedures/YesNoProcedure.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using tp::Array;
using tp::Dictionary;

struct AnswerBench {
    AnswerBench()
    {
        keyboard = &table.add(tp::HIDUsage::Keyboard, "Keyboard");
        keyboard->presses = {{4, 0.0, 1e9}};  // key a, held
        services.addDevice("Keyboard");
        run.addSessionVariables(Array{Dictionary{{"varName", "Contrast"}, {"valueName", "0.2"}},
                                      Dictionary{{"varName", "Delay"}, {"valueName", "0.5"}}});
    }

    tp::EventList children(int count)
    {
        tp::EventList list;
        for (int i = 0; i < count; ++i) {
            auto child = std::make_unique<tp::test::FakeStimulusEvent>(
                tp::EventType::Shape, QStringLiteral("Stimulus%1").arg(i), &run, 1, 0.2f);
            stimuli.push_back(child.get());
            list.push_back(std::move(child));
        }
        return list;
    }

    // Every presentation answered; what the services and the children recorded of the last trial
    // forgotten, so that nothing grows from trial to trial.
    void nextTrial()
    {
        services.presentationResults.assign(2, answered);
        services.calls.clear();
        services.presentations.clear();
        services.clears.clear();
        services.waits.clear();
        services.releases.clear();
        for (tp::test::FakeStimulusEvent* stimulus : stimuli) {
            stimulus->starts.clear();
            stimulus->ends.clear();
        }
        log.clear();
    }

    // Trials of a yes/no or discrimination procedure at the method's level 0.25, once checked to be
    // answered.
    void runTrials(benchmark::State& state, tp::TrialProcedure* procedure)
    {
        const Dictionary data{{"[Contrast]", 0.25}};
        nextTrial();
        if (!procedure || procedure->Run(data) == tp::ProcedureResponse::NoResponse)
            state.SkipWithError("the trial was not answered");
        for (auto _ : state) {
            nextTrial();
            benchmark::DoNotOptimize(procedure->Run(data));
        }
        state.SetItemsProcessed(state.iterations());
    }

    tp::test::ScriptedDeviceTable table;
    tp::test::ScriptedSource* keyboard = nullptr;
    tp::LogCapture log;
    tp::Experiment run;
    tp::test::ScriptedProcedureServices services;
    std::vector<tp::test::FakeStimulusEvent*> stimuli;
    tp::TimingResult answered{1.0, 1.2, 0.3, 0.9, 0.2, 12, 0, 0};
};

Array decisionExpressions(std::initializer_list<const char*> texts)
{
    Array list;
    for (const char* text : texts)
        list.append(Dictionary{{"varName", text}});
    return list;
}

// A yes/no trial scored against two decision expressions over the method's level, or a plain one
// presenting a standard and a test in a drawn order.
void BM_YesNoTrial(benchmark::State& state)
{
    const bool ordered = state.range(0) != 0;
    AnswerBench bench;
    Dictionary properties{{"ResponseDevice", "Keyboard"}, {"ResponseInput", Array{"a", "b", "c"}}, {"ISI", "[Delay]"}};
    if (ordered) {
        properties.setValue("RandomizeStandardTest", "Yes");
        properties.setValue("StandardEvent", "Stimulus0");
        properties.setValue("TestEvent", "Stimulus1");
    } else {
        properties.setValue("DecisionVarList", decisionExpressions({"[Contrast]>0.1", "[Contrast]*2<[Delay]+1"}));
        properties.setValue("DecisionVarCombine", "&");
    }
    tp::EventCreation creation{properties, "Procedure", "Detection", bench.children(2), &bench.run, nullptr,
                               std::nullopt};
    auto procedure = tp::YesNoProcedure::createEvent(creation, &bench.services);
    bench.runTrials(state, procedure.get());
}
BENCHMARK(BM_YesNoTrial)->Arg(0)->Arg(1)->ArgName("ordered");

// A discrimination trial among four alternatives, each judged by a set of two comparisons.
void BM_DiscTrial(benchmark::State& state)
{
    AnswerBench bench;
    Array sets;
    for (int i = 0; i < 4; ++i)
        sets.append(Dictionary{{"Combination", "&"},
                               {"Variables", Array{Dictionary{{"varName", "[Contrast]>0.1"}, {"valueName", "1"}},
                                                   Dictionary{{"varName", "[Delay]"}, {"valueName", "0.5"}}}}});
    const Dictionary properties{{"ResponseDevice", "Keyboard"},
                                {"IntervalInput", Array{"a", "b", "c", "d"}},
                                {"DiscN", "4"},
                                {"ISI", "[Delay]"},
                                {"DecisionVarList", sets}};
    tp::EventCreation creation{properties, "Procedure", "Odd One", bench.children(1), &bench.run, nullptr,
                               std::nullopt};
    auto procedure = tp::DiscProcedure::createEvent(creation, &bench.services);
    bench.runTrials(state, procedure.get());
}
BENCHMARK(BM_DiscTrial);

// An adaptive adjustment trial with a step-size series; the subject's increase never reverses, so
// the adjustment runs on.
void BM_AdjustmentTrial(benchmark::State& state)
{
    AnswerBench bench;
    bench.run.addDependentVariable("Level", "Match");
    const Dictionary properties{{"NameLevel", "Level"},
                                {"ResponseDevice", "Keyboard"},
                                {"ResponseInput", Array{"a", "b", "c"}},
                                {"ISI", "[Delay]"},
                                {"AdjustMeanInit", "10"},
                                {"AdjustRangeInit", "1"},
                                {"AdjustStepSize", "1\\0.5\\0.25"},
                                {"AdjustAdaptive", "Yes"},
                                {"AdjustNbReversals", "6"}};
    tp::EventCreation creation{properties, "Procedure", "Match", bench.children(1), &bench.run, nullptr, std::nullopt};
    auto procedure = tp::AdjustProcedure::createEvent(creation, &bench.services);
    bench.nextTrial();
    if (!procedure || procedure->Run(std::nullopt, std::nullopt) != tp::ProcedureResponse::Increment)
        state.SkipWithError("the trial was not answered");
    for (auto _ : state) {
        bench.nextTrial();
        procedure->Prerun(std::nullopt);
        benchmark::DoNotOptimize(procedure->Run(procedure->getVariableAtCurrentIndex(), std::nullopt));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdjustmentTrial);

}  // namespace
