// The trial loop over stand-in events: presentations and procedure trials with their response
// records, methods numbering their trials in [TRIAL] and running their children with their data, the
// adjustment procedure, and the stops on a logged error and on an abort.

#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInMethod;
using test::StandInPresenter;
using test::StandInProcedure;

// An adjustment of one instance that finishes after its given number of trials.
class StandInAdjustment : public test::StandInBase, public AdjustmentTrials {
public:
    // The count given here is the number of Run calls until the event reports itself finished; a
    // count of 0 is finished before its first trial.
    StandInAdjustment(EventCreation& creation, int trials) : StandInBase(EventType::Adjust, creation), left(trials) {}
    using StandInBase::Run;

    // Tests for exactly zero, so the loop has to ask after each Run: one call too many would take
    // the countdown to -1, which no longer reads as finished.
    bool isEventFinished() const override { return left == 0; }
    void setEventFinished() override { left = 0; }
    // This and the next two accessors hand out the same object under its different interfaces,
    // which is how the loop can reach the finishing, trial and level operations from a plain
    // event.
    FinishableEvent* finishableEvent() override { return this; }
    AdjustmentTrials* adjustmentTrials() override { return this; }
    const LevelTrials* levelTrials() const override { return this; }
    int nbInstances() const override { return 1; }
    void Prerun(const std::optional<Dictionary>&) override
    {
        // Reads the tag back from the run rather than counting calls, so the recorded number is
        // the one the run had already set when Prerun was called.
        trialNumbers.push_back(runContext()->getTag(QStringLiteral("[TRIAL]")).toInt());
    }
    // The loop passes this dictionary on as the data of Run, which is how the test can tell that
    // it was asked for.
    std::optional<Dictionary> getVariableAtCurrentIndex() override { return Dictionary{{"[Offset]", "2"}}; }
    std::optional<Dictionary> getVariableAtIndex(int) const override { return std::nullopt; }
    long Run(const std::optional<Dictionary>& data, const std::optional<Dictionary>&) override
    {
        received.push_back(data);
        --left;
        // Becomes the "Response" of the record that the run returns for the trial.
        return 3;
    }

    int left;
    std::vector<int> trialNumbers;
    std::vector<std::optional<Dictionary>> received;
};

class TrialLoop : public ::testing::Test {
protected:
    // Each event is given the address of the fixture's run, so the run has to outlive the events
    // made here.
    EventCreation creation(const QString& name, std::optional<EventList> children = std::nullopt)
    {
        return EventCreation{{}, "Test", name, std::move(children), &run, nullptr, std::nullopt};
    }
    // Returns a plain pointer for later checks while the list owns the event. The pointer stays
    // valid when the owning unique_ptr is moved to another list, because the event itself does not
    // move.
    template <typename T, typename... Extra>
    T* add(EventList& list, long type, const QString& name, std::optional<EventList> children, Extra... extra)
    {
        // A named object is needed because the constructors take the creation by non-const
        // reference, which a temporary cannot bind to.
        EventCreation made = creation(name, std::move(children));
        auto event = std::make_unique<T>(type, made, extra...);
        T* kept = event.get();
        list.push_back(std::move(event));
        return kept;
    }
    // A staircase over one procedure presenting one stimulus.
    StandInMethod* staircase(EventList& list, int instances, int trials, StandInProcedure** procedure = nullptr,
                             StandInPresenter** stimulus = nullptr)
    {
        // Built from the innermost level outwards: a list is moved into its parent's creation, so
        // it must be complete before the parent is made.
        EventList stimuli;
        StandInPresenter* shown = add<StandInPresenter>(stimuli, EventType::Text, "Target", std::nullopt);
        EventList procedures;
        StandInProcedure* choice = add<StandInProcedure>(procedures, EventType::NAFC, "Choice", std::move(stimuli));
        if (procedure)
            *procedure = choice;
        if (stimulus)
            *stimulus = shown;
        return add<StandInMethod>(list, EventType::Staircase, "Stairs", std::move(procedures), instances, trials);
    }

    LogCapture log;
    Experiment run;
    // Declared after the run, so the events are destroyed before the run they point to.
    EventList events;
};

