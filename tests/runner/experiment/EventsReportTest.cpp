/*
 * Checks how the entries of a run's events reach a report file, either in one go from the event
 * tree when the report is closed or record by record while the run goes on. The file tests install
 * a mode with ReportPreference, call initEventsReport with a session and end with
 * closeEventsReport, which returns the entries of the tree whether or not a file is written. The
 * session's folder, subject and number make up the file's path, and the last tests call the
 * function that builds it directly.
 */
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/OpenStepText.h"
#include "runner/experiment/Experiment.h"
#include "runner/session/SessionFiles.h"
#include "support/runs/StandInEvent.h"
#include "support/BoundedCall.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tp {
namespace {

using test::StandInEvent;
using test::TemporaryHome;

// Installs itself as the application's services for as long as it lives, and leaves none behind
// when it goes. Two of them must not overlap, as the end of one would also remove the other; the
// tests therefore keep each in its own block or loop pass. Mode 0 writes the file at closing, 1
// writes it live, and the other modes tried, -1 and 2, write no file.
class ReportPreference : public AppServices {
public:
    explicit ReportPreference(int mode) : mode(mode) { setAppServices(this); }
    ~ReportPreference() override { setAppServices(nullptr); }
    int getTheCreateEventsReport() const override { return mode; }
    int mode;
};

// The number is a Value because sessions carry it both as a number and as text, and the path may
// start with ~.
Dictionary session(const QString& subject, const Value& number, const QString& path)
{
    return Dictionary{{"Session", number}, {"Subject", Dictionary{{"Name", subject}}}, {"Path", path}};
}

// Shortens each entry to its event's name and its number within that event, so the second entry of
// S reads "S#1" and an expected order fits on one line.
QStringList entryNames(const Array& entries)
{
    QStringList names;
    for (const Value& entry : entries)
        names << entry.toDictionary().stringValue("Name") + u'#' + entry.toDictionary().stringValue("Entry");
    return names;
}

// The text a report file holds for these entries: each record followed by a line feed.
QByteArray records(const Array& entries)
{
    QByteArray text;
    for (const Value& entry : entries)
        text += openStepText(entry).toUtf8() + '\n';
    return text;
}

class EventsReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(folder());
        auto text = StandInEvent::withEntries(EventType::Text, "T", {0}, &run);
        auto staircase = StandInEvent::withEntries(EventType::Staircase, "S", {0, 1}, &run);
        // addChild hands back a plain pointer to the child, which allows the image to be hung
        // below the procedure. Moving the staircase into the list later does not move the events
        // themselves.
        StandInEvent* procedure = staircase->addChild(StandInEvent::withEntries(EventType::NAFC, "P", {0, 1, 2}, &run));
        procedure->addChild(StandInEvent::withEntries(EventType::Image, "I", {0}, &run));
        list.push_back(std::move(text));
        list.push_back(std::move(staircase));
    }
    QString folder() const { return home.file("Data/Exp_A/Subject_Alice"); }
    // The same folder as folder(), written with ~, so the tests also cover the expansion of the
    // home directory.
    Dictionary aliceSession() const { return session("Alice", 1, "~/Data/Exp_A/Subject_Alice"); }
    QString reportPath() const { return folder() + "/Alice_1.rtspx"; }

    TemporaryHome home;
    LogCapture log;
    Experiment run;
    EventList list;
};

TEST_F(EventsReport, EntriesComeInTreeOrderAndUnknownTypesAreSkipped)
{
    // 0x777 is 1911 in decimal, a type that the report does not know. Its entry is left out and
    // the movie after it is still collected.
    list.push_back(StandInEvent::withEntries(0x777, "U", {0}, &run));
    // A single stimulus holds no children: anything under it is not collected.
    auto movie = StandInEvent::withEntries(EventType::Movie, "M", {0}, &run);
    movie->addChild(StandInEvent::withEntries(EventType::Sound, "Hidden", {0}, &run));
    list.push_back(std::move(movie));

    const Array entries = run.createReport(list, false);
    // An event's own entries come before those of its children, so the staircase is followed by
    // its procedure and then by the image.
    EXPECT_EQ(entryNames(entries), (QStringList{"T#0", "S#0", "S#1", "P#0", "P#1", "P#2", "I#0", "M#0"}));
    EXPECT_TRUE(log.contains("Unknown Event 1911 in createReport"));
}

