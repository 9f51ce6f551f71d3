// The trial loop on its own, with the run state, log and variables it is given and no Experiment:
// presentations on its default trial, the trials of a self-managed trial design numbered in the
// variables, and the stops on the state's abort flag and on the log's first error.

#include "model/files/Log.h"
#include "runner/events/EventTypes.h"
#include "runner/experiment/ExperimentControlSettings_p.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/ExperimentReport_p.h"
#include "runner/experiment/ExperimentTrialLoop_p.h"
#include "runner/experiment/ExperimentWaits.h"
#include "runner/experiment/LogoAnimation.h"
#include "runner/session/RunState.h"
#include "runner/session/RunVariables_p.h"
#include "runner/session/SessionJournal.h"
#include "runner/trial/stimulusTrial.h"
#include "support/TestEnvironment.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <vector>

namespace tp {
namespace {

using test::StandInPresenter;
using test::StandInTrialDesign;

class LoopAlone : public ::testing::Test {
protected:
    void SetUp() override { loop.setDefaultTrial(std::make_unique<stimulusTrial>()); }

    // Builds an event of type T, passing any extra arguments on to its constructor, and appends it
    // to the list. The list owns the event; the returned pointer is for watching it and is valid
    // as long as the event lives.
    template <typename T, typename... Extra>
    T* add(EventList& list, long type, const QString& name, std::optional<EventList> children, Extra... extra)
    {
        EventCreation creation{{}, "Test", name, std::move(children), nullptr, nullptr, std::nullopt};
        auto event = std::make_unique<T>(type, creation, extra...);
        // Taken before the move, which leaves the unique_ptr empty.
        T* kept = event.get();
        list.push_back(std::move(event));
        return kept;
    }

    LogCapture captured;
    RunState state;
    ExperimentLog log;
    RunVariables variables{log, state};
    NextTrialSettings nextTrial;
    ExperimentDisplay display{log, state};
    LogoAnimation logo{display};
    ExperimentWaits waits{log, state, display, logo};
    SessionJournal journal{log};
    ExperimentReport report{log};
    // Built from the members above, so it has to follow them; the tests steer it by changing those
    // same objects.
    ExperimentTrialLoop loop{state, log, variables, nextTrial, waits, display, journal, report};
    EventList events;
};

TEST_F(LoopAlone, TheLoopStopsOnTheAbortFlagAndOnTheFirstError)
{
    StandInPresenter* first = add<StandInPresenter>(events, EventType::Text, "First", std::nullopt);
    StandInPresenter* second = add<StandInPresenter>(events, EventType::Image, "Second", std::nullopt);
    StandInPresenter* third = add<StandInPresenter>(events, EventType::Text, "Third", std::nullopt);

    // The flag is raised while the second event runs, so that presentation is still recorded and
    // the third event does not start.
    second->onRun = [&](StandInPresenter&) { state.aborted = true; };
    loop.Run(events, std::nullopt, std::nullopt);
    EXPECT_EQ(first->trials, std::vector<stimulusTrial*>{loop.getDefaultTrial()});
    EXPECT_EQ(second->trials.size(), 1u);
    EXPECT_TRUE(third->trials.empty());

    // Cleared so that the second run can be stopped by the error alone. The recorded trials add up
    // over both runs, hence 2 for the second event.
    state.aborted = false;
    second->onRun = [&](StandInPresenter&) { log.LogError(QStringLiteral("Stimulus failed")); };
    loop.Run(events, std::nullopt, std::nullopt);
    EXPECT_EQ(second->trials.size(), 2u);
    EXPECT_TRUE(third->trials.empty());
}

TEST_F(LoopAlone, ASelfManagedTrialDesignNumbersItsTrialsInTheVariables)
{
    EventList children;
    StandInPresenter* shown = add<StandInPresenter>(children, EventType::Text, "Shown", std::nullopt);
    std::vector<int> numbers;
    shown->onRun = [&](StandInPresenter&) { numbers.push_back(variables.getTrial().toInt()); };
    // Moving the children hands over their ownership but not their address, so shown stays valid.
    // The array holds two records, one for each trial.
    StandInTrialDesign* design =
        add<StandInTrialDesign>(events, EventType::TrialDesign, "Design", std::move(children),
                                Array{Dictionary{{"[Side]", "1"}}, Dictionary{{"[Side]", "2"}}});
    design->selfManaged = true;
    // A starting value that differs from both trial numbers, so the check for 0 after the run
    // shows that it was put back.
    variables.setTrialWith(0);

    loop.Run(events, std::nullopt, std::nullopt);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(variables.getTrial(), Value(0)) << "a finished self-managed design sets [TRIAL] back";
    EXPECT_EQ(design->scored.size(), 2u);
    EXPECT_FALSE(log.IsError());
}

TEST_F(LoopAlone, EachTrialEndsWithItsEntriesAndMarkOnDiskBeforeTheNextTrialStarts)
{
    test::TemporaryHome home;
    const Dictionary session{{"Path", home.path()}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Session", 1}};
    ASSERT_TRUE(journal.open(session, Dictionary(), test::experimentNode({}), false));
    // Opens the file anew on each call, so it sees what has reached the file and not what the
    // journal still holds. A file that cannot be opened reads as empty.
    const auto onDisk = [&] {
        QFile file(QDir(home.path()).filePath("Ann_1.journal"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EventList children;
    StandInPresenter* shown = add<StandInPresenter>(children, EventType::Text, "Shown", std::nullopt);
    std::vector<QByteArray> seenAtStart;
    shown->onRun = [&](StandInPresenter&) {
        // Read before this trial's own entry is appended, so the snapshot shows what the trials
        // before it left on disk.
        seenAtStart.push_back(onDisk());
        // What an event reports during its trial waits for the trial's end.
        journal.append(Dictionary{{"Name", "Shown"}, {"Trial", variables.getTrial()}});
    };
    StandInTrialDesign* design =
        add<StandInTrialDesign>(events, EventType::TrialDesign, "Design", std::move(children),
                                Array{Dictionary{{"[Side]", "1"}}, Dictionary{{"[Side]", "2"}}});
    design->selfManaged = true;
    variables.setTrialWith(0);

    loop.Run(events, std::nullopt, std::nullopt);
    ASSERT_EQ(seenAtStart.size(), 2u);
    EXPECT_FALSE(seenAtStart[0].contains("entry "));
    EXPECT_FALSE(seenAtStart[0].contains("trial "));
    // The mark is the last thing in the file when the second trial starts, so nothing was written
    // after it in between.
    EXPECT_TRUE(seenAtStart[1].endsWith("trial 1 1\n"));
    // The last trial has no successor, so its mark is checked once the loop has returned.
    EXPECT_TRUE(onDisk().endsWith("trial 2 2\n"));
    // The journal belongs to the fixture and outlives the local home, so it is closed while home
    // still exists.
    journal.close(true);
}

}  // namespace
}  // namespace tp
