// The runner's contract with the methods, through the runner's own event factory and trial loop: a
// staircase built from an experiment tree by its registered creator over a procedure child that
// answers as a subject; the trial numbers in [TRIAL], the response records the method scores, the
// end of its trials, its place under a trial design, and the results that carry each instance's
// variables.

#include "methods/methods/MethodStartUp.h"
#include "methods/methods/StaircaseMethod.h"
#include "model/files/Log.h"
#include "runner/core/Experiment.h"
#include "support/ObserverProcedure.h"
#include "support/StaircaseSettings.h"
#include "support/TrialStandIns.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::ObserverProcedure;
using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr long C = ProcedureResponse::Hit;
constexpr long W = ProcedureResponse::Miss;

Node procedureNode(const QString& name = "Choice")
{
    return treeNode("Procedure", name, {{"ProcedureName", "nAFC"}});
}

class MethodContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMethodEvents();
        eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", subject(), &observers));
        run.setTrialWith(Value(0));
    }

    // Correct above 9.5: each instance presents 10, 10, 9, 10, 10, 9 and ends at its second trough.
    ObserverProcedure::Responder subject()
    {
        return [this](float level) {
            trialNumbers.push_back(run.getTrial().toInt());
            return level > 9.5f ? C : W;
        };
    }

    std::optional<EventList> build(std::initializer_list<Node> children)
    {
        root = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 0));
        for (const Node& child : children)
            root->insertChild(child, root->numberOfChildren());
        return run.processGroupEvent(root);
    }

    test::ScopedEventCreators restoreCreators;
    LogCapture log;
    Experiment run;
    Node root;
    std::vector<ObserverProcedure*> observers;
    std::vector<int> trialNumbers;
};

TEST_F(MethodContract, TheFactoryBuildsTheStaircaseWithItsProcedure)
{
    const Node method = treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode()});
    std::optional<EventList> events = build({method});
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 1u);
    auto* stairs = dynamic_cast<StaircaseMethod*>(events->front().get());
    ASSERT_TRUE(stairs);
    EXPECT_EQ(stairs->getEventType(), EventType::Staircase);
    EXPECT_EQ(stairs->getEventKind(), "Method");
    EXPECT_FALSE(stairs->getEventNode()) << "methods are built without their node";
    EXPECT_EQ(stairs->getNbProcedureResponses(), 1u);
    EXPECT_EQ(test::validity(method), 4);
    EXPECT_TRUE(log.contains("\tStaircase Event:"));
    EXPECT_TRUE(log.contains("\t\tvariableName: [Contrast]"));
}

TEST_F(MethodContract, AStaircaseWithoutItsOneProcedureStopsTheBuild)
{
    const Node method =
        treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedureNode("First"), procedureNode("Second")});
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
    EXPECT_EQ(stairs->getReport().count(), 6);
    EXPECT_TRUE(stairs->getReport().last().toDictionary().contains("Threshold"));

    // What the method scores: the procedure's record of each trial.
    EXPECT_EQ(run.Run(*stairs->getChildrenEventList()),
              (Array{Dictionary{{"Response", ProcedureResponse::Miss}, {"EventName", "Choice"}}}));

    // Finished, the method is passed over: no further trial, no further number.
    log.clear();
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
    EXPECT_EQ(stairs->nbInstances(), 2);

    run.Run(*events);
    // The design's information asks for the instances in turn; each trial shows its own count.
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    EXPECT_TRUE(stairs->isEventFinished());
    ASSERT_EQ(observers[0]->received.size(), 12u);
    EXPECT_EQ(observers[0]->received[1], trials.at(1).toDictionary()) << "the children get the instance's entry";

    run.collectResults(&*events);
    int methodRecords = 0;
    for (const Value& value : run.getResultsList()) {
        const Dictionary record = value.toDictionary();
        if (record.value("MethodName") != Value("Stairs"))
            continue;
        SCOPED_TRACE(describe(record).toStdString());
        EXPECT_EQ(record.value("Variables"), trials.at(methodRecords));
        const Dictionary threshold = record.dictionaryValue("Threshold");
        EXPECT_EQ(threshold.arrayValue("Data"), (Array{10, 10, 9, 10, 10, 9}));
        EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 9.0f);
        EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
        ++methodRecords;
    }
    EXPECT_EQ(methodRecords, 2);
}

}  // namespace
}  // namespace tp