TEST_F(EventsReport, WrittenAtTheEndOfASession)
{
    ReportPreference preference(0);
    run.initEventsReport(aliceSession());
    EXPECT_EQ(run.whenToCreateEventsReport(), 0);
    // In this mode setting up opens nothing; the file appears when the report is closed.
    EXPECT_EQ(run.getEventReportFile(), nullptr);
    EXPECT_FALSE(QFile::exists(reportPath()));

    const Array entries = run.closeEventsReport(&list);
    EXPECT_EQ(entries.count(), 7);
    // What closing returns and what it writes are the same entries in the same order.
    EXPECT_EQ(test::readFile(reportPath()), records(entries));
    EXPECT_EQ(run.getEventReportFile(), nullptr);
    EXPECT_FALSE(run.IsWarning());
}

TEST_F(EventsReport, WrittenLiveAsEventsReport)
{
    ReportPreference preference(1);
    run.initEventsReport(aliceSession());
    ASSERT_NE(run.getEventReportFile(), nullptr);
    // The live file is created at set-up, before there is a record to put in it.
    EXPECT_EQ(test::readFile(reportPath()), QByteArray());

    const Dictionary first{{"Name", "T"}, {"Onset", 0.25}};
    const Dictionary second{{"Name", "S"}, {"Trial Info", Dictionary{{"Level Value", 0.5}}}};
    list[0]->LogReport(first);
    EXPECT_EQ(test::readFile(reportPath()), records(Array{first}));  // on disk at once
    list[1]->LogReport(second);

    // Closing still collects the seven entries of the tree and returns them, but it does not write
    // them: the file keeps the two records that were logged.
    const Array entries = run.closeEventsReport(&list);
    EXPECT_EQ(entries.count(), 7);
    EXPECT_EQ(run.getEventReportFile(), nullptr);
    EXPECT_EQ(test::readFile(reportPath()), records(Array{first, second}));
    // A record goes either to the live file or to the application log, not to both.
    EXPECT_FALSE(log.contains("Report: "));
}

TEST_F(EventsReport, EntriesGoToTheApplicationLogUnlessWrittenLive)
{
    for (int mode : {0, -1, 2}) {
        ReportPreference preference(mode);
        run.initEventsReport(aliceSession());
        // The check below compares the whole log, so lines from setting up must be gone.
        log.clear();
        list[0]->LogReport(Dictionary{{"Name", "T"}});
        EXPECT_EQ(log.lines(), QStringList{"Report: " + describe(Dictionary{{"Name", "T"}})}) << mode;
        EXPECT_EQ(run.closeEventsReport(&list).count(), 7) << mode;
        // Mode 0 is the one of the three that writes a file, and it does so from the tree; the
        // record logged above went to the log alone.
        EXPECT_EQ(QFile::exists(reportPath()), mode == 0) << mode;
        // A file left by mode 0 would be taken for one written by the modes after it.
        QFile::remove(reportPath());
    }
}

TEST_F(EventsReport, ARunThatReportedNothingLeavesNoEmptyFile)
{
    // Live, the file opened at set-up goes again when the run stops before any record, as a run
    // whose set-up fails does; at the end, nothing to write makes no file.
    const EventList nothing;
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ReportPreference preference(mode);
        run.initEventsReport(aliceSession());
        // Closes the live file without collecting entries. In mode 0 there is none open, and the
        // call has no effect on the folder.
        run.closeLiveEventsReport();
        EXPECT_FALSE(QFile::exists(reportPath()));
        run.initEventsReport(aliceSession());
        EXPECT_EQ(run.closeEventsReport(&nothing).count(), 0);
        EXPECT_FALSE(QFile::exists(reportPath()));
        // Closing again, now without a list, is allowed and gives no entries.
        EXPECT_EQ(run.closeEventsReport(nullptr).count(), 0);
        EXPECT_TRUE(QDir(folder()).isEmpty());
        EXPECT_FALSE(run.IsWarning());
    }
}

TEST_F(EventsReport, ARunWithoutASessionWritesNoFile)
{
    ReportPreference preference(0);
    // Without a session there is no path to write to, yet the entries are still collected and
    // returned for the results.
    run.initEventsReport(Value());
    EXPECT_EQ(run.closeEventsReport(&list).count(), 7);
    EXPECT_TRUE(QDir(folder()).isEmpty());
    EXPECT_EQ(run.closeEventsReport(nullptr).count(), 0);
}

