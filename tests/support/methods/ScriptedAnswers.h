#pragma once
// A procedure's subject without a display: a run with a scripted keyboard (keys a, b, c, d answer
// inputs 1 to 4), scripted procedure services and a tree node, and the ways a subject answers a
// trial: during the presentation, in the wait after it, not at all, or with Escape.

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tp::test {

// A scripted presentation's result: onset 2 s, half a second long, the response clock from 1.9 s,
// the answer at rt (-1 none, -2 Escape).
inline TimingResult scriptedPresentation(double rt)
{
    TimingResult r;
    r.onset = 2.0;
    r.offset = 2.5;
    r.duration = 0.5;
    r.inputorigin = 1.9;
    r.RT = rt;
    r.nbframes = 30;
    return r;
}

class ScriptedAnswers : public ::testing::Test {
protected:
    static constexpr int kUsageA = 4;  // keys a, b, c, d: usages 4 to 7

    void SetUp() override
    {
        keyboard = &table.add(HIDUsage::Keyboard, "Keyboard");
        ASSERT_EQ(services.addDevice("Keyboard"), 0);
    }

    static TimingResult presented(double rt) { return scriptedPresentation(rt); }

    // Child events of the given names, each adding one record; kept in stimuli.
    EventList children(std::initializer_list<const char*> names, long type = EventType::Shape)
    {
        EventList list;
        stimuli.clear();
        for (const char* name : names) {
            auto child = std::make_unique<FakeStimulusEvent>(type, QString::fromLatin1(name), &run);
            stimuli.push_back(child.get());
            list.push_back(std::move(child));
        }
        return list;
    }

    // The subject holds the key of input k (1 to 4) from now on; 0 releases every key.
    void hold(int k)
    {
        keyboard->presses.clear();
        if (k > 0)
            keyboard->presses = {{kUsageA + k - 1, 0.0, 1000.0}};
        keyboard->restart();
    }
    // The next trial is answered with input k during its single presentation.
    void answerDuring(int k)
    {
        hold(k);
        services.presentationResults = {presented(0.3)};
    }
    // The next trial's presentation passes unanswered; input k is pressed in the wait after it.
    void answerAfter(int k)
    {
        hold(k);
        services.presentationResults = {presented(-1.0)};
        services.responseWaitResults = {0.4};
    }
    // The next trial has no answer (the wait after it ends without one), or Escape in that wait.
    void noAnswer()
    {
        hold(0);
        services.presentationResults = {presented(-1.0)};
        services.responseWaitResults = {-1.0};
    }
    void escape()
    {
        hold(0);
        services.presentationResults = {presented(-1.0)};
        services.responseWaitResults = {-2.0};
    }

    static Dictionary lastEntry(const RunEvent& procedure) { return procedure.getReport().last().toDictionary(); }

    // Properties with the extra keys replacing those of base.
    static Dictionary with(Dictionary base, const Dictionary& extra)
    {
        extra.forEach([&](const QString& key, const Value& value) { base.setValue(key, value); });
        return base;
    }

    ScriptedDeviceTable table;
    ScriptedSource* keyboard = nullptr;
    LogCapture log;
    Experiment run;
    ScriptedProcedureServices services;
    std::shared_ptr<SimpleTreeNode> node =
        SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Procedure", "Procedure", false, 4));
    std::vector<FakeStimulusEvent*> stimuli;
};

}  // namespace tp::test
