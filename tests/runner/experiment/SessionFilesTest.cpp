// What a session's files hold: the data file with the experiment tree and the result records, read
// back, and the header the results view shows for a session or for the testing mode. A declined
// session's files move aside whole, replacing nothing.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "runner/session/SessionFiles.h"
#include "support/runs/ExperimentSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QByteArray declinedFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(DeclinedSessionFiles, MoveWholeIntoTheDeclinedFolderAndReplaceNothing)
{
    test::TemporaryHome home;
    const QString folder = "Exp_E1/Subject_ANN/";
    for (const char* name : {"ANN_1.dtspx", "ANN_1.rtspx", "ANN_1.ltspx", "ANN_10.dtspx", "ANN_1"})
        home.writeFile(folder + name, QByteArray("of ") + name);
    // A declined session 1 of before (files copied back by hand, say) already holds the name.
    home.writeFile(folder + "Declined sessions/ANN_1.dtspx", "an earlier session 1");
    const QString base = home.file(folder + "ANN_1");
    const QString aside = home.file(folder + "Declined sessions/");

    QString error;
    const std::optional<QStringList> moved = moveDeclinedSessionFiles(base, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_EQ(*moved, QStringList({aside + "ANN_1 (2).dtspx", aside + "ANN_1 (2).ltspx", aside + "ANN_1 (2).rtspx"}));
    for (const char* extension : {"dtspx", "rtspx", "ltspx"}) {
        EXPECT_FALSE(QFileInfo::exists(base + '.' + extension)) << extension;
        EXPECT_EQ(declinedFileText(aside + "ANN_1 (2)." + extension), QByteArray("of ANN_1.") + extension);
    }
    EXPECT_EQ(declinedFileText(aside + "ANN_1.dtspx"), "an earlier session 1");
    // Another session's file, and a file that is no session's, stay.
    EXPECT_EQ(declinedFileText(home.file(folder + "ANN_10.dtspx")), "of ANN_10.dtspx");
    EXPECT_EQ(declinedFileText(base), "of ANN_1");

    // A session without files moves nothing.
    const std::optional<QStringList> none = moveDeclinedSessionFiles(home.file(folder + "ANN_7"), &error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST(DeclinedSessionFiles, StayWholeInPlaceWhenTheyCannotBeMoved)
{
    test::TemporaryHome home;
    home.writeFile("Subject_ANN/ANN_2.dtspx", "data");
    home.writeFile("Subject_ANN/ANN_2.rtspx", "report");
    // A file stands where the folder would be made.
    home.writeFile("Subject_ANN/Declined sessions", "a file");
    QString error;
    EXPECT_FALSE(moveDeclinedSessionFiles(home.file("Subject_ANN/ANN_2"), &error));
    EXPECT_TRUE(error.contains("could not be made")) << error.toStdString();
    EXPECT_EQ(declinedFileText(home.file("Subject_ANN/ANN_2.dtspx")), "data");
    EXPECT_EQ(declinedFileText(home.file("Subject_ANN/ANN_2.rtspx")), "report");

    // A file that cannot be moved puts back those moved before it: here the last in name order, whose
    // name is as long as a name may be, so that " (2)" makes it too long.
    QFile::remove(home.file("Subject_ANN/Declined sessions"));
    home.writeFile("Subject_ANN/Declined sessions/ANN_2.ltspx", "an earlier session 2");
    const QString longest = "ANN_2." + QString(249, u'z');
    home.writeFile("Subject_ANN/" + longest, "");
    error.clear();
    EXPECT_FALSE(moveDeclinedSessionFiles(home.file("Subject_ANN/ANN_2"), &error));
    EXPECT_TRUE(error.contains("could not be moved")) << error.toStdString();
    EXPECT_EQ(declinedFileText(home.file("Subject_ANN/ANN_2.dtspx")), "data");
    EXPECT_EQ(declinedFileText(home.file("Subject_ANN/ANN_2.rtspx")), "report");
    EXPECT_TRUE(QFileInfo::exists(home.file("Subject_ANN/" + longest)));
    EXPECT_EQ(QDir(home.file("Subject_ANN/Declined sessions")).entryList(QDir::Files), QStringList{"ANN_2.ltspx"});
}

}  // namespace
}  // namespace tp