TEST_F(EventsReport, AFolderThatCannotBeWrittenGivesOneWarningNamingTheFile)
{
    // SetUp creates the folder of Alice alone, so this one does not exist. Setting up a report
    // does not create it, which makes the opening of the file fail.
    const Dictionary missing = session("Alice", 1, "~/Data/Exp_A/Missing");
    const QString missingPath = home.file("Data/Exp_A/Missing/Alice_1.rtspx");
    {
        ReportPreference preference(0);
        run.initEventsReport(missing);
        EXPECT_EQ(run.closeEventsReport(&list).count(), 7);  // the results still get the entries
        EXPECT_TRUE(log.contains("Cannot create report in closeExperiment!"));
        EXPECT_TRUE(log.lines().contains("The events report could not be written to '" + missingPath + "'!"));
    }
    {
        ReportPreference preference(1);
        run.initEventsReport(missing);
        // A null file is what sends the record below to the application log.
        EXPECT_EQ(run.getEventReportFile(), nullptr);
        log.clear();
        list[0]->LogReport(Dictionary{{"Name", "T"}});  // not lost: the application log keeps it
        EXPECT_TRUE(log.contains("Report: "));
    }
    EXPECT_FALSE(QFile::exists(missingPath));
    EXPECT_EQ(run.warningCount(), 1);  // the same warning twice in a row shows once
    EXPECT_TRUE(run.IsWarning());
    EXPECT_FALSE(run.IsError());
}

TEST_F(EventsReport, OuterNamesStayInsideTheSessionFolder)
{
    ReportPreference preference(0);
    run.initEventsReport(session("../x", "2/3", "~/Data/Exp_A/Subject_Alice"));
    run.closeEventsReport(&list);
    // Each dot and slash is replaced by an underscore: "../x" becomes "___x" and "2/3" becomes
    // "2_3". Hidden files are listed too, as a name that kept its leading dot would otherwise go
    // unseen.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"___x_2_3.rtspx"});
    EXPECT_TRUE(QDir(home.file("Data/Exp_A")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(SessionFiles, PathFromTheSessionFolderSubjectAndNumber)
{
    TemporaryHome home;
    EXPECT_EQ(sessionFilePath(session("Alice", 3, "~/Data"), "dtspx"), home.file("Data/Alice_3.dtspx"));
    // The number may be text, and a slash at the end of the folder is not doubled.
    EXPECT_EQ(sessionFilePath(session("Alice", "12", "/tmp/s/"), "txt"), "/tmp/s/Alice_12.txt");
    // An empty folder gives an empty path, so no file ends up in the working directory by chance.
    EXPECT_EQ(sessionFilePath(session("Alice", 3, ""), "rtspx"), QString());
}

// Subject names and session numbers from outside, however hostile: every file of the session is
// written inside the session folder, under a name of its own.
TEST(SessionFiles, HostileNamesStayInsideTheSessionFolder)
{
    TemporaryHome home;
    const QString folder = home.file("Data/Exp");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A leading colon marks a Qt resource path, and dots and slashes could lead out of the folder.
    // Two names contain a null character; fromUtf8 gets the length 3 so that it does not stop
    // there. The names of 300 characters exceed the usual limit of 255 bytes, the accented one by
    // more, as each of its letters takes two bytes in UTF-8. The last three differ in case alone.
    const QString names[] = {":x", ":Anna", "/x", "..", ".", "x/../../y", "../../etc/passwd",
                             QString(u'\0') + "x", QString::fromUtf8("a\0b", 3), ":/icons", "~", "$HOME",
                             QString(300, u'n'), QString(300, QChar(0x00e9)), "Anna", "anna", "ANNA"};
    QStringList written;
    for (const QString& name : names) {
        for (const Value& number : {Value(3), Value(QStringLiteral(":2")), Value(QStringLiteral("../1"))}) {
            QString path;
            test::callWithin(std::chrono::seconds(5), "the session path of " + name.left(20).toStdString(),
                             [&] { path = sessionFilePath(session(name, number, folder), "dtspx"); });
            EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << path.toStdString();
            const QString fileName = QFileInfo(path).fileName();
            EXPECT_FALSE(fileName.startsWith(u':') || fileName.startsWith(u'.')) << path.toStdString();
            QFile file(path);
            // Creating the file proves that the file system accepts the name; one that is too long
            // or holds a null character would fail here.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.close();
            written << fileName;
        }
    }
    written.removeDuplicates();
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // There must be as many files as distinct names. If the disk took two names for the same file,
    // such as "Anna" and "anna", the folder would hold fewer.
    EXPECT_EQ(entries.size(), written.size());
    for (const char* name : {"Anna_3.dtspx", "anna_3.dtspx", "ANNA_3.dtspx"})
        EXPECT_TRUE(entries.contains(name)) << name;
    EXPECT_EQ(QDir(home.file("Data")).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Other files may lie in the home folder, so only those with the session's extension count.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter("dtspx"), QStringList());
}

}  // namespace
}  // namespace tp
