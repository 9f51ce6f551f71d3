// The method base: which children answer a response code, the trial-list entries set as run
// variables, the report entry's frame, the refused empty trial list, and the choice of the instance
// of the next trial that every method of several instances shares.

#include "methods/procedures/InstanceChoice_p.h"
#include "methods/trialmethods/MethodEvent_p.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace tp {
namespace {

// The base on its own: a method that runs no trial.
class ProbeMethod final : public MethodEvent {
public:
    // Delegates to the private constructor so that the EventCreation can be built in one
    // expression. Leaving out the children passes nullopt, which means no child list at all and
    // differs from an empty list.
    ProbeMethod(RunContext* run, std::optional<EventList> children = std::nullopt)
        : ProbeMethod(EventCreation{{}, "Method", "Probe", std::move(children), run, nullptr, std::nullopt})
    {
    }
    void NSLog() const override {}
    using MethodEvent::reportEntry;
    using MethodEvent::setTrialsList;

private:
    // Inside the initializer the named rvalue is an lvalue, so the base reads the caller's
    // temporary, which lives until the delegating call is complete. The Staircase type only gives
    // the base a type code; no staircase code runs.
    explicit ProbeMethod(EventCreation&& creation) : MethodEvent(EventType::Staircase, creation) {}
};

EventList childrenOfTypes(std::initializer_list<long> types)
{
    EventList children;
    for (long type : types)
        children.push_back(std::make_unique<test::StandInEvent>(type, QStringLiteral("Child %1").arg(type, 0, 16)));
    return children;
}

// The log capture is declared before the run, so it exists first and is destroyed last, and also
// catches what the run logs while it is built and torn down.
class MethodBase : public ::testing::Test {
protected:
    LogCapture log;
    Experiment run;
};

TEST_F(MethodBase, CountsTheChildrenThatAnswerAResponseCode)
{
    struct Case {
        std::initializer_list<long> children;
        unsigned expected;
    };
    // The first two rows together pin down NAFC: Text and Adjust give 0, so the 1 in the first row
    // can only come from NAFC. In the third row exactly one of the four types is not counted.
    const Case cases[] = {
        {{EventType::Text, EventType::NAFC}, 1},
        {{EventType::Text, EventType::Adjust}, 0},
        {{EventType::YesNo, EventType::Disc, EventType::ContrastStimulus, EventType::NAFC}, 3},
        {{}, 0},
    };
    for (const Case& c : cases) {
        ProbeMethod method(&run, childrenOfTypes(c.children));
        EXPECT_EQ(method.getNbProcedureResponses(), c.expected) << c.children.size() << " children";
    }
    // Here the child list is absent, not empty as in the last row of the table; both must count 0.
    EXPECT_EQ(ProbeMethod(&run).getNbProcedureResponses(), 0u) << "no children at all";
    // The log is not cleared between the cases, so this finds the line left by the third one.
    EXPECT_TRUE(log.contains("Number of expected responses: 3"));
    // The base has no instances of its own and answers -1, which cannot be mistaken for a count of
    // 0.
    EXPECT_EQ(ProbeMethod(&run).nbInstances(), -1);
}

TEST_F(MethodBase, SetsTheVariablesOfATrialListEntryButItsConditionName)
{
    ProbeMethod method(&run);
    // The values are text, as in a trial list, and come back as numbers: "-45" is read as -45.0f.
    const Dictionary small{{"[Size]", "2.5"}, {"[Tilt]", "-45"}, {"ConditionName", "Small"}};
    ASSERT_TRUE(method.setTrialsList(Array{small, Dictionary{{"[Size]", "8"}, {"ConditionName", "Large"}}}));

    method.setVariableWithTrialAtIndex(0);
    EXPECT_EQ(run.getFloatVariable("[Size]"), 2.5f);
    EXPECT_EQ(run.getFloatVariable("[Tilt]"), -45.0f);
    // ConditionName labels the condition and is not a variable, so it must not end up among the
    // run's tags.
    EXPECT_TRUE(run.getTag("ConditionName").isNull());

    // Valid indexes are 0 and 1. Index 2 must change nothing, so [Size] keeps the 2.5 of entry 0
    // and does not become the 8 of entry 1.
    method.setVariableWithTrialAtIndex(2);  // the list's length
    EXPECT_EQ(run.getFloatVariable("[Size]"), 2.5f);
    EXPECT_EQ(method.getVariableAtIndex(1), (Dictionary{{"[Size]", "8"}, {"ConditionName", "Large"}}));
    EXPECT_FALSE(method.getVariableAtIndex(2));
    EXPECT_FALSE(method.getVariableAtIndex(-1));

    // A method that was never given a list treats the call as a no-op: the variable keeps its
    // value and the run gets no error.
    ProbeMethod without(&run);
    without.setVariableWithTrialAtIndex(0);
    EXPECT_FALSE(without.getVariableAtIndex(0));
    EXPECT_EQ(run.getFloatVariable("[Size]"), 2.5f);
    EXPECT_FALSE(run.IsError());
}

TEST_F(MethodBase, RefusesAnEmptyTrialListWithARunErrorNamingIt)
{
    ProbeMethod method(&run);
    // An empty array is a list without trials and is refused, while nullopt further down means
    // that there is no list and is accepted, even though the run is already in error by then.
    EXPECT_FALSE(method.setTrialsList(Array()));
    EXPECT_TRUE(run.IsError());
    EXPECT_TRUE(log.contains("Error in Method event 'Probe': the trial list of its Trial Design holds no trial"));
    EXPECT_TRUE(method.setTrialsList(std::nullopt)) << "outside a trial design there is no list";
}

TEST_F(MethodBase, KeepsItsOwnArrayOfTheTrialDesignsEntries)
{
    ProbeMethod method(&run);
    Array designs{Dictionary{{"[Size]", "1"}}};
    ASSERT_TRUE(method.setTrialsList(designs));
    // Growing the caller's array after handing it over must not reach the method: it still counts
    // 1 entry, not 2.
    designs.append(Dictionary{{"[Size]", "2"}});
    EXPECT_EQ(method.getTrialsList()->count(), 1);
}

TEST_F(MethodBase, AReportEntryFramesTheTrial)
{
    ProbeMethod method(&run);
    // Taken before the call as a lower bound, since the end time is stamped by reportEntry itself
    // and cannot be known exactly. The start time, by contrast, is passed in and compared exactly.
    const double before = GetSecsSinceStartTime();
    const Dictionary entry = method.reportEntry(1.5, 2u, Dictionary{{"Index Trial", 4}});
    EXPECT_EQ(entry.value("Kind"), Value("Method"));
    EXPECT_EQ(entry.value("Name"), Value("Probe"));
    EXPECT_EQ(entry.value("StartTime"), Value(1.5));
    EXPECT_GE(entry.doubleValue("EndTime"), before);
    EXPECT_EQ(entry.value("Instance Index"), Value(2));
    EXPECT_EQ(entry.value("Trial Info"), Value(Dictionary{{"Index Trial", 4}}));
}

TEST(ConditionOrder, TextsAndCodes)
{
    EXPECT_EQ(conditionOrderCode("Preorder"), 1);
    EXPECT_EQ(conditionOrderCode("RandomOnce"), 2);
    EXPECT_EQ(conditionOrderCode("RandomEach"), 3);
    EXPECT_EQ(conditionOrderCode("Interleaved"), 4);
    EXPECT_EQ(conditionOrderCode("Random"), 5);
    // The match is case-sensitive, and a text that is not recognised gives 0, the same code as
    // having no trial information.
    EXPECT_EQ(conditionOrderCode("random"), 0);
    EXPECT_EQ(conditionOrderOf(std::nullopt), 0);
    // The two keys hold different codes here, so reading TrialOrder by mistake would give 1.
    EXPECT_EQ(conditionOrderOf(Dictionary{{"ConditionOrder", 4}, {"TrialOrder", 1}}), 4);
}

// No information is written as order -1.
std::optional<Dictionary> infoWithOrder(long order)
{
    if (order < 0)
        return std::nullopt;
    return Dictionary{{"ConditionOrder", order}, {"TrialOrder", 0}};
}

TEST(InstanceChoice, TheNextInstanceByConditionOrderSkipsFinishedOnes)
{
    struct Case {
        long order;  // -1: no information
        int current;
        std::set<int> finished;
        int expected;
        bool allFinished;
    };
    // With three instances, order 4 and missing information step on from the current one, while
    // orders 0, 1, 2, 3 and 7 stay on it unless it is finished. Finished ones are then passed over
    // with wrap-around: order 4 from 1 with 2 and 0 finished comes back to 1. When all are
    // finished the result is the one after the current, even for order 1, which gives 1 from 0.
    const Case cases[] = {
        {-1, 0, {}, 1, false},      {-1, 2, {}, 0, false},     {-1, 0, {1}, 2, false},
        {1, 0, {}, 0, false},       {1, 0, {0}, 1, false},     {1, 2, {2, 0}, 1, false},
        {2, 1, {}, 1, false},       {3, 1, {1}, 2, false},     {4, 0, {}, 1, false},
        {4, 2, {}, 0, false},       {4, 0, {1}, 2, false},     {4, 1, {2, 0}, 1, false},
        {0, 1, {}, 1, false},       {7, 1, {}, 1, false},      {0, 1, {1}, 2, false},
        {4, 1, {0, 1, 2}, 2, true}, {1, 0, {0, 1, 2}, 1, true}, {-1, 2, {0, 1, 2}, 0, true},
    };
    for (const Case& c : cases) {
        const InstanceChoice choice = nextInstance(c.current, 3, infoWithOrder(c.order),
                                                   [&](int i) { return c.finished.count(i) > 0; });
        EXPECT_EQ(choice.instance, c.expected) << "order " << c.order << " from " << c.current;
        EXPECT_EQ(choice.allFinished, c.allFinished) << "order " << c.order << " from " << c.current;
    }
}

TEST(InstanceChoice, RandomOrderDrawsTheNextInstanceThenSkipsFinishedOnes)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        // The test makes the same draw as the code under test, so the generator must be seeded
        // again before each call; otherwise the call would use the second number of the sequence.
        srandom(seed);
        const int drawn = int(random() % 3);
        srandom(seed);
        EXPECT_EQ(nextInstance(0, 3, infoWithOrder(5), [](int) { return false; }).instance, drawn);
        srandom(seed);
        // Only the drawn instance counts as finished, so the choice moves exactly one step on,
        // from 2 round to 0.
        const InstanceChoice skipping = nextInstance(0, 3, infoWithOrder(5), [&](int i) { return i == drawn; });
        EXPECT_EQ(skipping.instance, (drawn + 1) % 3);
    }
}

TEST(InstanceChoice, TheFirstInstanceIsDrawnOnlyForRandomOrders)
{
    // Covers missing information (-1) and code 6, which none of the known order texts gives,
    // beside the orders that start at the first instance.
    for (long order : {-1L, 0L, 1L, 4L, 6L}) {
        srandom(7);
        EXPECT_EQ(firstInstance(infoWithOrder(order), 3), 0) << "order " << order;
    }
    // These orders start at a drawn instance, although in the choice of the next one orders 2 and
    // 3 stay on the current instance and only 5 draws again.
    for (long order : {2L, 3L, 5L}) {
        srandom(7);
        const int drawn = int(random() % 3);
        srandom(7);
        EXPECT_EQ(firstInstance(infoWithOrder(order), 3), drawn) << "order " << order;
    }
}

}  // namespace
}  // namespace tp
