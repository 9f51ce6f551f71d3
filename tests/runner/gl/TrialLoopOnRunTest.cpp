// The trial loop on a set-up run: a self-managed trial design numbering its trials and handing each
// trial's variables to the default trial and to its children, and the pause between the trials of a
// method, silent when nobody presses the pause key and held until it is pressed again when somebody
// does. The pauses are timed on a stepped host clock, so their lengths are exact under any load.

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/clock/HostClock.h"
#include "presentation/input/X11Input.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/SteppedHostClock.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/TrialStandIns.h"

namespace tp {
namespace {

using test::deviceEntry;
using test::experimentNode;
using test::experimentSettings;
using test::StandInMethod;
using test::StandInPresenter;
using test::StandInProcedure;
using test::StandInTrialDesign;

// The key code the scripted presses carry. It has to be the key that the pause tests name "sb" in
// NextTrialInput, or the pause would not see them.
constexpr int kUsageSpace = 44;

// Each test adjusts the settings, initialises the run, then runs a hand-built event list. The
// pause tests add a stepped clock only after initialisation, so that set-up time stays out of
// their measurements.
class TrialLoopOnRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Googletest still calls TearDown after a skip here, so TearDown must cope with a run that
        // never got a window.
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        // The table owns the device; the kept pointer lets a test script its presses later.
        keys = &table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        app.mainDisplay = Dictionary{{"Width", 320}, {"Height", 256}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        run.setWindowFrameClock(&clock);
        settings = experimentSettings();
        // NextTrialDevice in the pause tests refers to this entry by its first name, "Keyboard".
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)")});
    }
    void TearDown() override
    {
        if (run.getGLWindow())
            run.restoreDisplay(false);
    }

    // Without a child list the record holds nullopt rather than an empty list.
    EventCreation creation(const QString& name, std::optional<EventList> children = std::nullopt)
    {
        return EventCreation{{}, "Test", name, std::move(children), &run, nullptr, std::nullopt};
    }
    // A staircase of the given trials over one procedure.
    std::unique_ptr<StandInMethod> staircase(int trials)
    {
        // Ownership passes down the chain: the procedure moves into the list, the list into the
        // method's record.
        EventList procedures;
        EventCreation procedure = creation("Choice");
        procedures.push_back(std::make_unique<StandInProcedure>(EventType::NAFC, procedure));
        EventCreation method = creation("Stairs", std::move(procedures));
        return std::make_unique<StandInMethod>(EventType::Staircase, method, 1, trials);
    }

    test::ScriptedDeviceTable table;
    test::ScriptedSource* keys = nullptr;
    test::FakeRunApplication app;
    FixedRateFrameClock clock{60.0};
    Dictionary settings;
    Experiment run;
};

TEST_F(TrialLoopOnRun, ASelfManagedDesignCountsItsTrialsAndSetsEachCondition)
{
    ASSERT_EQ(run.initExperiment(experimentNode(settings), false), 0);
    const Array trials{Dictionary{{"[Contrast]", "0.1"}, {"ConditionName", "Low"}},
                       Dictionary{{"[Contrast]", "0.9"}, {"ConditionName", "High"}},
                       Dictionary{{"[Contrast]", "0.5"}, {"ConditionName", "Mid"}}};
    EventList children;
    EventCreation shownMade = creation("Target");
    auto shown = std::make_unique<StandInPresenter>(EventType::Text, shownMade);
    std::vector<int> trialNumbers;
    std::vector<std::optional<Dictionary>> conditions;
    // The number and condition are noted during each presentation because they do not last: the
    // trial number is back at 0 once Run returns.
    shown->onRun = [&](StandInPresenter& self) {
        trialNumbers.push_back(run.getTrial().toInt());
        conditions.push_back(self.trials.back()->getCondition());
    };
    children.push_back(std::move(shown));
    EventCreation procedureMade = creation("Choice");
    auto owned = std::make_unique<StandInProcedure>(EventType::NAFC, procedureMade);
    // The raw pointers to the procedure and the design are taken before ownership moves. They stay
    // valid for the checks after Run because the local event list still owns both.
    StandInProcedure* procedure = owned.get();
    children.push_back(std::move(owned));
    EventCreation designMade = creation("Design");
    auto design = std::make_unique<StandInTrialDesign>(EventType::TrialDesign, designMade, trials);
    design->setSelfManaged(true);
    design->setTheChildrenList(std::move(children));
    StandInTrialDesign* kept = design.get();
    EventList events;
    events.push_back(std::move(design));

    run.Run(events);
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[1], trials.at(1).toDictionary());
    EXPECT_EQ(procedure->received[2], trials.at(2).toDictionary()) << "the children get the trial's variables";
    ASSERT_EQ(kept->scored.size(), 3u);
    EXPECT_EQ(kept->scored[0].count(), 1) << "the procedure's response goes to the design";
    EXPECT_EQ(run.getTrial(), Value(0)) << "reset once the design has finished";
    EXPECT_EQ(run.getDefaultTrial()->getCondition(), trials.at(2).toDictionary());
}

// Nobody presses a key, so three trials cost three listening periods, the one after the last trial
// included: 3 x 0.5 = 1.5 s at least.
TEST_F(TrialLoopOnRun, APauseListensHalfASecondAfterEveryTrial)
{
    settings.setValue("NextTrialTrigger", "Pause");
    settings.setValue("NextTrialDevice", "Keyboard");
    settings.setValue("NextTrialInput", "sb");
    ASSERT_EQ(run.initExperiment(experimentNode(settings), false), 0);
    ASSERT_EQ(run.getNextTrialMode(), 2);
    EventList events;
    events.push_back(staircase(3));

    LogCapture log;
    // Put in place before the start is read, so both ends of the measurement come from the stepped
    // clock.
    test::SteppedHostClock host;
    const MonotonicTime start = host.now();
    run.Run(events);
    const double took = hostSecsSince(start);
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 3.0);
    EXPECT_FALSE(log.contains("Waiting for next trial to start..."));
}

TEST_F(TrialLoopOnRun, APauseKeyPressedHoldsTheNextTrialUntilPressedAgain)
{
    settings.setValue("NextTrialTrigger", "Pause");
    settings.setValue("NextTrialDevice", "Keyboard");
    settings.setValue("NextTrialInput", "sb");
    ASSERT_EQ(run.initExperiment(experimentNode(settings), false), 0);
    EventList events;
    events.push_back(staircase(2));

    LogCapture log;
    test::SteppedHostClock host;
    // The first press falls within the first half second of listening and starts the hold. The
    // second comes at 1.2 s, when two unheld pauses (2 x 0.5 = 1.0 s) would already be over, so
    // reaching the lower bound of 1.8 s proves the hold.
    keys->presses = {{kUsageSpace, 0.1, 0.2}, {kUsageSpace, 1.2, 1.3}};
    // Press times count from this call, so it comes after the stepped clock is in place and right
    // before the run.
    keys->restart();
    const MonotonicTime start = host.now();
    run.Run(events);
    const double took = hostSecsSince(start);
    EXPECT_TRUE(log.contains("Waiting for next trial to start..."));
    // Held until the second press is let go, then the second trial's half second of listening.
    EXPECT_GE(took, 1.3 + 0.5);
    EXPECT_LT(took, 3.5);
}

}  // namespace
}  // namespace tp
