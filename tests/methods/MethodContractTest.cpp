// The runner's contract with the methods, through the runner's own event factory and trial loop: a
// staircase built from an experiment tree by its registered creator over a procedure child that
// answers as a subject; the trial numbers in [TRIAL], the response records the method scores, the
// end of its trials, its place under a trial design, and the results that carry each instance's
// variables; the trial design stepping through its own trials, or handing its conditions to the
// staircase or the Bayesian method it encloses.

#include "methods/trialmethods/BayesianMethod.h"
#include "methods/trialmethods/BlockDesignMethod.h"
#include "methods/startup/MethodsStartUp.h"
#include "methods/trialmethods/StaircaseMethod.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/ObserverProcedure.h"
#include "support/methods/StaircaseSettings.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::ObserverProcedure;
using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

// Short names for the two answers the scripted subject can give; a procedure record holds the same
// values under "Response".
constexpr long C = ProcedureResponse::Hit;
constexpr long W = ProcedureResponse::Miss;

Node procedureNode(const QString& name = "Choice")
{
    return treeNode("Procedure", name, {{"ProcedureName", "nAFC"}});
}

// Each test builds a small experiment tree, runs it through a real Experiment and reads back what
// the scripted procedure recorded. The fixture holds both the runner and the recordings, because
// the subject's closure reaches them through the fixture pointer while trials run.
class MethodContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        startUpMethods();
        // Registration has to come before any build, since the creator is looked up while the tree
        // is processed. Passing the address of observers lets the test reach the procedures the
        // factory makes, which it could not otherwise name.
        eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", subject(), &observers));
        // The trial number gets a known start of 0, the value the self-managed design is expected
        // to leave behind after its last trial.
        run.setTrialWith(Value(0));
    }

    // Correct above 9.5: each instance presents 10, 10, 9, 10, 10, 9 and ends at its second trough.
    ObserverProcedure::Responder subject()
    {
        // The trial number is read at the moment of the answer, so trialNumbers gains one entry
        // per presentation, in running order across all instances. Two hits at 10 step the level
        // down to 9, the miss there sends it back to 10, and the second visit to 9 ends the
        // instance after six trials.
        return [this](float level) {
            trialNumbers.push_back(run.getTrial().toInt());
            return level > 9.5f ? C : W;
        };
    }

    // Hangs the given nodes under a fresh experiment group and lets the runner turn them into
    // events. The result is empty when the runner rejects the tree, so callers assert on it before
    // dereferencing.
    std::optional<EventList> build(std::initializer_list<Node> children)
    {
        root = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 0));
        // Inserting at the current child count appends, which keeps the nodes in the order the
        // test listed them.
        for (const Node& child : children)
            root->insertChild(child, root->numberOfChildren());
        return run.processGroupEvent(root);
    }

    // Declared first, so it is constructed before SetUp touches the creators and destroyed after
    // the other members. Creators added by one test therefore do not reach the next.
    test::ScopedEventCreators restoreCreators;
    LogCapture log;
    Experiment run;
    Node root;
    // Plain pointers to procedures held by the built event list; they are usable only while that
    // list is alive, which is why the tests keep events in scope until their last check.
    std::vector<ObserverProcedure*> observers;
    std::vector<int> trialNumbers;
};

TEST_F(MethodContract, TheFactoryBuildsTheStaircaseWithItsProcedure)
{
    const Node method = treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode()});
    std::optional<EventList> events = build({method});
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 1u);
    // The checked cast proves that the registered creator made a real staircase; later tests rely
    // on this and use static_cast.
    auto* stairs = dynamic_cast<StaircaseMethod*>(events->front().get());
    ASSERT_TRUE(stairs);
    EXPECT_EQ(stairs->getEventType(), EventType::Staircase);
    EXPECT_EQ(stairs->getEventKind(), "Method");
    EXPECT_FALSE(stairs->getEventNode()) << "methods are built without their node";
    EXPECT_EQ(stairs->getNbProcedureResponses(), 1u);
    // The outcome can be read from the tree node itself: 4 after this successful build, -3 after
    // the rejected one in the next test.
    EXPECT_EQ(test::validity(method), 4);
    EXPECT_TRUE(log.contains("\tStaircase Event:"));
    EXPECT_TRUE(log.contains("\t\tvariableName: [Contrast]"));
}

