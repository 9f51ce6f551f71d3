// A constant-stimuli session on Xvfb, as the designer starts one: an experiment tree with a windowed
// display, the X server's keyboard and a "Session" in a temporary folder, holding the method of
// constant stimuli over three custom levels and a forced-choice procedure that presents a text
// target. The procedure is a child of procedure type answering as a subject who sees the target
// at the first, second and third level on 2, 3 and 4 of its 4 presentations. The targets are shown
// through the real frame loop, paced by a fixed 60 Hz refresh; the subject presses Escape through
// XTest to start and to leave the end message. The scores, the fit and the threshold are read back
// from the session data file and the events report.

#include <gtest/gtest.h>

#include "support/methods/ConstantStimuliSettings.h"
#include "support/methods/ObserverProcedure.h"
#include "support/PropertyChanges.h"

#include <map>
#include <memory>

#include "support/methods/MethodSession.h"

namespace tp {
namespace {

using test::treeNode;

using ConstantStimuliSession = test::MethodSession;

TEST_F(ConstantStimuliSession, ThreeLevelsRunFromTheStartKeyToTheirThresholdInTheSessionFiles)
{
    auto seen = std::make_shared<std::map<float, int>>();
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [seen](float level) {
        const int hits = int(level) + 1;
        return (*seen)[level]++ < hits ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));

    test::SessionRun session;
    const auto node = session.experiment(keyboard, "Levels", "Constant stimuli");
    const auto procedure =
        treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {test::textNode("Target", "X")});
    const Dictionary levels = test::with(test::uniformConstantStimuli(2, "0", "1", 4),
                                         {{"SelectionLevel", "Custom"}, {"Values", Array{"1", "2", "3"}}});
    node->insertChild(treeNode("Method", "Levels", levels, {procedure}), 0);

    // Nine of twelve right are not told from two-alternative chance: the fit's mark is the run's one
    // warning, and the run ends with warnings.
    constexpr int kEndedWithWarnings = 0xFF01;
    const int status = session.present(node, "Target", 12);
    const QString log = session.document.toPlainText();
    EXPECT_EQ(status, kEndedWithWarnings) << log.toStdString();
    EXPECT_EQ(log.count(QLatin1String("Warning in Method 'Levels (Choice)': ")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Error in "))) << log.toStdString();

    // The data file: the method's record for its procedure with the scores, fit and threshold,
    // and the procedure's answers.
    const std::optional<Array> results = session.dataRecords();
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->count(), 2);
    const Dictionary method = results->at(0).toDictionary();
    EXPECT_EQ(method.value("MethodName"), Value("Levels (Choice)"));
    EXPECT_EQ(method.value("Type"), Value("Constant"));
    EXPECT_EQ(method.dictionaryValue("Levels").value("Data"), Value(Array{1, 2, 3}));
    EXPECT_EQ(method.dictionaryValue("Scoring").value("Data"), Value(Array{50, 75, 100}));
    EXPECT_EQ(method.dictionaryValue("Nb Samples").value("Data"), Value(Array{4, 4, 4}));
    EXPECT_EQ(method.dictionaryValue("Fitting").value("FittingFunction"), Value(5));
    const Dictionary threshold = method.dictionaryValue("Threshold");
    EXPECT_NEAR(threshold.doubleValue("Mean"), 2.0, 0.01);
    EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
    EXPECT_GT(method.dictionaryValue("Slope").doubleValue("Mean"), 0.0);
    EXPECT_EQ(method.dictionaryValue("Level Value").value("Data").toArray().count(), 12);
    const Dictionary answers = results->at(1).toDictionary();
    EXPECT_EQ(answers.value("MethodName"), Value("Choice"));
    EXPECT_EQ(answers.dictionaryValue("Measurements").dictionaryValue("Response").value("Data").toArray().count(),
              12);

    // The events report holds the method's twelve trials, the last with its scores.
    const QString records = session.eventsReport();
    EXPECT_EQ(records.count(QLatin1String("Name = \"Levels (Choice)\";")), 12);
    EXPECT_EQ(records.count(QLatin1String("Scoring = (")), 1);
    EXPECT_EQ(records.count(QLatin1String("Name = Target;")), 12);
}

}  // namespace
}  // namespace tp
