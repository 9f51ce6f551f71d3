// The session data text of result items, the export file stems, and the text file a run's end has
// the analysis window write.

#include "data/results/PlotterDataSource.h"
#include "data/results/SessionDataText.h"
#include "model/files/Log.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/data/RecordingOutline.h"
#include "support/data/ResultRecords.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::col;

// Builds one experiment as a dictionary and checks the text, the file stem and the written files
// that come from it. The pure text tests compare sessionDataText with literal strings, and the
// fixture tests put the same experiment into a recording outline's selection and let
// PlotterDataSource write it below a temporary home. The two expected constants match this
// function's default values, so a change to the titles or columns here has to be made there too.
// Dialog answers are queued beforehand, so a prompt gets its reply without a user.
Dictionary experiment(const QString& subject = "Ann (group #1)")
{
    return Dictionary{{"ObjectType", "Experiment"},
                      {"TitleName", "E1 - Contrast"},
                      {"SubjectName", subject},
                      {"SessionName", "#3 (02/05/12, 10:11:12)"},
                      {"Data", Array{Dictionary{{"Name", "Trials"}, {"Data", Dictionary{{"A", col({1, 3})}, {"B", col({2})}}}},
                                     Dictionary{{"Name", "Events"}, {"Data", Dictionary{}}},
                                     Dictionary{{"Name", "Mean"}, {"Data", Dictionary{{"X", col({5})}}}}}},
                      {"DataSets", Array{}}};
}

// The group and session lines keep their parentheses here; it is the file stem that shortens them.
const QString kTitles = "TESSAPHORINE SESSION DATA\n\nE1 - Contrast\nAnn (group #1)\n#3 (02/05/12, 10:11:12)\n";
// Column B is one value shorter than A, so its second row is an empty cell that still ends in a
// tab: 3, tab, tab. The Events table has no columns and leaves no trace, not even its name.
const QString kTables = "\nTrials\nA\tB\t\n1\t2\t\n3\t\t\n\n"
                        "\nMean\nX\t\n5\t\n\n";

TEST(SessionDataText, AnExperimentGivesItsTitlesThenEachTableAndAnEmptyLine)
{
    EXPECT_EQ(sessionDataText(experiment()), kTitles + kTables);
}

TEST(SessionDataText, GroupsFollowWithTheirOwnTablesAndConditionLines)
{
    Dictionary item = experiment();
    // The nested Track data set is there to show that the text stops at the group: its title does
    // not appear in the expected output.
    const Dictionary stairs{{"ObjectType", "Group"}, {"TitleName", "Stairs"}, {"Data", Dictionary{{"T", col({3, 2})}}},
                            {"DataSets", Array{Dictionary{{"ObjectType", "DataSet"}, {"TitleName", "Track"}}}}};
    // Unlike Stairs, this group has subject and session names, which become two extra lines
    // between its title and its columns.
    const Dictionary condition{{"ObjectType", "Group"},
                               {"TitleName", "Design"},
                               {"SubjectName", "Condition: C1"},
                               {"SessionName", "Contrast"},
                               {"Data", Dictionary{{"P", col({0.5})}}}};
    item.setValue("DataSets", Array{stairs, condition});
    EXPECT_EQ(sessionDataText(item), kTitles + kTables + "\nStairs\nT\t\n3\t\n2\t\n\n"
                                         + "\nDesign\nCondition: C1\nContrast\nP\t\n0.5\t\n\n");
    // On its own, a group gets the heading that an experiment would have supplied; the rest of its
    // text is the same as inside the experiment.
    EXPECT_EQ(sessionDataText(condition), "TESSAPHORINE SESSION DATA\n\nDesign\nCondition: C1\nContrast\nP\t\n0.5\t\n\n");
    // A data set's columns come from RawData, not from Data as in the other two kinds. An unknown
    // kind still gives the heading line.
    const Dictionary dataSet{{"ObjectType", "DataSet"}, {"TitleName", "Track"}, {"RawData", Dictionary{{"L", col({7})}}}};
    EXPECT_EQ(sessionDataText(dataSet), "TESSAPHORINE SESSION DATA\n\nTrack\nL\t\n7\t\n\n");
    EXPECT_EQ(sessionDataText(Dictionary{{"ObjectType", "Other"}}), "TESSAPHORINE SESSION DATA\n");
}

TEST(SessionDataText, FileStemsNameIdentifierSubjectAndSessionAndStayInTheFolder)
{
    // The stem takes E1 from before the dash, drops "(group #1)" and cuts the session at its date,
    // leaving #3. The next case shows that other parentheses, such as "(Left)", survive.
    EXPECT_EQ(sessionDataFileStem(experiment()), "Exp_E1_Subject_Ann_Session_#3");
    EXPECT_EQ(sessionDataFileStem(experiment("Ann (Left)")), "Exp_E1_Subject_Ann (Left)_Session_#3");
    const QString folder = QDir::cleanPath(QDir::tempPath() + "/exports");
    // The subject carries "../" steps. If its slashes reached the stem, cleanPath would fold them
    // and the file's folder would no longer equal the cleaned export folder.
    const QString path = folder + '/' + sessionDataFileStem(experiment("../../x (group #2)")) + ".txt";
    EXPECT_EQ(QFileInfo(QDir::cleanPath(path)).absolutePath(), folder) << path.toStdString();
}