TEST_F(MethodContract, AStaircaseWithoutItsOneProcedureStopsTheBuild)
{
    const Node method =
        treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode("First"), procedureNode("Second")});
    // One bad method empties the whole result; the runner does not return a list with that method
    // left out.
    EXPECT_FALSE(build({method}));
    EXPECT_EQ(test::validity(method), -3);
    EXPECT_TRUE(log.contains("Error in Method event 'Stairs': number of provided responses (2) is not valid"));
}

TEST_F(MethodContract, OneInstanceRunsAtItsPlaceNumberedInTRIALUntilFinished)
{
    std::optional<EventList> events = build({treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode()})});
    ASSERT_TRUE(events);
    auto* stairs = static_cast<StaircaseMethod*>(events->front().get());

    EXPECT_TRUE(run.Run(*events).isEmpty()) << "the procedure's answers go to the method";
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(observers.size(), 1u);
    EXPECT_EQ(observers[0]->levels, (std::vector<float>{10, 10, 9, 10, 10, 9}));
    EXPECT_FALSE(log.contains("Invalid response in Staircase Method"));
    EXPECT_TRUE(stairs->isEventFinished());
    // One report entry per trial, six in all, and the last of them also carries the threshold.
    EXPECT_EQ(stairs->getReport().count(), 6);
    EXPECT_TRUE(stairs->getReport().last().toDictionary().contains("Threshold"));

    // What the method scores: the procedure's record of each trial.
    EXPECT_EQ(run.Run(*stairs->getChildrenEventList()),
              (Array{Dictionary{{"Response", ProcedureResponse::Miss}, {"EventName", "Choice"}}}));

    // Finished, the method is passed over: no further trial, no further number.
    log.clear();
    // Counted here rather than taken as 6, because running the children directly just above made
    // the procedure answer once more, outside the staircase.
    const std::size_t trials = observers[0]->levels.size();
    run.Run(*events);
    EXPECT_EQ(observers[0]->levels.size(), trials);
    EXPECT_EQ(stairs->getReport().count(), 6);
    EXPECT_FALSE(log.contains("Trial #"));
}

TEST_F(MethodContract, UnderATrialDesignInstancesTakeTurnsAndTheResultsCarryTheirVariables)
{
    const Array trials{Dictionary{{"[Size]", "1"}, {"ConditionName", "Small"}},
                       Dictionary{{"[Size]", "2"}, {"ConditionName", "Large"}}};
    std::vector<test::StandInTrialDesign*> designs;
    eventCreators().add("Method", "Trial Design",
                        test::standInCreator<test::StandInTrialDesign>(EventType::TrialDesign, &designs, trials));
    const Node design = treeNode("Method", "Design", {{"MethodName", "Trial Design"}},
                                 {treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode()})});
    std::optional<EventList> events = build({design});
    ASSERT_TRUE(events);
    ASSERT_EQ(designs.size(), 1u);
    EXPECT_FALSE(designs[0]->getSelfManaged()) << "the staircase sets the trial variables";
    auto* stairs = static_cast<StaircaseMethod*>(designs[0]->getChildrenEventList()->front().get());
    // One instance per entry of trials.
    EXPECT_EQ(stairs->nbInstances(), 2);

    run.Run(*events);
    // The design's information asks for the instances in turn; each trial shows its own count.
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    EXPECT_TRUE(stairs->isEventFinished());
    // Two instances of six trials each give 12 presentations. With turns alternating, index 1 is
    // the second instance's first trial, hence the comparison with trials.at(1).
    ASSERT_EQ(observers[0]->received.size(), 12u);
    EXPECT_EQ(observers[0]->received[1], trials.at(1).toDictionary()) << "the children get the instance's entry";

    run.collectResults(&*events);
    int methodRecords = 0;
    for (const Value& value : run.getResultsList()) {
        const Dictionary record = value.toDictionary();
        // The results list can hold records from other events, so only those named after the
        // staircase are counted.
        if (record.value("MethodName") != Value("Stairs"))
            continue;
        SCOPED_TRACE(describe(record).toStdString());
        // The running count doubles as the index into trials, so this also checks that the records
        // come in instance order.
        EXPECT_EQ(record.value("Variables"), trials.at(methodRecords));
        const Dictionary threshold = record.dictionaryValue("Threshold");
        EXPECT_EQ(threshold.arrayValue("Data"), (Array{10, 10, 9, 10, 10, 9}));
        // Both troughs lie at 9, so the threshold is 9; averaging all six levels would give 58 /
        // 6, about 9.67.
        EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 9.0f);
        EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
        ++methodRecords;
    }
    // Without this count the test would pass even if no record matched and the loop checked
    // nothing.
    EXPECT_EQ(methodRecords, 2);
}

