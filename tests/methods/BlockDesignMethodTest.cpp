// The trial design's list: combinations of a condition's values, trial orders within a condition,
// condition orders and mixing across repeats, the faults of a design, and the design stepping
// through its own list.

#include "methods/trialmethods/BlockDesignMethod.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tp {
namespace {

// The trial count is text, as the design stores it, so the method has to turn it into a number
// before it can multiply.
Dictionary blockValue(const QString& text, const QString& trials)
{
    return Dictionary{{"ValuesName", text}, {"TrialsName", trials}};
}

Dictionary blockVariable(const QString& name, std::initializer_list<Dictionary> values)
{
    Array list;
    for (const Dictionary& v : values)
        list.append(v);
    return Dictionary{{"VarName", name}, {"ValuesName", list}};
}

Dictionary blockCondition(const QString& name, std::initializer_list<Dictionary> variables)
{
    Array list;
    for (const Dictionary& v : variables)
        list.append(v);
    return Dictionary{{"ConditionName", name}, {"VarName", list}};
}

// A (a1 with 1 trial, a2 with 2) crossed with B (b1, b2 with 1 each): six trials.
Dictionary odometerCondition()
{
    return blockCondition("AB", {blockVariable("A", {blockValue("a1", "1"), blockValue("a2", "2")}),
                            blockVariable("B", {blockValue("b1", "1"), blockValue("b2", "1")})});
}

// A condition of one variable "Size" whose values name their condition: n trials of "<name>1",
// "<name>2", ...
Dictionary blockSizes(const QString& name, int n)
{
    // The variable starts without values and is filled through the handle taken on the next line.
    // Arrays and dictionaries are shared, so the appended values appear inside the condition
    // returned. With n = 0 the variable stays empty, which one of the error cases uses.
    Dictionary c = blockCondition(name, {blockVariable("Size", {})});
    Array values = c.arrayValue("VarName").at(0).toDictionary().arrayValue("ValuesName");
    for (int i = 1; i <= n; ++i)
        values.append(blockValue(name + QString::number(i), "1"));
    return c;
}

// Repeat count and keep-together flag are passed as text, "YES" or "NO" for the flag. By default
// there is one repeat and repetitions of a combination aren't kept together.
Dictionary design(std::initializer_list<Dictionary> conditions, const QString& conditionOrder,
                  const QString& trialOrder, int repeats = 1, bool keepTogether = false)
{
    Array list;
    for (const Dictionary& c : conditions)
        list.append(c);
    return Dictionary{{"MethodName", "Trial Design"},
                      {"BlockDesign", list},
                      {"BlockRepeat", QString::number(repeats)},
                      {"ConditionOrder", conditionOrder},
                      {"TrialOrder", trialOrder},
                      {"KeepTrialSequence", keepTogether ? "YES" : "NO"}};
}

// The list as "a1b1"-like texts: the values of the entry's variables in key order.
QStringList trialsOf(const BlockDesignMethod& method)
{
    QStringList texts;
    for (const Value& entry : method.getTrialsList()) {
        QString text;
        // Everything but the condition's name goes into the text. An "Instances" count left in an
        // entry would therefore show up and break the comparisons.
        entry.toDictionary().forEach([&](const QString& key, const Value& v) {
            if (key != QLatin1String("ConditionName"))
                text += v.toString();
        });
        texts << text;
    }
    return texts;
}

class TrialDesignList : public ::testing::Test {
protected:
    // The trial list is built while the event is created, so tests that depend on the random
    // generator must seed it before this call. The method works on the fixture's run, where it
    // sets variables and raises errors; as a local of the test it goes away before the run does.
    std::unique_ptr<BlockDesignMethod> make(const Dictionary& properties)
    {
        EventCreation creation{properties, "Method", "Design", std::nullopt, &run, nullptr, std::nullopt};
        return BlockDesignMethod::createEvent(creation);
    }

