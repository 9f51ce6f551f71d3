// Session data files added to the result tree and items removed from it.

#include "data/results/PlotterDataSource.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/values/PropertyListIO.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/data/RecordingOutline.h"
#include "support/data/ResultRecords.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tp {
namespace {

using test::col;

// Checks how session files enter the result tree, how bad ones are refused and how items leave
// again. The fixture writes small property list files into a temporary home, passes them to
// PlotterDataSource directly or through a scripted file panel, and reads the outcome from the
// experiments list, the log and the recording outline. Preferences live in a dictionary here, so
// the tests can set the chooser's folder and see what the source stores back. These services are
// installed globally for the length of a test.
class PreferenceServices : public AppServices {
public:
    Dictionary prefs;
    Value getPrefsForKey(const QString& key) const override { return prefs.value(key); }
    void setPrefsObject(const Value& object, const QString& key) override
    {
        // A null object means that the key is to be removed, so a later lookup finds no entry
        // instead of a stored null.
        if (object.isNull())
            prefs.remove(key);
        else
            prefs.setValue(key, object);
    }
};

class SessionImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.setOutline(&outline);
        setAppServices(&services);
    }
    // The global pointer refers to a fixture member, so it must be cleared before the fixture is
    // destroyed.
    void TearDown() override { setAppServices(nullptr); }

    // A session data file of subject and session number, as the runner writes it; its base path.
    QString writeSession(const QString& subject, const QString& session, bool withData = true)
    {
        // Subject name and group are joined on import, so "Ann" in "Controls" is listed as "Ann
        // (Controls)".
        const Dictionary description{{"Session", session},
                                     {"Subject", Dictionary{{"Name", subject}}},
                                     {"Group", "Controls"},
                                     {"Date", QDateTime(QDate(2024, 5, 6), QTime(10, 30))}};
        const Dictionary node{{"Name", "Contrast"},
                              {"Kind", "Experiment"},
                              {"Properties", Dictionary{{"Session", description}, {"ExpID", "E7"}, {"ExpTitle", "Contrast"}}}};
        Dictionary content{{"Experiment", node}};
        // Without the Data entry the file is still a valid property list but holds no results,
        // which is the damaged file of the three-file test.
        if (withData)
            content.setValue("Data", Array{Dictionary{{"MethodName", "Stairs"}, {"Threshold", col(Array{3, 2, 3})}}});
        const QString base = home.file(QStringLiteral("%1_%2").arg(subject, session));
        // A fatal ASSERT needs a function returning void, so this helper uses EXPECT and still
        // returns the base path. That path has no extension because importDataFile is called
        // without one.
        EXPECT_TRUE(plist::writeFile(base + ".dtspx", content));
        return base;
    }
    QStringList titles() const
    {
        // Follows the list's own order, so callers can check positions as well as the count.
        QStringList out;
        for (const Value& v : source.experimentsList())
            out << v.toDictionary().stringValue("SubjectName") + " " + v.toDictionary().stringValue("SessionName");
        return out;
    }

    test::TemporaryHome home;
    PreferenceServices services;
    test::RecordingOutline outline;
    test::ScriptedDialogs dialogs;
    PlotterDataSource source;
    LogCapture log;
};