// A design of two conditions, one variable "Size" each: 1 and 2 under "Small", 3 and 4 under "Large".
Dictionary twoConditionDesign(const QString& conditionOrder)
{
    // Each value asks for one trial and the block is repeated once, so two conditions of two
    // values give four trials, or four instances when a method is enclosed.
    const auto condition = [](const QString& name, const QString& first, const QString& second) {
        return Dictionary{{"ConditionName", name},
                          {"VarName", Array{Dictionary{{"VarName", "Size"},
                                                       {"ValuesName", Array{Dictionary{{"ValuesName", first},
                                                                                       {"TrialsName", "1"}},
                                                                            Dictionary{{"ValuesName", second},
                                                                                       {"TrialsName", "1"}}}}}}}};
    };
    return Dictionary{{"MethodName", "Trial Design"},
                      {"BlockDesign", Array{condition("Small", "1", "2"), condition("Large", "3", "4")}},
                      {"BlockRepeat", "1"},
                      {"ConditionOrder", conditionOrder},
                      {"TrialOrder", "Preorder"}};
}

TEST_F(MethodContract, ASelfManagedTrialDesignRunsItsTrialsNumberedThenResetsTRIAL)
{
    std::vector<float> sizes;
    std::vector<test::StandInProcedure*> procedures;
    eventCreators().add("Procedure", "Yes/No",
                        test::standInCreator<test::StandInProcedure>(EventType::YesNo, &procedures));
    const Node design = treeNode("Method", "Design", twoConditionDesign("Preorder"),
                                 {treeNode("Procedure", "Answer", {{"ProcedureName", "Yes/No"}})});
    std::optional<EventList> events = build({design});
    ASSERT_TRUE(events);
    auto* method = dynamic_cast<BlockDesignMethod*>(events->front().get());
    ASSERT_TRUE(method);
    EXPECT_TRUE(method->getSelfManaged()) << "no method or adjustment under it";
    ASSERT_EQ(procedures.size(), 1u);
    // The hook can only be set after the build, when the procedure exists. It reads [Size] from
    // the runner during the trial, which shows that the design sets the variable before its child
    // runs.
    procedures[0]->onRun = [&](test::StandInProcedure&) {
        trialNumbers.push_back(run.getTrial().toInt());
        sizes.push_back(run.getFloatVariable("[Size]"));
    };

    EXPECT_EQ(run.Run(*events).count(), 0) << "the procedure's answers go to the design";
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sizes, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(run.getTrial().toInt(), 0);
    // The third trial is the first value of "Large". The design names the variable "Size", while
    // the child receives it under the bracketed key and with its value still a string.
    EXPECT_EQ(procedures[0]->received[2], (Dictionary{{"ConditionName", "Large"}, {"[Size]", "3"}}));
    EXPECT_TRUE(method->isEventFinished());
    const Array report = method->getReport();
    // Asserted rather than expected, because the loop below indexes the report up to 3.
    ASSERT_EQ(report.count(), 4);
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_EQ(report.at(i).toDictionary().value("Variables"), Value(*procedures[0]->received[std::size_t(i)]));
}

