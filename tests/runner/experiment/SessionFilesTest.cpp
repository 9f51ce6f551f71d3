// What a session's files hold: the data file with the experiment tree and the result records, read
// back, and the header the results view shows for a session or for the testing mode.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "runner/session/SessionFiles.h"
#include "support/runs/ExperimentSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace tp {
namespace {

TEST(SessionDataFile, HoldsTheTreeAndTheResultsAndReadsBack)
{
    test::TemporaryHome home;
    const auto node = test::experimentNode(Dictionary{{"ExpID", "E1"}});
    const Array results{Dictionary{{"MethodName", "Stairs"}, {"Threshold", 0.25}}};
    const QString path = home.file("Alice_1.dtspx");
    QString error;
    ASSERT_TRUE(writeSessionDataFile(path, node, results, &error)) << error.toStdString();
    const std::optional<Value> read = plist::readFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toDictionary().value("Data"), Value(results));
    EXPECT_EQ(read->toDictionary().value("Experiment"), arrayFromItems({node}).first());

    EXPECT_FALSE(writeSessionDataFile(QString(), node, results, &error));
    EXPECT_EQ(error, QStringLiteral("the session names no folder"));
}

TEST(SessionDataFile, TheHeaderNamesTheSessionOrTheTestingMode)
{
    const Dictionary properties{{"ExpID", "E1"}, {"ExpTitle", "Contrast"}};
    const QDateTime date(QDate(2024, 5, 6), QTime(10, 0));
    const Dictionary session{
        {"Subject", Dictionary{{"Name", "Alice"}}}, {"Group", "A"}, {"Session", 3}, {"Date", date}};
    EXPECT_EQ(sessionHeader(properties, session), (Dictionary{{"Subject", "Alice"},
                                                              {"Group", "A"},
                                                              {"Session", 3},
                                                              {"Date", date},
                                                              {"ExpID", "E1"},
                                                              {"ExpTitle", "Contrast"}}));

    const Dictionary testing = sessionHeader(properties, Value());
    EXPECT_EQ(testing.stringValue("Subject"), QStringLiteral("Testing Mode"));
    EXPECT_EQ(testing.stringValue("Group"), QStringLiteral("None"));
    EXPECT_EQ(testing.stringValue("Session"), QStringLiteral("0"));
    EXPECT_TRUE(testing.value("Date").isDate());
    EXPECT_EQ(testing.stringValue("ExpTitle"), QStringLiteral("Contrast"));
}

}  // namespace
}  // namespace tp