TEST_F(SessionImport, ASessionFileWithItsEventsReportBecomesOneItem)
{
    const QString base = writeSession("Ann", "3");
    // The report shares the session's base path and differs only in extension; importing the base
    // path is enough to pick it up.
    QFile report(base + ".rtspx");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    // Unquoted values in this property list form are strings, so StartTime comes back as "1" and
    // not as a number.
    report.write("{\n    Name = Stairs;\n    StartTime = 1;\n}\n");
    report.close();

    EXPECT_EQ(source.importDataFile(base), 0);
    EXPECT_TRUE(log.contains("Importing session data from: " + base));
    ASSERT_EQ(source.experimentsList().count(), 1);
    const Dictionary experiment = source.experimentsList().first().toDictionary();
    EXPECT_EQ(experiment.value("SubjectName"), Value("Ann (Controls)"));
    EXPECT_EQ(experiment.value("TitleName"), Value("E7 - Contrast"));
    // The report becomes the last table, with one column per key and here one row.
    const Array tables = experiment.arrayValue("Data");
    EXPECT_EQ(tables.last().toDictionary().value("Data"), Value(Dictionary{{"Name", col(Array{"Stairs"})},
                                                                           {"StartTime", col(Array{"1"})}}));
    EXPECT_EQ(outline.refreshes, 1);

    // A repeated import still reports success but adds no second item. By then the outline has
    // been deselected once.
    EXPECT_EQ(source.importDataFile(base), 0) << "the same session again";
    EXPECT_EQ(source.experimentsList().count(), 1);
    EXPECT_EQ(outline.deselections, 1);
}