// Members are destroyed in reverse order, so the source goes before the outline it was given a
// pointer to. Keep the outline declared above the source.
class SessionDataFile : public ::testing::Test {
protected:
    void SetUp() override { source.setOutline(&outline); }

    test::TemporaryHome home;
    test::RecordingOutline outline;
    test::ScriptedDialogs dialogs;
    PlotterDataSource source;
    LogCapture log;
};

TEST_F(SessionDataFile, TheSelectedItemIsWrittenInLatin1)
{
    outline.selection = {experiment("Zoë (group #1)")};
    const QString path = home.file("Zoe_3.txt");
    source.saveSessionDataForPath(path);
    QString expected = kTitles + kTables;
    // "ë" is one byte in Latin-1 but two in UTF-8, so comparing raw bytes tells the two encodings
    // apart.
    expected.replace("Ann", QString::fromUtf8("Zoë"));
    EXPECT_EQ(test::readFile(path), expected.toLatin1());
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(SessionDataFile, NothingIsWrittenWithoutASelection)
{
    const QString path = home.file("none.txt");
    source.saveSessionDataForPath(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    // An absent value, rather than an empty string, tells the caller that there is nothing to
    // save.
    EXPECT_FALSE(source.createSessionDataString().has_value());
}

TEST_F(SessionDataFile, AFailedWriteKeepsTheOldFileAndAlerts)
{
    const QString path = home.writeFile("Ann_3.txt", "old text");
    outline.selection = {experiment()};
    {
        // Sixteen bytes are fewer than the 25 characters of the heading, so the write cannot
        // complete. The block lifts the limit before the file is read back and checked.
        test::FileSizeLimit limit(16);
        source.saveSessionDataForPath(path);
    }
    EXPECT_EQ(test::readFile(path), "old text");
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_TRUE(dialogs.alerts.front().message.contains(path));
}

TEST_F(SessionDataFile, TwoRowsOfOneSessionExportOneFileInTheChosenFolder)
{
    const QString folder = home.file("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Three rows give two stems, since both Ann rows yield the same name. The listing below is
    // compared in QDir's default name order.
    outline.selection = {experiment(), experiment(), experiment("Bob (group #2)")};
    dialogs.panelAnswers.push_back(folder);
    source.exportSessionData("Export as Text File");
    EXPECT_EQ(dialogs.panelPrompts, QStringList{"Select Destination Folder"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"Exp_E1_Subject_Ann_Session_#3.txt", "Exp_E1_Subject_Bob_Session_#3.txt"}));
    EXPECT_EQ(test::readFile(folder + "/Exp_E1_Subject_Ann_Session_#3.txt"), (kTitles + kTables).toLatin1());
}

TEST_F(SessionDataFile, SpreadsheetExportsTakeTheFirstFreeTemporaryNameAndJoinByStem)
{
    const QString documents = home.file("Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    // With tsptmp.xls and tsptmp1.xls taken, the next free name is tsptmp2.xls. The later Numbers
    // export uses .txt, where nothing is taken, so it gets the plain tsptmp.txt.
    home.writeFile("Documents/tsptmp.xls", "");
    home.writeFile("Documents/tsptmp1.xls", "");
    QStringList opened;
    // The replacement opener records the path instead of starting a spreadsheet program, which
    // also lets the test count launches.
    source.setFileOpener([&](const QString& path) { opened << path; });
    // Bob is selected first on purpose: the joined text must follow the stems' order, not the
    // selection's. Each item has a line break before and after it, hence two between Ann and Bob.
    outline.selection = {experiment("Bob (group #2)"), experiment()};
    source.exportSessionData("Excel");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.front()).fileName(), "tsptmp2.xls");
    QString bob = kTitles + kTables;
    bob.replace("Ann (group #1)", "Bob (group #2)");
    EXPECT_EQ(test::readFile(opened.front()), ("\n" + kTitles + kTables + "\n\n" + bob + "\n").toLatin1())
        << "Ann's stem comes before Bob's";
    source.exportSessionData("Numbers");
    EXPECT_EQ(QFileInfo(opened.back()).fileName(), "tsptmp.txt");
    // An unknown export title opens nothing, so the count stays at the two earlier launches.
    source.exportSessionData("Other");
    EXPECT_EQ(opened.size(), 2);
}

}  // namespace
}  // namespace tp