    LogCapture log;
    Experiment run;
};

TEST_F(TrialDesignList, CombinationsTurnLikeAnOdometerWithTheProductOfTheirTrials)
{
    // An empty design is enough here, because the condition is handed directly to
    // makeConditionTrialList. Creation gives an object even for such a design.
    auto method = make(design({}, "Preorder", "Preorder"));
    const std::optional<Array> combinations = method->makeConditionTrialList(odometerCondition());
    ASSERT_TRUE(combinations);
    // The last variable turns fastest: b1, b2 under a1, then both again under a2. The instances
    // are the product of the values' trials, so a2 with 2 and b1 with 1 give 2.
    EXPECT_EQ(*combinations,
              (Array{Dictionary{{"ConditionName", "AB"}, {"[A]", "a1"}, {"[B]", "b1"}, {"Instances", 1}},
                     Dictionary{{"ConditionName", "AB"}, {"[A]", "a1"}, {"[B]", "b2"}, {"Instances", 1}},
                     Dictionary{{"ConditionName", "AB"}, {"[A]", "a2"}, {"[B]", "b1"}, {"Instances", 2}},
                     Dictionary{{"ConditionName", "AB"}, {"[A]", "a2"}, {"[B]", "b2"}, {"Instances", 2}}}));
}

TEST_F(TrialDesignList, DesignedTrialOrdersTakeCombinationsInTurnOrTogether)
{
    auto inTurn = make(design({odometerCondition()}, "Preorder", "Preorder"));
    // Every pass takes one trial of each combination that has some left. The first pass yields all
    // four, the second only a2b1 and a2b2, which have 2 instances.
    EXPECT_EQ(trialsOf(*inTurn), (QStringList{"a1b1", "a1b2", "a2b1", "a2b2", "a2b1", "a2b2"}));
    EXPECT_EQ(inTurn->getTrialOrder(), TrialOrderCode::Designed);
    EXPECT_EQ(inTurn->getTrialsList().at(0).toDictionary().value("Instances"), Value())
        << "the count is taken out of the entries";

    // Same design with the repetitions kept together: each combination uses up its instances
    // before the next one starts.
    auto together = make(design({odometerCondition()}, "Preorder", "Preorder", 1, true));
    EXPECT_EQ(trialsOf(*together), (QStringList{"a1b1", "a1b2", "a2b1", "a2b1", "a2b2", "a2b2"}));
    EXPECT_EQ(together->getTrialOrder(), TrialOrderCode::DesignedTogether);
    const Array list = together->getTrialsList();
    EXPECT_TRUE(list.at(2).isIdenticalTo(list.at(3))) << "repetitions are the same entry";
    // The variable is already set before any call to Run. The text "a1" is no number and gives 0.
    EXPECT_EQ(run.getFloatVariable("[A]"), 0.0f) << "the first trial's texts are set as numbers";
    EXPECT_FALSE(run.IsError());
}

TEST_F(TrialDesignList, RandomTrialOrdersArePermutationsOfTheDesignedTrials)
{
    const QStringList designed{"a1b1", "a1b2", "a2b1", "a2b1", "a2b2", "a2b2"};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Both lists of a round draw from this one seed, which makes a failing round repeatable
        // through the traced number.
        srandom(seed);
        auto shuffled = make(design({odometerCondition()}, "RandomOnce", "Random"));
        QStringList trials = trialsOf(*shuffled);
        // Sorting removes the order, so the comparison checks that no trial is lost, added or
        // exchanged for another.
        std::sort(trials.begin(), trials.end());
        EXPECT_EQ(trials, designed);

        // Kept together: the same counts, each combination's repetitions side by side.
        auto together = make(design({odometerCondition()}, "RandomOnce", "Random", 1, true));
        const QStringList kept = trialsOf(*together);
        trials = kept;
        std::sort(trials.begin(), trials.end());
        EXPECT_EQ(trials, designed);
        // These two combinations occur twice, so side by side means that the first and last
        // positions differ by one. The others occur once and need no check.
        for (const char* doubled : {"a2b1", "a2b2"})
            EXPECT_EQ(kept.indexOf(doubled) + 1, kept.lastIndexOf(doubled));
    }
    // The shuffle draws from random(): seeds give different orders.
    std::set<QStringList> orders;
    // Six trials with two doubled ones can stand in 180 different orders. Asking for more than 5
    // among 20 seeds leaves ample room for chance repeats while still catching a fixed order.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        srandom(seed);
        orders.insert(trialsOf(*make(design({odometerCondition()}, "Preorder", "Random"))));
    }
    EXPECT_GT(orders.size(), 5u);
}