TEST_F(SessionImport, FilesThatCannotBeReadOrHoldNoSession)
{
    // The loop wraps the first array maximumNesting + 10 times, so the list alone is already
    // deeper than the reader's bound.
    Value nested = Array{};
    for (int depth = 0; depth < plist::maximumNesting + 10; ++depth)
        nested = Array{nested};
    // The codes split by stage: bytes that do not yield a root dictionary are unreadable, while a
    // dictionary whose Data is absent or not a list is malformed.
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"nested past the reader's bound", plist::toData(Dictionary{{"Experiment", Dictionary{}}, {"Data", nested}}),
         SessionImportTarget::fileUnreadable},
        {"not a property list", "hello", SessionImportTarget::fileUnreadable},
        {"a root that is no dictionary", plist::toData(Array{1, 2}), SessionImportTarget::fileUnreadable},
        {"no results", plist::toData(Dictionary{{"Experiment", Dictionary{}}}), SessionImportTarget::fileMalformed},
        {"results that are no list",
         plist::toData(Dictionary{{"Experiment", Dictionary{}}, {"Data", "oops"}}), SessionImportTarget::fileMalformed},
    };
    for (const auto& c : cases) {
        const QString base = home.file("Bad");
        // The cases share one file name, each overwriting the last; the case's name in the failure
        // message tells them apart.
        home.writeFile("Bad.dtspx", c.bytes);
        EXPECT_EQ(source.importDataFile(base), c.code) << c.name;
    }
    EXPECT_EQ(source.importDataFile(home.file("Missing")), SessionImportTarget::fileUnreadable);
    EXPECT_TRUE(source.experimentsList().isEmpty());
    EXPECT_TRUE(log.contains("The selected data file '" + home.file("Bad") + "' is not correctly formatted"));

    QFile big(home.file("Big.dtspx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 65 shifted by 20 bits is 68,157,440 bytes, one MiB over the bound. The return code is the
    // same as for other unreadable files, so the log line is what proves the size was the reason.
    ASSERT_TRUE(big.resize(qint64(65) << 20));
    big.close();
    EXPECT_EQ(source.importDataFile(home.file("Big")), SessionImportTarget::fileUnreadable);
    EXPECT_TRUE(log.contains("larger than 64 MiB and is not read"));
}

TEST_F(SessionImport, OfThreeChosenFilesADamagedOneIsLoggedAndTheOthersAdded)
{
    const QString first = writeSession("Ann", "1");
    // Placed in the middle so that the test shows the import carrying on after a failure, not
    // merely keeping what came before it.
    const QString damaged = writeSession("Bob", "2", false);
    const QString third = writeSession("Cid", "3");
    dialogs.filesPanelAnswers.push_back({first + ".dtspx", damaged + ".dtspx", third + ".dtspx"});
    source.addDataSet();
    EXPECT_EQ(titles().size(), 2);
    // Files are taken in the chosen order and the newest goes to the front, so Ann, Bob, Cid ends
    // as Cid, Ann.
    EXPECT_TRUE(titles().at(0).startsWith("Cid")) << "newest first";
    EXPECT_TRUE(titles().at(1).startsWith("Ann"));
    EXPECT_TRUE(log.contains(QStringLiteral("Problem occurred while importing data file (error #1794): %1.dtspx").arg(damaged)));

    // The single queued answer is used up, so the panel now behaves as cancelled.
    source.addDataSet();
    EXPECT_EQ(titles().size(), 2) << "a cancelled panel adds nothing";
}

TEST_F(SessionImport, TheChooserOpensInTheDataFolder)
{
    // No panel answers are queued in this test, so nothing is imported and just the starting
    // folder counts. It goes through three stages: a usable preference, a preference naming a
    // plain file, and a default folder that cannot be made.
    const QString folder = home.file("Sessions");
    QDir().mkpath(folder);
    services.prefs.setValue("defaultdirectory", folder);
    source.addDataSet();
    EXPECT_EQ(dialogs.panelStarts.last(), folder);

    home.writeFile("NotAFolder", "x");
    services.prefs.setValue("defaultdirectory", home.file("NotAFolder"));
    source.addDataSet();
    EXPECT_EQ(dialogs.panelStarts.last(), paths::defaultDataFolder());
    EXPECT_TRUE(QFileInfo(paths::defaultDataFolder()).isDir()) << "made when missing";
    // The unusable preference is replaced by the fallback folder, not merely ignored for this one
    // call.
    EXPECT_EQ(services.prefs.value("defaultdirectory"), Value(paths::defaultDataFolder()));

    QDir(paths::defaultDataFolder()).removeRecursively();
    // A plain file now occupies the default folder's name, so the folder cannot be created and the
    // desktop is the last resort. cleanPath removes a trailing slash, which would keep the path
    // from being opened as a file.
    QFile blocker(QDir::cleanPath(paths::defaultDataFolder()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The previous stage stored the default folder as the preference; removing it makes this stage
    // start with none.
    services.prefs.remove("defaultdirectory");
    source.addDataSet();
    EXPECT_EQ(dialogs.panelStarts.last(), paths::desktop());
    EXPECT_TRUE(log.contains("already exists but is not a folder"));
}

TEST_F(SessionImport, SelectedItemsAreRemovedWithWhatTheyHold)
{
    source.importDataFile(writeSession("Ann", "1"));
    source.importDataFile(writeSession("Bob", "2"));
    ASSERT_EQ(source.experimentsList().count(), 2);
    // The newest import comes first, so Bob is at 0 and Ann at 1.
    const Dictionary bob = source.experimentsList().at(0).toDictionary();
    const Dictionary ann = source.experimentsList().at(1).toDictionary();

    outline.selection = {bob.arrayValue("DataSets").first().toDictionary()};
    source.removeDataSet();
    EXPECT_EQ(source.experimentsList().count(), 2);
    // This dictionary was fetched before the removal and still shows it, so it shares its contents
    // with the tree and is no separate copy.
    EXPECT_TRUE(bob.arrayValue("DataSets").isEmpty()) << "the group alone";
    EXPECT_TRUE(outline.selection.empty());

    // Ann and a group inside her are selected together; removing both must cost one experiment and
    // leave Bob's alone.
    outline.selection = {ann, ann.arrayValue("DataSets").first().toDictionary()};
    source.removeDataSet();
    ASSERT_EQ(source.experimentsList().count(), 1);
    EXPECT_EQ(source.experimentsList().first().toDictionary().value("SubjectName"), Value("Bob (Controls)"));

    // The first item carries the mark itself and goes. The second has it inside Data, which is not
    // searched, so one of the two remains.
    Array marked{Dictionary{{"Delete", "YES"}}, Dictionary{{"Data", Dictionary{{"Delete", "YES"}}}}};
    PlotterDataSource::removeObjectsWithKey("Delete", marked);
    EXPECT_EQ(marked.count(), 1) << "only items and their data sets are looked into";
}

}  // namespace
}  // namespace tp