TEST_F(MethodContract, ATrialDesignHandsItsConditionsToTheStaircaseAsInstances)
{
    const Node design = treeNode("Method", "Design", twoConditionDesign("Interleaved"),
                                 {treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode()})});
    std::optional<EventList> events = build({design});
    ASSERT_TRUE(events);
    auto* method = static_cast<BlockDesignMethod*>(events->front().get());
    EXPECT_FALSE(method->getSelfManaged());
    auto* stairs = static_cast<StaircaseMethod*>(method->getChildrenEventList()->front().get());
    // Each value of each condition becomes an instance of its own: 1 and 2 from "Small", 3 and 4
    // from "Large".
    EXPECT_EQ(stairs->nbInstances(), 4);

    run.Run(*events);
    // Interleaved: the instances in turn, each trial numbered by its instance's count.
    ASSERT_EQ(trialNumbers.size(), 24u);
    // Four instances of six trials make 24. The first eight cover two full rounds: all four
    // instances at count 1, then all four at count 2.
    EXPECT_EQ(std::vector<int>(trialNumbers.begin(), trialNumbers.begin() + 8),
              (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(observers[0]->received[3], (Dictionary{{"ConditionName", "Large"}, {"[Size]", "4"}}));
    EXPECT_TRUE(stairs->isEventFinished());
    EXPECT_TRUE(method->isEventFinished());
    // When the staircase runs the trials, the design reports a single entry without variables,
    // against one entry per trial when it manages itself.
    ASSERT_EQ(method->getReport().count(), 1);
    EXPECT_FALSE(method->getReport().at(0).toDictionary().contains("Variables"));
}

TEST_F(MethodContract, ABayesianMethodUnderATrialDesignRunsEveryInstance)
{
    // One training trial plus three further trials make four per instance, so the four instances
    // of the design present 16 levels in total.
    const Dictionary bayesian{{"MethodName", "Bayesian"},
                              {"NameLevel", "Contrast"},
                              {"NbTraining", "1"},
                              {"NbTrials", "3"},
                              {"SelectionLevel", "Log 10"},
                              {"FittingName", "Weibull"},
                              {"FittingDirection", "Increasing"},
                              {"MissRate", "1"},
                              {"ChanceLevel", "50"},
                              {"ParametersRange", Array{"1", "20", "6", "1", "4", "4", "1", "40", "8"}}};
    const Node design = treeNode("Method", "Design", twoConditionDesign("Preorder"),
                                 {treeNode("Method", "Bayes", bayesian, {procedureNode()})});
    std::optional<EventList> events = build({design});
    ASSERT_TRUE(events);
    auto* method = static_cast<BlockDesignMethod*>(events->front().get());
    auto* bayes = dynamic_cast<BayesianMethod*>(method->getChildrenEventList()->front().get());
    ASSERT_TRUE(bayes);
    EXPECT_TRUE(log.contains("	Bayesian Event:"));

    run.Run(*events);
    EXPECT_TRUE(bayes->isEventFinished());
    EXPECT_EQ(observers[0]->levels.size(), 16u);
    // In designed order each instance runs to its end before the next starts.
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    run.collectResults(&*events);
    int fitted = 0;
    for (const Value& value : run.getResultsList()) {
        const Dictionary record = value.toDictionary();
        // Only records that carry a fit are counted, so the total of four means one fit for each
        // instance.
        if (record.value("MethodName") == Value("Bayes") && record.contains("Fitting"))
            ++fitted;
    }
    EXPECT_EQ(fitted, 4);
}

}  // namespace
}  // namespace tp