TEST_F(TrialDesignList, OneConditionInDesignedOrderWithRandomTrialsIsMixedAtRandom)
{
    auto method = make(design({odometerCondition()}, "Preorder", "Random"));
    // The design says "Preorder", but with a single condition and random trials the method reports
    // code 5. With two conditions, below, the same settings keep code 1.
    EXPECT_EQ(method->getConditionOrder(), 5);
    EXPECT_EQ(method->getEventInformation(), (Dictionary{{"ConditionOrder", 5}, {"TrialOrder", 1}}));
    EXPECT_EQ(method->getTrialsList().count(), 6);
    auto two = make(design({odometerCondition(), blockSizes("C", 2)}, "Preorder", "Random"));
    EXPECT_EQ(two->getConditionOrder(), 1) << "only a single condition";
}

TEST_F(TrialDesignList, InterleavedConditionsTakeTurnsInEveryRepeat)
{
    auto method = make(design({blockSizes("C", 3), blockSizes("D", 2)}, "Interleaved", "Preorder", 2));
    // The conditions alternate until D runs out after two trials, and C3 closes the repeat alone.
    // The second repeat starts over at C1, giving 5 trials twice.
    EXPECT_EQ(trialsOf(*method),
              (QStringList{"C1", "D1", "C2", "D2", "C3", "C1", "D1", "C2", "D2", "C3"}));
    // Each entry carries the name of its own condition, so a mixed list still tells where a trial
    // comes from.
    EXPECT_EQ(method->getTrialsList().at(1).toDictionary().value("ConditionName"), Value("D"));
}

TEST_F(TrialDesignList, RandomMixingKeepsEachConditionsOrderWithinARepeat)
{
    std::set<QStringList> repeats;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        srandom(seed);
        auto method = make(design({blockSizes("C", 3), blockSizes("D", 2)}, "Random", "Preorder", 2));
        const QStringList trials = trialsOf(*method);
        // The slices below take 5 trials per repeat, 3 of C and 2 of D, and would mean nothing for
        // another length.
        ASSERT_EQ(trials.size(), 10);
        for (int repeat = 0; repeat < 2; ++repeat) {
            const QStringList part = trials.mid(repeat * 5, 5);
            // Splitting by first letter keeps the order within each condition. Both lists must
            // come out as designed, however the two conditions are mixed.
            QStringList c, d;
            for (const QString& t : part)
                (t.startsWith('C') ? c : d) << t;
            EXPECT_EQ(c, (QStringList{"C1", "C2", "C3"}));
            EXPECT_EQ(d, (QStringList{"D1", "D2"}));
            // Collects the mixing of each repeat. Three and two trials can be mixed in 10 ways,
            // and a method that merely alternated would leave one entry here.
            repeats.insert(part);
        }
    }
    EXPECT_GT(repeats.size(), 3u) << "the conditions are mixed at random";
}

TEST_F(TrialDesignList, ConditionsInARandomOrderOnceOrAtEachRepeat)
{
    // Reduces a list to one letter per run of trials from the same condition, so C1, C2, D1, E1
    // becomes "CDE". A condition split in two would show its letter twice.
    const auto blocks = [](const QStringList& trials) {
        QString order;
        for (const QString& t : trials)
            if (order.isEmpty() || order.back() != t.front())
                order += t.front();
        return order;
    };
    std::set<QString> onceOrders, eachOrders;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        srandom(seed);
        const QString once = blocks(trialsOf(*make(design({blockSizes("C", 2), blockSizes("D", 1), blockSizes("E", 1)}, "RandomOnce",
                                                          "Preorder", 2))));
        // Two repeats in the same order never meet with the same letter, so three conditions give
        // exactly 6 blocks.
        ASSERT_EQ(once.size(), 6);
        EXPECT_EQ(once.left(3), once.mid(3)) << "the same order in every repeat";
        onceOrders.insert(once.left(3));
        const QStringList each =
            trialsOf(*make(design({blockSizes("C", 2), blockSizes("D", 1), blockSizes("E", 1)}, "RandomEach", "Preorder", 2)));
        ASSERT_EQ(each.size(), 8);
        for (int repeat = 0; repeat < 2; ++repeat) {
            // Cut by trials, 4 to a repeat, before reducing to blocks. With a new order each time
            // one repeat may end on the condition the next one starts with, and the two blocks
            // would merge into one.
            QString order = blocks(each.mid(repeat * 4, 4));
            eachOrders.insert(order);
            // Done after the order has been stored. The sorted text must be "CDE" exactly, which
            // also fails when a condition's trials are separated, since "CDCE" sorts to "CCDE".
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, "CDE") << "each condition's trials together";
        }
    }
    EXPECT_GT(onceOrders.size(), 2u);
    EXPECT_GT(eachOrders.size(), 3u);
}

