// The conditional composition without a window: the child mapped to the trial's condition is the one
// counted, computed and started; an unmapped condition shows nothing, with the error naming it.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/ConditionalInterval_p.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/TimedStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace tp {
namespace {

using test::TimedStandIn;

// The interval under test is a local of each test body, so it is destroyed before these members.
// That order matters because its creation record holds a pointer to run.
class ConditionalIntervalTest : public ::testing::Test {
protected:
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }

    // Children "First" (0.5 s, one record) and "Second" (0.8 s, two records).
    std::unique_ptr<RunEvent> make(const Dictionary& properties)
    {
        EventList children;
        auto a = std::make_unique<TimedStandIn>("First", 0.5f);
        auto b = std::make_unique<TimedStandIn>("Second", 0.8f);
        b->records = 2;
        // The raw pointers are taken before the moves below, which leave a and b empty. The tests
        // read the start counts through them.
        first = a.get();
        second = b.get();
        children.push_back(std::move(a));
        children.push_back(std::move(b));
        auto creation = test::groupRecord(properties, "Composed Stimuli", "Choice", std::move(children), &run);
        return ConditionalInterval::createEvent(creation);
    }
    void condition(const char* name) { trial.setCondition(Dictionary{{"ConditionName", name}}); }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
    // Borrowed, null until make has run, and to be used only while the interval made from the
    // children is alive.
    TimedStandIn* first = nullptr;
    TimedStandIn* second = nullptr;
};

TEST_F(ConditionalIntervalTest, EachConditionShowsItsMappedChild)
{
    // The values are zero-based positions in the list of children, so A and C share "First" and B
    // has "Second".
    auto made = make(Dictionary{{"Conditions", Dictionary{{"A", 0}, {"B", 1}, {"C", 0}}}});
    ASSERT_TRUE(made);
    auto& choice = static_cast<ConditionalInterval&>(*made);
    // No trial has been computed yet, so the duration is the larger of 0.5 and 0.8.
    EXPECT_FLOAT_EQ(choice.getStimDuration(), 0.8f) << "the longest mapped child's";
    for (const auto& [name, shown, records] :
         {std::tuple{"A", "First", 1}, std::tuple{"B", "Second", 2}, std::tuple{"C", "First", 1}}) {
        condition(name);
        EXPECT_EQ(choice.chosenEvent(&trial)->getEventName(), shown) << name;
        EXPECT_EQ(choice.getNbEvents(&trial), records) << name;
        // Room for the larger count, the two records of "Second". Resetting in each pass also
        // keeps B's two records from being counted again for C, which expects one.
        trial.ResetGenEventsList(2);
        trial.setOnset(0.0f);
        const std::optional<Dictionary> entry = choice.Start(&trial);
        ASSERT_TRUE(entry) << name;
        EXPECT_EQ(entry->dictionaryValue("ChildReport").value("Selection"), Value(shown)) << name;
        EXPECT_EQ(trial.getGenEventsListNumber(), unsigned(records)) << name;
        GenericEvent record = choice.ComputeStimulus(&trial);
        EXPECT_FLOAT_EQ(record.duration, choice.getStimDuration()) << name;
        // Computing the stimulus has narrowed the duration from the longest child's to the chosen
        // child's: 0.8 for B, 0.5 for A and C. The std::string makes this a comparison of text,
        // not of pointers.
        EXPECT_FLOAT_EQ(choice.getStimDuration(), name == std::string("B") ? 0.8f : 0.5f) << name;
    }
    // "First" was started for A and for C, "Second" for B alone.
    EXPECT_EQ(first->starts, 2);
    EXPECT_EQ(second->starts, 1);

    // The dump counts conditions, not children: two children under three conditions give "3
    // stimuli", and "First" is listed twice.
    choice.NSLog();
    for (const char* line : {"\tConditional Interval Event: 3 stimuli", "\t\tCondition 'A': stimulus 'First'",
                             "\t\tCondition 'B': stimulus 'Second'", "\t\tCondition 'C': stimulus 'First'"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(ConditionalIntervalTest, AnUnmappedConditionShowsNothingAndNamesTheCondition)
{
    // -1 and 2 point at no child: unmapped, silently.
    auto choice = make(Dictionary{{"Conditions", Dictionary{{"A", 0}, {"B", -1}, {"D", 2}}}, {"Duration", "1"}});
    ASSERT_TRUE(choice);
    EXPECT_FALSE(log.contains("Warning"));
    // B and D are in the mapping but point outside the two children, while E has no entry in it.
    // All three must behave alike.
    for (const char* name : {"B", "D", "E"}) {
        // Emptied in each pass, so the error found below was written for this condition.
        log.clear();
        condition(name);
        EXPECT_EQ(choice->getNbEvents(&trial), 0) << name;
        choice->Run(&trial);
        EXPECT_TRUE(log.contains(QStringLiteral("Cannot find an event for the condition '%1' while running event "
                                                "'Choice'")
                                     .arg(name)))
            << name;
        trial.ResetGenEventsList(1);
        choice->Start(&trial);
        EXPECT_EQ(trial.getGenEventsListNumber(), 0u) << name;
        const GenericEvent record = choice->ComputeStimulus(&trial);
        EXPECT_EQ(record.eventype, EventType::None) << "draws nothing; a timeline leaves it out";
    }
    EXPECT_TRUE(choice->getReport().isEmpty()) << "nothing presented, no entry closed";
    // Without a condition at all there is no child either.
    trial.setCondition(std::nullopt);
    EXPECT_EQ(choice->getNbEvents(&trial), 0);
}

TEST_F(ConditionalIntervalTest, WithoutConditionsTheIntervalIsStillMade)
{
    // With no mapping given, every condition counts as unmapped: creation succeeds and the error
    // comes only when a trial is run.
    auto choice = make(Dictionary{{"Duration", "1"}});
    ASSERT_TRUE(choice);
    condition("A");
    EXPECT_EQ(choice->getNbEvents(&trial), 0);
    choice->Run(&trial);
    EXPECT_TRUE(log.contains("Cannot find an event for the condition 'A' while running event 'Choice'"));
}

TEST_F(ConditionalIntervalTest, AnotherConditionalChildIsSkipped)
{
    // The only child has the type of a conditional composition itself, which is what gets it
    // refused.
    EventList children;
    children.push_back(std::make_unique<TimedStandIn>("Nested", 0.5f, 0.0f, 0, QString(),
                                                      EventType::ConditionalComposition));
    auto creation = test::groupRecord(Dictionary{{"Conditions", Dictionary{{"A", 0}}}, {"Duration", "1"}},
                                      "Composed Stimuli", "Choice", std::move(children), &run);
    auto choice = ConditionalInterval::createEvent(creation);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(log.contains("Warning in Conditional Composing 'Choice': Type of event 'Nested' not supported in "
                             "conditional composing, event will be skipped!"));
    condition("A");
    // A points at position 0, where the refused child stood. The count of 0 shows that it cannot
    // be reached through the mapping.
    EXPECT_EQ(choice->getNbEvents(&trial), 0);
}

}  // namespace
}  // namespace tp
