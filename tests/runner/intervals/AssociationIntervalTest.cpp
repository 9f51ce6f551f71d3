// The association composition without a window: the child chosen by the parameter's value (an
// equal numeric value, else the "min" and "max" catch-alls), or by the trial condition's exact
// text; the run variable it declares; the level's pedestal; and what it does without a child.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/AssociationInterval.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/TimedStandIn.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

using test::TimedStandIn;

// Intervals are built through createEvent, as in a run, then asked for their child directly. The
// choice depends on state shared through the fixture: the variables of the run and the condition,
// pedestal and target flag of the trial.
class AssociationIntervalTest : public ::testing::Test {
protected:
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }

    // One child per value text, named "C0", "C1", ..., lasting 0.1 s more than the one before.
    std::unique_ptr<RunEvent> make(const QString& level, const std::vector<const char*>& values,
                                   Dictionary properties = {}, Experiment* in = nullptr)
    {
        EventList children;
        Array texts;
        for (std::size_t i = 0; i < values.size(); ++i) {
            children.push_back(std::make_unique<TimedStandIn>(QStringLiteral("C%1").arg(i), 0.1f * float(i + 1)));
            // Texts and children pair up by position, and one text may list several values: "0.1,
            // 0.2" gives C0 both.
            texts.append(values[i]);
        }
        properties.setValue("NameLevel", level);
        properties.setValue("Associations", texts);
        // Without another experiment the interval belongs to the fixture's run. Warnings are
        // counted per experiment, so a test of a following run passes its own.
        auto creation = test::groupRecord(properties, "Composed Stimuli", "Pairs", std::move(children), in ? in : &run);
        return AssociationInterval::createEvent(creation);
    }

    // The name of the child chosen with the level at x, "-" for none.
    QString chosenAt(RunEvent& pairs, float x)
    {
        // The variable goes by its bracketed name although the property says "level". The child is
        // looked up anew at each call, so one interval can be asked at many levels.
        run.setVariableWithFloatValue("[level]", x);
        RunEvent* child = pairs.getCurrentEvent(&trial);
        return child ? child->getEventName() : QStringLiteral("-");
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
};

TEST_F(AssociationIntervalTest, TheLevelChoosesTheChildOfItsValue)
{
    auto pairs = make("level", {"0.1, 0.2", "0.4", "max"});
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->getParamName(), "[level]");
    EXPECT_FLOAT_EQ(pairs->getStimDuration(), 0.3f) << "the longest child's";
    EXPECT_FALSE(log.contains("No duration defined"));
    // 0.3 lies between listed values and 0.05 below them all with no "min" to take it, so neither
    // gets a child; 0.5 is above 0.4 and falls to "max".
    for (const auto& [x, shown] : {std::pair{0.2f, "C0"}, std::pair{0.1f, "C0"}, std::pair{0.4f, "C1"},
                                   std::pair{0.5f, "C2"}, std::pair{0.3f, "-"}, std::pair{0.05f, "-"}})
        EXPECT_EQ(chosenAt(*pairs, x), shown) << x;

    // The run variable lists the values it can take.
    const Dictionary declared = run.getTag("[level]").toDictionary();
    EXPECT_EQ(declared.stringValue("FormatType"), "Association");
}

// A condition entry for the parameter takes precedence over the run variable: the variable stays
// at 0.4, which alone would choose C1, yet "max" gives C2 and "0.2" gives nothing.
TEST_F(AssociationIntervalTest, AConditionEntryMatchesAValueByItsExactText)
{
    auto pairs = make("level", {"0.1, 0.2", "0.4", "max"});
    ASSERT_TRUE(pairs);
    run.setVariableWithFloatValue("[level]", 0.4f);
    // The list is split at the comma alone, so the second value of "0.1, 0.2" keeps its leading
    // space and only " 0.2" matches it. "0.40" equals 0.4 as a number but not as text.
    for (const auto& [entry, shown] : {std::pair{" 0.2", "C0"}, std::pair{"0.2", "-"}, std::pair{"max", "C2"},
                                       std::pair{"0.40", "-"}}) {
        trial.setCondition(Dictionary{{"ConditionName", "A"}, {"[level]", entry}});
        RunEvent* child = pairs->getCurrentEvent(&trial);
        EXPECT_EQ(child ? child->getEventName() : QStringLiteral("-"), shown) << entry;
    }
    EXPECT_TRUE(log.contains("paramName [level] = 0.40"));
}