TEST_F(TrialLoop, ATextAndAnNAFCGiveOnePresentationAndOneResponseRecord)
{
    StandInPresenter* text = add<StandInPresenter>(events, EventType::Text, "Welcome", std::nullopt);
    StandInProcedure* choice = add<StandInProcedure>(events, EventType::NAFC, "Choice", std::nullopt);
    StandInProcedure* silent = add<StandInProcedure>(events, EventType::YesNo, "Silent", std::nullopt);
    // A code of 0 leaves no response record: the event still runs once, but only Choice appears in
    // the returned array.
    silent->codes = {0};

    const Array responses = run.Run(events);
    EXPECT_EQ(text->trials, std::vector<stimulusTrial*>{run.getDefaultTrial()});
    ASSERT_EQ(choice->received.size(), 1u);
    EXPECT_FALSE(choice->received[0].has_value()) << "no data at the top level";
    EXPECT_EQ(silent->received.size(), 1u);
    EXPECT_EQ(responses, (Array{Dictionary{{"Response", 1}, {"EventName", "Choice"}}}));
    EXPECT_TRUE(log.contains("Running Event #0: Welcome"));
    EXPECT_TRUE(log.contains("Running Event #2: Silent"));
}

// A yes/no scored against its signal gives an unsure answer a miss's code: its record says it was
// unsure, for a method that counts it apart.
TEST_F(TrialLoop, AnUnsureAnswersRecordSaysSo)
{
    StandInProcedure* choice = add<StandInProcedure>(events, EventType::YesNo, "Choice", std::nullopt);
    choice->codes = {2};
    choice->unsure = true;
    EXPECT_EQ(run.Run(events), (Array{Dictionary{{"Response", 2}, {"EventName", "Choice"}, {"Unsure", true}}}));
}

