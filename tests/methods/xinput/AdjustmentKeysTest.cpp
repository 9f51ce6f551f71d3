// The adjustment procedure answered on the X server's own keyboard: each key a short tap, made after
// the presentation's last reading of the keyboard, before the wait for the answer has read it (the
// moment the patch goes off). Presentations are scripted; the wait after each is the real one.

#include <gtest/gtest.h>

#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "methods/procedures/AdjustProcedure.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/ResponseWaits.h"
#include "presentation/input/X11Input.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/MethodDriver.h"
#include "support/methods/ScriptedAnswers.h"

// After the program's headers: the X headers define macros such as None and Bool.
#include "support/XTestKeys.h"

namespace tp {
namespace {

using namespace ProcedureResponse;

class AdjustmentKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available() || !injector)
            GTEST_SKIP() << "no X server";
        ASSERT_GE(RegisterHID(), 2);
        ASSERT_EQ(services.addDevice("Keyboard"), 0);
        ASSERT_TRUE(run.addDependentVariable("Level", "Match").isNull());
        // The wait after the presentation, bounded so that a lost tap fails the test instead of
        // waiting for ever.
        services.responseWait = [](WaitGenericInputEvent input) {
            input.duration = 1.0;
            return WaitEventSince(input, std::nullopt, WaitFlags::FirstResponse | WaitFlags::Duration);
        };
    }
    void TearDown() override { UnregisterHID(); }

    std::unique_ptr<AdjustProcedure> make()
    {
        EventList children;
        children.push_back(std::make_unique<test::FakeStimulusEvent>(EventType::Shape, QStringLiteral("Patch"), &run));
        const Dictionary properties{{"NameLevel", "Level"},
                                    {"ResponseDevice", "Keyboard"},
                                    {"ResponseInput", Array{"up_arrow", "down_arrow", "space"}},
                                    {"ISI", "0"},
                                    {"AdjustMeanInit", "10"},
                                    {"AdjustRangeInit", "0"},
                                    {"AdjustStepSize", "0.5"}};
        EventCreation creation{properties, "Procedure", "Match", std::move(children), &run, node, std::nullopt};
        return AdjustProcedure::createEvent(creation, &services);
    }

    // The trial's presentation passes unanswered, its last reading of the keyboard made; the
    // subject taps the key as it ends.
    void tapAtTheEnd(test::KeySymbol key)
    {
        services.presentationResults = {test::scriptedPresentation(-1.0)};
        services.onPresentation = [this, key](std::size_t) {
            services.device(0)->statusKeyboard(64);
            injector.key(key, true);
            injector.key(key, false);
        };
    }

    test::XTestInjector injector;
    Experiment run;
    test::ScriptedProcedureServices services;
    std::shared_ptr<SimpleTreeNode> node =
        SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Procedure", "Procedure", false, 4));
};

TEST_F(AdjustmentKeys, TapsAtThePatchsEndAreEachATrialAndSpaceConfirms)
{
    auto procedure = make();
    ASSERT_NE(procedure, nullptr);
    test::AdjustmentDriver driver(run, *procedure, "[Level]");
    const test::KeySymbol taps[] = {XK_Up, XK_Up, XK_Down, XK_space};
    std::size_t next = 0;
    const int trials = driver.runUntilFinished([&](float) { tapAtTheEnd(taps[next++]); }, 4);
    EXPECT_EQ(trials, 4);
    EXPECT_EQ(driver.codes, (std::vector<long>{Increment, Increment, Decrement, Stop})) << "a tap was lost";
    EXPECT_EQ(driver.levels, (std::vector<float>{10.0f, 10.5f, 11.0f, 10.5f}));
    EXPECT_TRUE(procedure->isEventFinished());
    const Dictionary threshold = procedure->getReport().last().toDictionary().dictionaryValue("Threshold");
    EXPECT_EQ(threshold.value("Reached"), Value(true));
    EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 10.5f) << "the setting is the value confirmed";
}

}  // namespace
}  // namespace tp