TEST_F(AssociationIntervalTest, CatchAllsTakeTheValuesBeyondTheNumericOnes)
{
    struct Case {
        std::vector<const char*> values;
        float x;
        const char* shown;
    };
    // "min" is accepted in capitals too. The catch-alls reach only outside the numeric range: 1.5
    // lies between 1 and 2, and -2.5 between -3 and -2, so both stay without a child.
    const std::vector<Case> cases = {
        {{"MIN", "1", "2"}, 0.5f, "C0"},
        {{"MIN", "1", "2"}, 1.5f, "-"},
        {{"-3", "-2", "max"}, -1.0f, "C2"},
        {{"-3", "-2", "max"}, -2.5f, "-"},
        // With no numeric value, "min" takes everything, and without it "max" does.
        {{"max", "min"}, 7.0f, "C1"},
        {{"max"}, -7.0f, "C0"},
    };
    for (const Case& c : cases) {
        auto pairs = make("level", c.values);
        ASSERT_TRUE(pairs);
        EXPECT_EQ(chosenAt(*pairs, c.x), c.shown) << c.values.front() << " at " << c.x;
    }
}

TEST_F(AssociationIntervalTest, TheTrialsPedestalCountsOnItsLevel)
{
    auto pairs = make("level", {"0.2", "0.3", "0.5"});
    ASSERT_TRUE(pairs);
    // The pedestal counts only for the parameter it names, so this is the bracketed name that
    // getParamName gives.
    trial.setPedestalName("[level]");
    trial.setPedestal(0.3f);
    // With the level at 0.2 and the pedestal at 0.3, flag 0 looks up the level alone (0.2, C0),
    // flag 1 the pedestal alone (0.3, C1) and flag 2 their sum (0.5, C2).
    for (const auto& [isTarget, shown] : {std::pair{0L, "C0"}, std::pair{1L, "C1"}, std::pair{2L, "C2"}}) {
        trial.setIsTarget(isTarget);
        EXPECT_EQ(chosenAt(*pairs, 0.2f), shown) << isTarget;
    }
}

TEST_F(AssociationIntervalTest, AnExpressionIsEvaluatedForEachChoice)
{
    run.setVariableWithFloatValue("[a]", 0.1f);
    auto pairs = make("2*[a]", {"0.2", "0.4"});
    ASSERT_TRUE(pairs);
    // An expression keeps its text as the parameter name, whereas a plain name is put in brackets.
    // Its value follows [a]: 2 x 0.1 = 0.2 gives C0, then 2 x 0.2 = 0.4 gives C1.
    EXPECT_EQ(pairs->getParamName(), "2*[a]");
    EXPECT_EQ(pairs->getCurrentEvent(&trial)->getEventName(), "C0");
    run.setVariableWithFloatValue("[a]", 0.2f);
    EXPECT_EQ(pairs->getCurrentEvent(&trial)->getEventName(), "C1");
}

TEST_F(AssociationIntervalTest, ItsTrialFitsTheLargestChild)
{
    EventList children;
    // The count is the maximum over the children, not that of the chosen one: it stays 2 when the
    // level picks a child with one record, and at 9, which picks none. A trial's list sized from
    // it therefore fits whichever child is shown.
    for (int records : {1, 2, 1}) {
        auto child = std::make_unique<TimedStandIn>("C", 0.1f);
        child->records = records;
        children.push_back(std::move(child));
    }
    auto creation = test::groupRecord(Dictionary{{"NameLevel", "level"}, {"Associations", Array{"1", "2", "3"}}},
                                      "Composed Stimuli", "Pairs", std::move(children), &run);
    auto pairs = AssociationInterval::createEvent(creation);
    ASSERT_TRUE(pairs);
    for (float x : {1.0f, 2.0f, 9.0f}) {
        run.setVariableWithFloatValue("[level]", x);
        EXPECT_EQ(pairs->getNbEvents(&trial), 2) << x;
    }
}

