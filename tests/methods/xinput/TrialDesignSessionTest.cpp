// A trial design session on Xvfb, as the designer starts one: two conditions of a "Size" variable,
// interleaved, handed as instances to a staircase over a forced-choice procedure that presents a text
// target. The procedure is a child of procedure type answering as a subject who sees the target above
// 9.5; the targets are shown through the real frame loop paced by a fixed 60 Hz refresh, and the
// subject presses Escape through XTest to start and to leave the end message. Each condition's
// trials, levels, answers and threshold are read back from the session data file and the events
// report.

#include <gtest/gtest.h>

#include "support/ObserverProcedure.h"
#include "support/StaircaseSettings.h"

#include "support/MethodSession.h"

namespace tp {
namespace {

using test::treeNode;

using TrialDesignSession = test::MethodSession;

Dictionary sizeCondition(const QString& name, const QString& size)
{
    const Dictionary value{{"ValuesName", size}, {"TrialsName", "1"}};
    return Dictionary{{"ConditionName", name},
                      {"VarName", Array{Dictionary{{"VarName", "Size"}, {"ValuesName", Array{value}}}}}};
}

TEST_F(TrialDesignSession, EachConditionsStaircaseRunsToItsThresholdInTheSessionFiles)
{
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
        return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));

    test::SessionRun session;
    const auto node = session.experiment(keyboard, "Design", "A trial design");
    const auto procedure =
        treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {test::textNode("Target", "X")});
    const Dictionary design{{"MethodName", "Trial Design"},
                            {"BlockDesign", Array{sizeCondition("Small", "1"), sizeCondition("Large", "2")}},
                            {"BlockRepeat", "1"},
                            {"ConditionOrder", "Interleaved"},
                            {"TrialOrder", "Preorder"}};
    node->insertChild(
        treeNode("Method", "Design", design, {treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedure})}),
        0);

    const int status = session.present(node, "Target", 12);
    EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();

    // Per condition, the staircase's record with the condition's variables, the level of every trial
    // and the threshold, and the procedure's record of that condition's answers.
    const std::optional<Array> results = session.dataRecords();
    ASSERT_TRUE(results.has_value());
    int staircases = 0, answerSets = 0;
    for (const Value& value : *results) {
        const Dictionary record = value.toDictionary();
        const Dictionary variables = record.dictionaryValue("Variables");
        SCOPED_TRACE(describe(record).toStdString());
        if (record.value("MethodName") == Value("Stairs")) {
            ++staircases;
            EXPECT_TRUE(variables.value("[Size]") == Value("1") || variables.value("[Size]") == Value("2"));
            const Dictionary threshold = record.dictionaryValue("Threshold");
            EXPECT_EQ(threshold.value("Data"), Value(Array{10, 10, 9, 10, 10, 9}));
            EXPECT_EQ(threshold.value("Mean"), Value(9.0));
            EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
        } else if (record.value("MethodName") == Value("Choice")) {
            ++answerSets;
            const Dictionary measurements = record.dictionaryValue("Measurements");
            EXPECT_EQ(measurements.dictionaryValue("Response").value("Data"),
                      Value(Array{"Hit", "Hit", "Miss", "Hit", "Hit", "Miss"}));
        }
    }
    EXPECT_EQ(staircases, 2);
    EXPECT_EQ(answerSets, 2);

    // The events report: twelve staircase trials, two thresholds, one entry of the design itself.
    const QString records = session.eventsReport();
    EXPECT_EQ(records.count(QLatin1String("Name = Stairs;")), 12);
    EXPECT_EQ(records.count(QLatin1String("Mean = ")), 2);
    EXPECT_EQ(records.count(QLatin1String("Name = Design;")), 1);
    EXPECT_EQ(records.count(QLatin1String("Name = Target;")), 12);
}

}  // namespace
}  // namespace tp
