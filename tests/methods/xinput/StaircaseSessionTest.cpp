// A staircase session on Xvfb, as the designer starts one: an experiment tree with a windowed display,
// the X server's keyboard and a "Session" in a temporary folder, holding a staircase over a
// forced-choice procedure that presents a text target. The runner's creators and the methods' are
// registered as at start-up; the procedure is a child of procedure type answering as a subject who
// sees the target above 9.5. The targets are shown through the real frame loop, paced by a fixed
// 60 Hz refresh; the subject presses Escape through XTest to start and to leave the end message. The
// staircase's trials and threshold are read back from the session data file and the events report.

#include <gtest/gtest.h>

#include "support/methods/ObserverProcedure.h"
#include "support/methods/StaircaseSettings.h"

#include "support/methods/MethodSession.h"

namespace tp {
namespace {

using test::treeNode;

using StaircaseSession = test::MethodSession;

TEST_F(StaircaseSession, AStaircaseRunsFromTheStartKeyToItsThresholdInTheSessionFiles)
{
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
        return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));

    test::SessionRun session;
    const auto node = session.experiment(keyboard, "Stairs", "A staircase");
    const auto procedure =
        treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {test::textNode("Target", "X")});
    node->insertChild(treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedure}), 0);

    const int status = session.present(node, "Target", 6);
    EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();

    // The data file: one record of the staircase's trials with its threshold, and the
    // procedure's answers.
    const std::optional<Array> results = session.dataRecords();
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->count(), 2);
    const Dictionary method = results->at(0).toDictionary();
    EXPECT_EQ(method.value("MethodName"), Value("Stairs"));
    const Dictionary threshold = method.dictionaryValue("Threshold");
    EXPECT_EQ(threshold.value("Data"), Value(Array{10, 10, 9, 10, 10, 9}));
    EXPECT_EQ(threshold.value("Mean"), Value(9.0));
    EXPECT_EQ(threshold.value("Std"), Value(0.0));
    EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
    EXPECT_EQ(method.dictionaryValue("Number of Reversals").value("Data"), Value(Array{0, 0, 1, 1, 1, 2}));
    const Dictionary answers = results->at(1).toDictionary();
    EXPECT_EQ(answers.value("MethodName"), Value("Choice"));
    EXPECT_EQ(answers.dictionaryValue("Measurements").dictionaryValue("Response").value("Data"),
              Value(Array{"Hit", "Hit", "Miss", "Hit", "Hit", "Miss"}));

    // The events report holds the staircase's six trials, the last with its threshold.
    const QString records = session.eventsReport();
    EXPECT_EQ(records.count(QLatin1String("Name = Stairs;")), 6);
    EXPECT_EQ(records.count(QLatin1String("Mean = ")), 1);
    EXPECT_EQ(records.count(QLatin1String("Name = Target;")), 6);
}

}  // namespace
}  // namespace tp