TEST_F(AssociationIntervalTest, ValuesTakenTwiceAndChildrenItCannotShowAreWarnedOf)
{
    EventList children;
    children.push_back(std::make_unique<TimedStandIn>("A", 0.1f));
    children.push_back(std::make_unique<TimedStandIn>("B", 0.1f));
    // This type cannot be shown in an association, so its value "4" is dropped with it and level 4
    // finds no child.
    children.push_back(std::make_unique<test::StandInEvent>(EventType::NAFC, "Choice"));
    children.push_back(std::make_unique<TimedStandIn>("Unlisted", 0.1f));
    auto creation = test::groupRecord(
        Dictionary{{"NameLevel", "level"}, {"Associations", Array{"1,2", "2,3", "4"}}, {"Duration", "1"}},
        "Composed Stimuli", "Pairs", std::move(children), &run);
    auto pairs = AssociationInterval::createEvent(creation);
    ASSERT_TRUE(pairs);
    EXPECT_TRUE(log.contains("Warning in Association Event: Value '2' for variable 'level' cannot be associated with "
                             "event 'B'!"));
    EXPECT_TRUE(
        log.contains("Warning in Association Event: Type of event 'Choice' not supported, event will be skipped!"));
    EXPECT_EQ(static_cast<AssociationInterval&>(*pairs).getNbValues(), 3)
        << "1, 2 and 3; the child beyond the values has none";
    // The first child to claim a value keeps it: B loses 2 to A but still holds 3.
    EXPECT_EQ(chosenAt(*pairs, 2.0f), "A");
    EXPECT_EQ(chosenAt(*pairs, 4.0f), "-");

    // A value beyond the children is ignored.
    EventList one;
    one.push_back(std::make_unique<TimedStandIn>("Only", 0.1f));
    auto oneRecord = test::groupRecord(Dictionary{{"NameLevel", "level"}, {"Associations", Array{"1", "2"}}},
                                       "Composed Stimuli", "Pairs", std::move(one), &run);
    auto single = AssociationInterval::createEvent(oneRecord);
    ASSERT_TRUE(single);
    EXPECT_EQ(static_cast<AssociationInterval&>(*single).getNbValues(), 1);
}

// A plain name has to be declared as a run variable with its possible values. With none to list,
// createEvent returns null; an expression without values is still accepted, as the last part of
// the next test shows.
TEST_F(AssociationIntervalTest, AVariableThatCannotTakeTheValuesRefusesTheInterval)
{
    EXPECT_FALSE(make("level", {}));
    EXPECT_TRUE(log.contains("Error in Association Event 'Pairs': value format is uncorrect!"));
}

TEST_F(AssociationIntervalTest, WithoutAChildNothingIsShownAndTheRunIsWarnedOnce)
{
    auto pairs = make("level", {"0.1", "0.2"});
    ASSERT_TRUE(pairs);
    run.setVariableWithFloatValue("[level]", 0.3f);
    // There is room for two records, so the zero count checked below means that nothing was added,
    // not that nothing would fit.
    trial.ResetGenEventsList(2);
    for (int i = 0; i < 2; ++i) {
        // Start still returns an entry when no child matches; it merely lacks the child's report.
        const std::optional<Dictionary> entry = pairs->Start(&trial);
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->contains("ChildReport"));
    }
    EXPECT_EQ(trial.getGenEventsListNumber(), 0u);
    // Two starts leave one line, so a level missing on many trials does not flood the log.
    EXPECT_EQ(log.lines().filter("Warning: Missing association while running event 'Pairs'").size(), 1);
    EXPECT_EQ(run.warningCount(), 1);
    // The next run of the same tree is warned again.
    Experiment nextRun;
    auto again = make("level", {"0.1", "0.2"}, {}, &nextRun);
    ASSERT_TRUE(again);
    nextRun.setVariableWithFloatValue("[level]", 0.3f);
    again->Start(&trial);
    EXPECT_EQ(nextRun.warningCount(), 1);

    const GenericEvent record = pairs->ComputeStimulus(&trial);
    EXPECT_EQ(record.eventype, EventType::None) << "draws nothing; a timeline leaves it out";
    EXPECT_TRUE(log.contains("Cannot find an associated event for '[level] = 0.300000' while running event 'Pairs'"));

    // On its own, nothing to present without associated children at all.
    auto empty = make("2*[a]", {});
    ASSERT_TRUE(empty);
    // The first interval has the same event name and has already logged the same warning, so
    // without clearing, the last check on the log would pass on that old line.
    log.clear();
    empty->Run(&trial);
    EXPECT_TRUE(log.contains("Warning in AssociationInterval Run: missing event!"));
    // This interval warns although the same run was already warned about the first one: the
    // warning is held back per interval, not per run.
    EXPECT_TRUE(log.contains("Warning: Missing association while running event 'Pairs'"));
    EXPECT_TRUE(empty->getReport().isEmpty());
}

}  // namespace
}  // namespace tp