TEST_F(TrialDesignList, AVariableTheRunHasIsWarnedAboutAndKept)
{
    // Must come before the design is created, because the clash is found while the design is
    // built.
    run.setVariableWithFloatValue("[A]", 3.0f);
    auto method = make(design({odometerCondition()}, "Preorder", "Preorder"));
    EXPECT_TRUE(log.contains("Warning in event 'Design': parameter name 'A' already declared in a different event"));
    EXPECT_FALSE(run.IsError());
    // The clash leaves a code on the method while the run itself stays without error, and the
    // trial list is complete.
    EXPECT_EQ(method->getFatalError(), 0x406);
    EXPECT_EQ(method->getTrialsList().count(), 6);
}

TEST_F(TrialDesignList, AnEmptyElementIsADesignError)
{
    struct Case {
        const char* name;
        Dictionary properties;
    };
    const Case cases[] = {
        {"no condition", design({}, "Preorder", "Preorder")},
        {"a condition without variables", design({blockSizes("C", 2), blockCondition("E", {})}, "Preorder", "Preorder")},
        {"a variable without values", design({blockSizes("C", 0)}, "Preorder", "Preorder")},
        {"no trials kept together",
         design({blockCondition("Z", {blockVariable("A", {blockValue("a1", "1"), blockValue("a2", "0")})})}, "Preorder", "Preorder", 1,
                true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run and log for each case, so an error raised by one case can't satisfy the checks
        // of the next. This is also why the event is created here by hand and not with the
        // fixture's helper, which is tied to its own run.
        Experiment fresh;
        LogCapture captured;
        EventCreation creation{c.properties, "Method", "Design", std::nullopt, &fresh, nullptr, std::nullopt};
        auto method = BlockDesignMethod::createEvent(creation);
        ASSERT_TRUE(method) << "made all the same";
        // A faulty design still yields an object. The fault is told by this code, by the run's
        // error state and by the log, so a caller can't rely on a null result.
        EXPECT_EQ(method->getError(), 2);
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(captured.contains("Error in setTrialsListwithBlockDesign: some elements of the Block Design are "
                                      "empty!"));
    }
}

TEST_F(TrialDesignList, ADesignWithoutTrialsStopsTheRunAndIsFinished)
{
    struct Case {
        const char* name;
        Dictionary properties;
    };
    const Case cases[] = {
        {"no repeat", design({blockSizes("C", 2)}, "Preorder", "Preorder", 0)},
        {"an unknown condition order", design({blockSizes("C", 2)}, "Sometimes", "Preorder")},
        {"an unknown trial order", design({blockSizes("C", 2)}, "Preorder", "Shuffled")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        LogCapture captured;
        EventCreation creation{c.properties, "Method", "Design", std::nullopt, &fresh, nullptr, std::nullopt};
        auto method = BlockDesignMethod::createEvent(creation);
        // Unlike an empty element, these designs are filled in properly and leave no error code on
        // the method. Only the run's error state and the log tell that the list came out empty.
        EXPECT_EQ(method->getError(), 0);
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(captured.contains("Error in Trial Design event 'Design': the block design yields no trial"));
        // Holds before any call to Run: a loop that waits for the design to finish ends at once.
        EXPECT_TRUE(method->isEventFinished()) << "never a design that runs for ever";
    }
}

TEST_F(TrialDesignList, SelfManagedItStepsThroughItsListSettingEachTrial)
{
    // The values are numbers written as text, so each trial can be recognised by the float set in
    // the run: 1 and 2 for N, 3 and 4 for M.
    auto method = make(design({blockCondition("N", {blockVariable("Size", {blockValue("1", "1"), blockValue("2", "1")})}),
                               blockCondition("M", {blockVariable("Size", {blockValue("3", "1"), blockValue("4", "1")})})},
                              "Preorder", "Preorder"));
    method->setSelfManaged(true);
    EXPECT_TRUE(log.contains("isselfmanaged = 1 ismethodfinished = 0"));
    EXPECT_EQ(run.getFloatVariable("[Size]"), 1.0f) << "the first trial is set when the design is built";
    const Array list = method->getTrialsList();
    int trial = 0;
    // The limit of 10 ends the loop if the design never reports itself finished. The count checked
    // afterwards then fails instead of the test hanging.
    while (!method->isEventFinished() && trial < 10) {
        // Read before Run, which moves on to the next trial. Afterwards the run holds the next
        // value: the first call, with trial 0, leaves 2.
        EXPECT_EQ(method->getTrialVariable(), list.at(trial).toDictionary());
        method->Run(Array(), double(trial));
        ++trial;
        // After the fourth trial there is no next one to set, so the variable keeps 4, hence the
        // minimum.
        EXPECT_EQ(run.getFloatVariable("[Size]"), float(std::min(trial + 1, 4)));
    }
    EXPECT_EQ(trial, 4);
    EXPECT_FALSE(method->getTrialVariable());
    ASSERT_EQ(method->getReport().count(), 4);
    const Dictionary last = method->getReport().at(3).toDictionary();
    // The report holds the trial that was run, with the value still as text, although the design
    // has moved past it.
    EXPECT_EQ(last.value("Variables"), (Dictionary{{"ConditionName", "M"}, {"[Size]", "4"}}));
    EXPECT_EQ(last.value("Kind"), Value("Method"));
    // The time handed to Run for the fourth trial, whose loop index was 3.
    EXPECT_EQ(last.value("StartTime"), Value(3.0));
    EXPECT_FALSE(last.contains("Instance Index"));
}

TEST_F(TrialDesignList, EnclosingMethodsItFinishesAfterOnePass)
{
    auto method = make(design({blockSizes("C", 2)}, "Interleaved", "Preorder"));
    // The design no longer steps through its list by itself, so one Run finishes it although there
    // are two trials. Its single report entry then names no trial variables.
    method->setSelfManaged(false);
    method->Run(Array(), 0.0);
    EXPECT_TRUE(method->isEventFinished());
    ASSERT_EQ(method->getReport().count(), 1);
    EXPECT_FALSE(method->getReport().at(0).toDictionary().contains("Variables"));
}

TEST_F(TrialDesignList, TheSettingsDump)
{
    struct Case {
        const char* conditionOrder;
        const char* trialOrder;
        bool together;
        QStringList lines;
    };
    const Case cases[] = {
        {"Interleaved", "Random", false,
         {"\tBlock Design Event:", "\t\tBlock Repeat: 2", "\t\tCondition order with interleaved mixing",
          "\t\tSame Trials randomized in condition"}},
        {"RandomEach", "Random", true,
         {"\tBlock Design Event:", "\t\tBlock Repeat: 2", "\t\tCondition order randomized each repeat",
          "\t\ttSame Trials consecutive in condition"}},
        {"Sometimes", "Preorder", false, {"\tBlock Design Event:", "\t\tBlock Repeat: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditionOrder);
        auto method = make(design({blockSizes("C", 2), blockSizes("D", 1)}, c.conditionOrder, c.trialOrder, 2, c.together));
        // Creating the design may log lines of its own. Clearing them leaves just the dump, which
        // is compared as a whole, so an extra or missing line fails too.
        log.clear();
        method->NSLog();
        EXPECT_EQ(log.lines(), c.lines);
    }
}

}  // namespace
}  // namespace tp