TEST_F(TrialLoop, AOneInstanceStaircaseCountsItsTrialsInTRIAL)
{
    StandInProcedure* choice = nullptr;
    StandInPresenter* target = nullptr;
    StandInMethod* stairs = staircase(events, 1, 3, &choice, &target);
    // One code for each of the three trials; the 2 in the middle identifies the second trial's
    // record in the scores below.
    choice->codes = {1, 2, 1};
    // The number shown is one more than the trials already done, so starting from 0 gives 1, 2, 3
    // and leaves the run's trial at 3.
    run.setTrialWith(Value(0));

    EXPECT_TRUE(run.Run(events).isEmpty()) << "the method's responses stay with the method";
    EXPECT_EQ(stairs->trialNumbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(run.getTrial(), Value(3));
    EXPECT_TRUE(stairs->isEventFinished());
    ASSERT_EQ(stairs->scored.size(), 3u);
    EXPECT_EQ(stairs->scored[1], (Array{Dictionary{{"Response", 2}, {"EventName", "Choice"}}}));
    // The children ran with the current instance's data.
    ASSERT_EQ(choice->received.size(), 3u);
    EXPECT_EQ(choice->received[0], (Dictionary{{"[Level]", "1"}}));
    EXPECT_EQ(target->trials.size(), 3u);
    EXPECT_TRUE(log.contains("Trial #3"));
    // Each trial's start time is handed to the method.
    EXPECT_GE(stairs->getReport().at(2).toDictionary().doubleValue("StartTime"),
              stairs->getReport().at(0).toDictionary().doubleValue("StartTime"));
}

TEST_F(TrialLoop, InterleavedInstancesShowTheCurrentInstancesTrialPlusOne)
{
    StandInMethod* stairs = staircase(events, 2, 3);
    run.setTrialWith(Value(0));
    run.Run(events);
    // Two instances of three trials make six trials. The tag follows the current instance's own
    // count plus one, so each number comes up twice; a count over the whole method would give 1 to
    // 6.
    EXPECT_EQ(stairs->trialNumbers, (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(TrialLoop, AFinishedMethodIsPassedOver)
{
    StandInMethod* stairs = staircase(events, 1, 1);
    StandInPresenter* after = add<StandInPresenter>(events, EventType::Image, "After", std::nullopt);
    run.Run(events);
    // The second pass finds the staircase finished after its single trial and goes straight to the
    // image, which is therefore presented twice.
    run.Run(events);
    EXPECT_EQ(stairs->trialNumbers.size(), 1u) << "no Prerun once finished";
    EXPECT_EQ(after->trials.size(), 2u);
}

TEST_F(TrialLoop, AnErrorInAMethodsChildrenRunsNothingMore)
{
    EventList stimuli;
    StandInPresenter* failing = add<StandInPresenter>(stimuli, EventType::Text, "Failing", std::nullopt);
    StandInPresenter* second = add<StandInPresenter>(stimuli, EventType::Text, "Second", std::nullopt);
    // The count already includes the current presentation, so the error is raised in the second
    // trial: by then Second has been shown once, in the first trial, and is not reached again.
    failing->onRun = [this](StandInPresenter& self) {
        if (self.trials.size() == 2)
            run.LogError("Error in event 'Failing': the parameter cannot be evaluated");
    };
    EventList procedures;
    add<StandInProcedure>(procedures, EventType::NAFC, "Choice", std::nullopt);
    EventList methodChildren;
    // Moves ownership only, in presentation order; the pointers failing and second still refer to
    // the same events.
    methodChildren.push_back(std::move(stimuli[0]));
    methodChildren.push_back(std::move(stimuli[1]));
    methodChildren.push_back(std::move(procedures[0]));
    // Five trials are allowed, so stopping after two can only come from the error.
    StandInMethod* stairs =
        add<StandInMethod>(events, EventType::Staircase, "Stairs", std::move(methodChildren), 1, 5);
    StandInPresenter* after = add<StandInPresenter>(events, EventType::Text, "After", std::nullopt);

    run.Run(events);
    EXPECT_EQ(failing->trials.size(), 2u);
    EXPECT_EQ(second->trials.size(), 1u) << "the rest of the failing trial's children";
    EXPECT_EQ(stairs->trialNumbers.size(), 2u) << "no further trial";
    EXPECT_EQ(stairs->scored.size(), 2u) << "the interrupted trial is still scored";
    EXPECT_TRUE(after->trials.empty());
}

TEST_F(TrialLoop, AnAbortStopsEveryLevelBeforeItsNextStep)
{
    StandInProcedure* choice = nullptr;
    StandInMethod* stairs = staircase(events, 1, 4, &choice);
    choice->onRun = [this](StandInProcedure& self) {
        // Aborts during the second of four trials. That trial is still scored, giving two scores,
        // but two trials remain and the method is not finished.
        if (self.received.size() == 2)
            run.setHasAborted(true);
    };
    const Array responses = run.Run(events);
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_EQ(stairs->scored.size(), 2u);
    EXPECT_FALSE(stairs->isEventFinished());
}

TEST_F(TrialLoop, AnAdjustmentRunsAtItsPlaceUntilFinished)
{
    EventCreation made = creation("Adjust");
    // Made directly because the constructor fixes its own event type, whereas add passes a type as
    // the first argument.
    auto owned = std::make_unique<StandInAdjustment>(made, 2);
    StandInAdjustment* adjustment = owned.get();
    events.push_back(std::move(owned));
    // Starting from 4, the two trials are numbered 5 and 6.
    run.setTrialWith(Value(4));

    const Array responses = run.Run(events);
    EXPECT_EQ(adjustment->trialNumbers, (std::vector<int>{5, 6}));
    ASSERT_EQ(adjustment->received.size(), 2u);
    EXPECT_EQ(adjustment->received[0], (Dictionary{{"[Offset]", "2"}}));
    const Dictionary record{{"Response", 3}, {"EventName", "Adjust"}};
    // Unlike a method's responses, an adjustment's go into the run's own result, one record for
    // each of its two trials.
    EXPECT_EQ(responses, (Array{record, record}));
}

TEST_F(TrialLoop, AnEventOfUnknownTypeIsLoggedAndSkipped)
{
    // The message gives the type in decimal: 0x777 is 7*256 + 7*16 + 7 = 1911.
    add<StandInPresenter>(events, 0x777, "Stray", std::nullopt);
    // A stand-in that claims a method's type without answering the method's operations.
    add<StandInPresenter>(events, EventType::Bayesian, "Pretender", std::nullopt);
    StandInPresenter* after = add<StandInPresenter>(events, EventType::Sound, "After", std::nullopt);
    run.Run(events);
    EXPECT_TRUE(log.contains("Unknown Event 1911"));
    EXPECT_TRUE(log.contains("Unknown Event 771"));
    EXPECT_EQ(after->trials.size(), 1u);
}

}  // namespace
}  // namespace tp
