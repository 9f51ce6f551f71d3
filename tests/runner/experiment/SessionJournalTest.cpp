// The session journal and its recovery: entries kept in the events report's text form and written
// with a durable mark at each trial's end, nothing written or allocated while a trial's entries
// wait, and journals left by a run that never closed (whole, cut anywhere, empty, not a journal)
// turned into exactly their whole trials.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/OpenStepText.h"
#include "model/values/PropertyListIO.h"
#include "runner/experiment/SessionRecovery.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/SessionJournal.h"
#include "support/AllocationCount.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"
#include "support/runs/ExperimentSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tp {
namespace {

// Runs session journals through writing, failing and recovery in a temporary home, comparing the
// files byte for byte or read back. A journal is opened with a session, a header and the
// experiment tree, takes entries by append(), makes them count with endTrial(), and is closed
// either keeping or removing its file. Recovery then turns a kept journal into an events report
// and a data file in the same folder. The last argument of open() decides where entries lie: false
// puts them in the journal, true leaves them to a live report whose record count each mark
// carries. The fixture's folder is where session() points, so a test that changes it moves its
// journals too.
Dictionary session(const QString& folder)
{
    return Dictionary{{"Path", folder}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Group", "Controls"}, {"Session", 4}};
}

// The entry a forced-choice trial reports, at a staircase level.
Dictionary choiceEntry(double level, const QString& response, double rt)
{
    // Recovery groups these entries by the value of [LEVEL], one data record a level, and gathers
    // Response and stimulusRT there as the measurements Response and RT.
    return Dictionary{{"Kind", "Procedure"},
                      {"Name", "Choice"},
                      {"Response", response},
                      {"stimulusRT", rt},
                      {"Variables", Dictionary{{"[LEVEL]", level}}}};
}

// A method's entry beside the choice makes two entries a trial, which the counts below rely on. It
// adds no record of its own to the recovered data.
Dictionary stairsEntry(int trial)
{
    return Dictionary{{"Kind", "Method"}, {"Name", "Stairs"}, {"Index Trial", trial}};
}

// A file that cannot be opened reads as empty, so tests that care whether a file is there ask
// QFileInfo::exists as well.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own home with the session's folder already made, since opening a journal in a
// missing folder fails.
class SessionJournalTest : public ::testing::Test {
protected:
    SessionJournalTest()
    {
        folder = home.file("Exp_E1/Subject_ANN");
        QDir().mkpath(folder);
    }

    // A journal of the trials (each a list of entries), written by the journal itself.
    QString writeJournal(const std::vector<std::vector<Dictionary>>& trials)
    {
        SessionJournal journal(log);
        // The false keeps the entries in the journal itself, so recovery needs no report beside
        // it.
        EXPECT_TRUE(journal.open(session(folder), Dictionary{{"Subject", "Ann"}, {"ExpTitle", "Study"}, {"Session", 4}},
                                 test::experimentNode(Dictionary{{"ExpID", "E1"}}), false));
        int number = 0;
        for (const auto& entries : trials) {
            for (const Dictionary& entry : entries)
                journal.append(entry);
            // Trials are numbered from 1. The 0 is the count of live report records, of which
            // there are none here.
            journal.endTrial(++number, 0);
        }
        const QString path = journal.path();
        // Closing with false leaves the file in place, as a run that never closed would; true
        // would remove it.
        journal.close(false);
        return path;
    }

    std::vector<std::vector<Dictionary>> threeTrials() const
    {
        // The three levels differ, so a full recovery gives three data records, and a recovery of
        // two trials gives two.
        return {{choiceEntry(0.5, "Hit", 0.41), stairsEntry(1)},
                {choiceEntry(0.4, "Miss", 0.52), stairsEntry(2)},
                {choiceEntry(0.45, "Hit", 0.38), stairsEntry(3)}};
    }

    test::TemporaryHome home;
    QString folder;
    ExperimentLog log;
};

TEST_F(SessionJournalTest, EntriesWaitUntilTheTrialEndsThenLieInTheReportFormWithTheMark)
{
    SessionJournal journal(log);
    ASSERT_TRUE(journal.open(session(folder), Dictionary{{"Subject", "Ann"}}, test::experimentNode({}), false));
    EXPECT_EQ(journal.path(), QDir(folder).filePath("Ann_4.journal"));
    // The header is already in the file once open() returns, so this size is the baseline for
    // showing that append() writes nothing.
    const qint64 headerOnly = QFileInfo(journal.path()).size();
    // Both entries are built before the counting starts, so that only what append() allocates is
    // counted.
    const Dictionary entry = choiceEntry(0.5, "Hit", 0.41);
    const Dictionary step = stairsEntry(1);

    test::AllocationCount::start();
    journal.append(entry);
    journal.append(step);
    test::AllocationCount::stop();
    EXPECT_EQ(test::AllocationCount::count(), 0);
    EXPECT_EQ(QFileInfo(journal.path()).size(), headerOnly);

    journal.endTrial(1, 0);
    // The mark is in the file when the trial's end returns (written with fdatasync, not buffered).
    const QByteArray bytes = contentsOf(journal.path());
    // The number after "entry" is the length of the text in UTF-8 bytes, not in characters, so it
    // is taken from the encoded text.
    const QByteArray text = openStepText(entry).toUtf8();
    EXPECT_TRUE(bytes.contains("entry " + QByteArray::number(text.size()) + '\n' + text + '\n'));
    // The mark names trial 1 and its two entries, and nothing may follow it.
    EXPECT_TRUE(bytes.endsWith("trial 1 2\n"));
    EXPECT_FALSE(log.IsWarning());

    journal.close(true);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("Ann_4.journal")));
}

// A journal that cannot be made or written says why for the runner to tell, logs nothing of its
// own to the run log, and leaves no file once closed: a folder that is missing, and a file whose
// writes fail as on a full disk (a link to /dev/full, which any user can make).
TEST_F(SessionJournalTest, AJournalThatCannotBeOpenedSaysWhyAndLeavesNoFile)
{
    // The link stands at the journal's own name, so opening succeeds through it and the first
    // bytes to reach the device fail with "No space left on device".
    ASSERT_TRUE(QFile::link("/dev/full", QDir(folder).filePath("Ann_4.journal")));
    struct Case {
        const char* what;
        QString folder;
        const char* error;
    };
    const Case cases[] = {
        {"a missing folder", home.file("missing/folder"), "No such file or directory"},
        {"a full disk", folder, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionJournal journal(log);
        EXPECT_FALSE(journal.open(session(c.folder), Dictionary(), test::experimentNode({}), false));
        EXPECT_EQ(journal.failure(), QString::fromLatin1(c.error));
        EXPECT_EQ(journal.path(), QDir(c.folder).filePath("Ann_4.journal"));
        // A run goes on making these calls after a failed open, so they must do nothing that
        // reaches the run log.
        journal.append(stairsEntry(1));
        journal.endTrial(1, 0);
        journal.close(true);
        // QFileInfo::exists follows a link and says nothing of the link itself, so the link is
        // asked about separately.
        EXPECT_FALSE(QFileInfo(QDir(c.folder).filePath("Ann_4.journal")).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(QDir(c.folder).filePath("Ann_4.journal")));
        // Nothing was kept, so there is no note to show about finished trials.
        EXPECT_TRUE(journal.keptNote().isEmpty());
    }
    // Checked after both cases, since they share the fixture's log.
    EXPECT_FALSE(log.IsError());
    EXPECT_FALSE(log.IsWarning());
}

// A disk that fills during the session: the first trial whose mark cannot be written (the journal's
// last block may still take a trial or two) is one run-log error naming the journal, the system's
// error, the trial and the trials kept before it; the journal, kept at the close, holds exactly
// those and says so; once there is room again the next start recovers them.
TEST_F(SessionJournalTest, AWriteThatFailsMidSessionIsOneRunErrorNamingTheTrialsKept)
{
    test::SmallFileSystem disk(64);
    // Mounting depends on the machine, so the test is skipped, not failed, where it cannot be
    // done.
    if (!disk.available())
        GTEST_SKIP() << "no small file system can be mounted here: " << disk.whyNot().toStdString();
    SessionJournal journal(log);
    const Dictionary header{
        {"Subject", "Ann"}, {"Group", "Controls"}, {"Session", 4}, {"ExpID", "E1"}, {"ExpTitle", "Study"}};
    ASSERT_TRUE(journal.open(session(disk.path()), header, test::experimentNode(Dictionary{{"ExpID", "E1"}}), false));
    const auto trials = threeTrials();
    int trial = 0;
    // The counter goes up before the entries are picked, so trial 1 takes trials[1] and trial 3
    // takes trials[0]. Which ones are used does not matter, only that each has two entries.
    const auto runTrial = [&] {
        ++trial;
        for (const Dictionary& entry : trials[std::size_t(trial % 3)])
            journal.append(entry);
        journal.endTrial(trial, 0);
    };
    // Two trials are finished while there is room, so there is something to keep when the disk
    // fills.
    runTrial();
    runTrial();
    EXPECT_EQ(journal.trialsKept(), 2);
    disk.fill();
    // The bound of 200 ends the loop if the error never comes; the assertion after it then fails
    // with a message.
    while (!log.IsError() && trial < 200)
        runTrial();
    ASSERT_TRUE(log.IsError()) << "the full disk took every trial";
    // The number of the trial whose mark could not be written. If that is trial 5, then 4 trials
    // are kept and 8 entries are read back below.
    const int failed = trial;
    // One more trial after the failure must neither raise the kept count nor log a second error.
    runTrial();
    EXPECT_EQ(journal.trialsKept(), failed - 1);
    EXPECT_EQ(log.errorCount(), 1) << "one error, however many trials follow";
    const QString path = disk.file("Ann_4.journal");
    EXPECT_EQ(log.firstErrorText(),
              QStringLiteral("The session journal '%1' could not be written: No space left on device. The session "
                             "stops at trial %2; the %3 trials finished before it are safe in the journal.")
                  .arg(path)
                  .arg(failed)
                  .arg(failed - 1));
    // The file has to stay, because it is the only copy of the trials kept.
    journal.close(false);
    EXPECT_EQ(journal.keptNote(),
              QStringLiteral("Its %1 finished trials are safe in the session journal '%2'; the next start writes the "
                             "session's files from it.")
                  .arg(failed - 1)
                  .arg(path));

    // Whatever part of the failed trial reached the disk lies after the last mark, so reading must
    // not count it.
    const std::optional<JournalContents> read = readSessionJournal(contentsOf(path));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->trials, failed - 1);
    EXPECT_EQ(read->entries.count(), 2 * (failed - 1));
    // Recovery writes two new files beside the journal, which needs the room given back here.
    disk.empty();
    const RecoveredSession recovered = recoverSessionJournal(path);
    EXPECT_EQ(recovered.status, RecoveredSession::Status::Recovered);
    EXPECT_EQ(recovered.trials, failed - 1);
    // The experiment's ID and the group come from the header given to open(), not from the
    // entries.
    EXPECT_EQ(recovered.expid, "E1");
    EXPECT_EQ(recovered.group, "Controls");
}

TEST_F(SessionJournalTest, ReadingKeepsExactlyTheWholeTrials)
{
    const QByteArray whole = contentsOf(writeJournal(threeTrials()));
    // The start of the third trial's mark. Cutting here leaves both its entries whole but
    // unmarked, and cutting 4 bytes later leaves only "tria".
    const qsizetype lastMark = whole.lastIndexOf("trial 3");
    // The first entry after the mark of trial 2, which is the choice of the third trial; 30 bytes
    // on, the cut falls inside that entry.
    const qsizetype thirdEntry = whole.indexOf("entry ", whole.indexOf("trial 2"));
    struct Case {
        const char* name;
        QByteArray bytes;
        int trials;
    };
    const Case cases[] = {
        {"whole", whole, 3},
        {"cut in the last mark", whole.left(lastMark + 4), 2},
        {"cut in the middle of an entry", whole.left(thirdEntry + 30), 2},
        {"cut after an entry of the trial", whole.left(lastMark), 2},
        {"garbage after the last mark", whole + "}}} not a record\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<JournalContents> contents = readSessionJournal(c.bytes);
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->trials, c.trials);
        // Two entries a trial: a journal cut in its third trial gives 4, even where the trial's
        // entries are whole, because they have no mark.
        ASSERT_EQ(contents->entries.count(), 2 * c.trials);
        // Entry 2 * i is the choice of trial i counted from 0, as each trial puts its choice
        // before its method's entry.
        for (int i = 0; i < c.trials; ++i)
            EXPECT_EQ(contents->entries.at(2 * i), Value(threeTrials()[std::size_t(i)][0]));
        EXPECT_EQ(contents->header.stringValue("Subject"), QStringLiteral("Ann"));
    }
    // Without a whole header there is no journal to read, so the result is no value at all, as
    // distinct from a journal with 0 trials. The last case ends 6 bytes after the word "header".
    for (const QByteArray& notAJournal : {QByteArray(), whole.left(10), QByteArray("{\n}\n"), whole.left(whole.indexOf("header") + 12)})
        EXPECT_FALSE(readSessionJournal(notAJournal));
}

TEST_F(SessionJournalTest, RecoveryWritesTheReportAndDataFileOfTheWholeTrialsBesideTheJournal)
{
    const QString journal = writeJournal(threeTrials());
    // The third trial cut in the middle: its entries are written, its mark is not.
    QByteArray bytes = contentsOf(journal);
    // The cut drops the mark and leaves the entries before it.
    bytes.truncate(bytes.lastIndexOf("trial 3"));
    {
        // The scope closes the file, so the cut journal is on disk before recovery reads it.
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // What lies at the top of the home, to show that recovery adds nothing outside the session's
    // folder.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The journal lies two folders below the home, Exp_E1 and then Subject_ANN, which the depth of
    // 2 just reaches.
    ASSERT_EQ(findSessionJournals(home.path(), 2), QStringList({journal}));
    const RecoveredSession outcome = recoverSessionJournal(journal);
    EXPECT_EQ(outcome.status, RecoveredSession::Status::Recovered);
    EXPECT_EQ(outcome.trials, 2);
    EXPECT_EQ(outcome.subject, QStringLiteral("Ann"));
    EXPECT_EQ(outcome.experiment, QStringLiteral("Study"));
    EXPECT_EQ(outcome.session, QStringLiteral("4"));
    // The journal may go because the report and the data file now hold its trials.
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"Ann_4.dtspx", "Ann_4.rtspx"}));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    const Array report = readEventsReport(contentsOf(QDir(folder).filePath("Ann_4.rtspx")));
    // Two whole trials of two entries make 4, and index 2 is the choice of the second trial.
    ASSERT_EQ(report.count(), 4);
    EXPECT_EQ(report.at(2), Value(choiceEntry(0.4, "Miss", 0.52)));

    const std::optional<Value> data = plist::readFile(QDir(folder).filePath("Ann_4.dtspx"));
    ASSERT_TRUE(data);
    const Dictionary file = data->toDictionary();
    EXPECT_EQ(file.dictionaryValue("Recovered").intValue("Trials"), 2);
    EXPECT_TRUE(file.value("Experiment").isDictionary());
    const Array records = file.arrayValue("Data");
    ASSERT_EQ(records.count(), 2);  // one record per staircase level
    const Dictionary first = records.at(0).toDictionary();
    // The record is named after the procedure that reported the entries; the Stairs entries give
    // none.
    EXPECT_EQ(first.value("MethodName"), Value("Choice"));
    EXPECT_EQ(first.value("Variables"), Value(Dictionary{{"[LEVEL]", 0.5}}));
    EXPECT_EQ(first.dictionaryValue("Measurements").dictionaryValue("Response").arrayValue("Data"), Array({"Hit"}));
    EXPECT_EQ(first.dictionaryValue("Measurements").dictionaryValue("RT").arrayValue("Data"), Array({0.41}));
}

// What recovery finds at the name of each file the journal feeds: only a whole file is taken as
// written; an empty one is written over; one that is not whole is set aside beside itself as found
// and written anew; a folder is left alone, the other file still written and the journal kept,
// saying why, until the folder is moved away. The journal goes only with both files whole.
TEST_F(SessionJournalTest, RecoveryTakesOnlyAWholeFileAsWrittenAndKeepsTheJournalForAFolder)
{
    const auto trials = threeTrials();
    // All six entries in the order written, which is the order a recovered report must have.
    Array journaled;
    for (const auto& entries : trials)
        for (const Dictionary& entry : entries)
            journaled.append(entry);
    // Ends with seven records, one more than the journal holds, so a report left as found can be
    // told from one recovery wrote.
    QByteArray wholeReport;
    for (const Value& entry : journaled)
        wholeReport += openStepText(entry).toUtf8() + '\n';
    // The close's report also holds what came after the last whole trial.
    wholeReport += openStepText(stairsEntry(4)).toUtf8() + '\n';
    // Has one record and no "Recovered" part, where recovery would write three records and the
    // part, so the checks below can tell which file they read.
    const QByteArray wholeData = plist::toData(Dictionary{
        {"Experiment", Dictionary()}, {"Data", Array{Dictionary{{"MethodName", "Stairs"}, {"Threshold", 0.45}}}}});
    enum class Found { Nothing, Folder, Empty, Short, Whole };
    struct Case {
        const char* what;
        const char* extension;
        Found found;
    };
    const Case cases[] = {
        {"nothing at either name", "dtspx", Found::Nothing},
        {"a folder at the report's name", "rtspx", Found::Folder},
        {"an empty report", "rtspx", Found::Empty},
        {"a report cut short", "rtspx", Found::Short},
        {"a whole report", "rtspx", Found::Whole},
        {"a folder at the data file's name", "dtspx", Found::Folder},
        {"an empty data file", "dtspx", Found::Empty},
        {"a data file cut short", "dtspx", Found::Short},
        {"a whole data file", "dtspx", Found::Whole},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a folder of its own, so no file of an earlier one is found. The fixture's
        // member is changed because writeJournal() reads it.
        folder = home.file(QStringLiteral("case %1/Exp_E1/Subject_ANN").arg(++number));
        QDir().mkpath(folder);
        const QString journal = writeJournal(trials);
        const QString report = QDir(folder).filePath("Ann_4.rtspx");
        const QString data = QDir(folder).filePath("Ann_4.dtspx");
        const bool isReport = QByteArray(c.extension) == "rtspx";
        const QString path = isReport ? report : data;
        const QByteArray whole = isReport ? wholeReport : wholeData;
        QByteArray placed;
        switch (c.found) {
        case Found::Nothing: break;
        // The folder is given something inside, to show that recovery leaves its contents alone
        // too.
        case Found::Folder: ASSERT_TRUE(QDir().mkpath(path + "/kept by the user")); break;
        case Found::Empty: placed = ""; break;
        // Half of the bytes ends in the middle of the contents, so the file is neither empty nor
        // whole.
        case Found::Short: placed = whole.left(whole.size() / 2); break;
        case Found::Whole: placed = whole; break;
        }
        // An empty file is made here as well; writing no bytes still leaves a file of size 0 at
        // the name.
        if (c.found != Found::Nothing && c.found != Found::Folder) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(placed);
        }

        const RecoveredSession outcome = recoverSessionJournal(journal);

        // Only a folder in the way stops a file from being written, and only then does the journal
        // stay.
        const bool kept = c.found == Found::Folder;
        EXPECT_EQ(outcome.status, kept ? RecoveredSession::Status::NotWritten : RecoveredSession::Status::Recovered);
        EXPECT_EQ(QFileInfo::exists(journal), kept);
        // The other file is written whatever is found here.
        const std::optional<Value> read = plist::readFile(data);
        if (kept) {
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_TRUE(QFileInfo::exists(path + "/kept by the user"));
            EXPECT_TRUE(outcome.error.contains("'" + path + "' is a folder")) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.found.isEmpty());
        }
        // The report is checked unless the folder stands at its own name; with the folder at the
        // data file's name it must still have been written.
        if (!isReport || !kept) {
            // Seven records when the whole report was found and left alone, otherwise the
            // journal's six.
            ASSERT_EQ(readEventsReport(contentsOf(report)).count(),
                      isReport && c.found == Found::Whole ? journaled.count() + 1 : journaled.count());
            EXPECT_EQ(readEventsReport(contentsOf(report)).at(2), journaled.at(2));
        }
        if (isReport || !kept) {
            ASSERT_TRUE(read && read->isDictionary());
            const bool foundWhole = !isReport && c.found == Found::Whole;
            // The data file placed whole has no "Recovered" part, so its trial count reads as 0;
            // one written by recovery says 3.
            EXPECT_EQ(read->toDictionary().dictionaryValue("Recovered").intValue("Trials"), foundWhole ? 0 : 3);
            EXPECT_EQ(read->toDictionary().arrayValue("Data").count(), foundWhole ? 1 : 3);  // one a level
        }
        if (c.found == Found::Whole) {
            EXPECT_EQ(contentsOf(path), whole) << "a whole file is left as it is";
        }
        // Files set aside keep the session's base name and their extension, so this pattern finds
        // them whichever file was cut.
        const QStringList besides = QDir(folder).entryList({"Ann_4 (set aside *"}, QDir::Files);
        if (c.found == Found::Short) {
            ASSERT_EQ(besides.size(), 1);
            const QString aside = QDir(folder).filePath(besides.first());
            EXPECT_TRUE(aside.endsWith(QLatin1String(".") + c.extension));
            EXPECT_EQ(contentsOf(aside), placed) << "what was found is set aside as it was";
            ASSERT_EQ(outcome.found.size(), 1);
            EXPECT_TRUE(outcome.found.first().contains(aside)) << outcome.found.first().toStdString();
        } else {
            EXPECT_TRUE(besides.isEmpty());
        }
        // An empty file holds nothing to keep, so it is not set aside, but the outcome still tells
        // that it was found.
        if (c.found == Found::Empty) {
            ASSERT_EQ(outcome.found.size(), 1);
            EXPECT_TRUE(outcome.found.first().startsWith("'" + path + "' was an empty")) << outcome.found.first().toStdString();
        }
        if (kept) {
            // Once the folder is moved away, the next start writes the file and removes the journal.
            ASSERT_TRUE(QDir().rename(path, path + " (moved)"));
            const RecoveredSession again = recoverSessionJournal(journal);
            EXPECT_EQ(again.status, RecoveredSession::Status::Recovered);
            EXPECT_EQ(again.trials, 3);
            EXPECT_FALSE(QFileInfo::exists(journal));
            // Six records in either case: the report was written just now, or written by the first
            // recovery and taken as whole by this one.
            EXPECT_EQ(readEventsReport(contentsOf(report)).count(), journaled.count());
            const std::optional<Value> written = plist::readFile(data);
            ASSERT_TRUE(written && written->isDictionary());
            EXPECT_EQ(written->toDictionary().dictionaryValue("Recovered").intValue("Trials"), 3);
        }
    }
}

TEST_F(SessionJournalTest, ARecoveredStaircaseSessionSaysItsMethodsRecordsAreAbsentAndMakesNoneUp)
{
    // A staircase's entries as it reports them, with its reversals counted so far.
    const auto staircaseEntry = [](int trial, float reversals) {
        // Unlike stairsEntry(), this has the trial's numbers in a dictionary of their own, with a
        // threshold that could be mistaken for a result.
        return Dictionary{{"Kind", "Method"},
                          {"Name", "Stairs"},
                          {"Instance Index", 0},
                          {"Trial Info", Dictionary{{"Index Trial", trial},
                                                    {"Threshold", 0.5},
                                                    {"Number of Reversals", reversals}}}};
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Dictionary>> trials;
        // The methods whose records the data file must name as absent; empty where only procedures
        // reported.
        Array absent;
    };
    const Case cases[] = {
        {"a staircase",
         {{choiceEntry(0.5, "Hit", 0.41), staircaseEntry(1, 0)}, {choiceEntry(0.4, "Miss", 0.52), staircaseEntry(2, 1)}},
         Array{"Stairs"}},
        {"procedures only", {{choiceEntry(0.5, "Hit", 0.41)}, {choiceEntry(0.4, "Miss", 0.52)}}, Array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = writeJournal(c.trials);
        ASSERT_EQ(recoverSessionJournal(journal).status, RecoveredSession::Status::Recovered);
        const QString dataPath = QDir(folder).filePath("Ann_4.dtspx");
        const std::optional<Value> data = plist::readFile(dataPath);
        ASSERT_TRUE(data);
        const Dictionary recovered = data->toDictionary().dictionaryValue("Recovered");
        // With no method in the journal the key is left out altogether, so it reads as null and
        // not as an empty list.
        EXPECT_EQ(recovered.value("Absent Records"), c.absent.isEmpty() ? Value() : Value(c.absent));
        EXPECT_EQ(recovered.stringValue("Note").contains("Absent Records"), !c.absent.isEmpty());
        // The staircase's entries carry a threshold and reversals, yet they must not become a
        // record; only the choices do.
        for (const Value& record : data->toDictionary().arrayValue("Data"))
            EXPECT_EQ(record.toDictionary().value("MethodName"), Value("Choice")) << "no method record is made up";
        // Both files go before the next case, which uses the same folder; recovery would take
        // whole ones as already written and keep their contents.
        QFile::remove(dataPath);
        QFile::remove(QDir(folder).filePath("Ann_4.rtspx"));
    }
}

TEST_F(SessionJournalTest, RecoveryLeavesWhatItCannotReadAndRemovesAJournalWithoutTrials)
{
    const QString garbage = QDir(folder).filePath("BOB_1.journal");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a journal\n");
    }
    EXPECT_EQ(recoverSessionJournal(garbage).status, RecoveredSession::Status::Unreadable);
    // A file that cannot be read as a journal stays, since nothing has been saved from it.
    EXPECT_TRUE(QFileInfo::exists(garbage));

    // Opened and closed without a trial, so the file holds a header and no mark. Recovery removes
    // it and writes neither a report nor a data file.
    const QString empty = writeJournal({});
    EXPECT_EQ(recoverSessionJournal(empty).status, RecoveredSession::Status::Empty);
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"BOB_1.journal"}));

    // Neither the journal nor its folder exists, which has a status of its own, apart from
    // Unreadable.
    EXPECT_EQ(recoverSessionJournal(home.file("gone/ANN_1.journal")).status, RecoveredSession::Status::FolderGone);
}

TEST_F(SessionJournalTest, ALiveReportKeepsTheEntriesAndTheMarksCountItsRecords)
{
    SessionJournal journal(log);
    // With true the entries are left to the live report, which this test writes itself in the
    // run's place.
    ASSERT_TRUE(journal.open(session(folder), Dictionary{{"Subject", "Ann"}}, test::experimentNode({}), true));
    const QString report = QDir(folder).filePath("Ann_4.rtspx");
    QFile live(report);
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    const auto trials = threeTrials();
    // Counts records over the whole session, not within a trial, so the marks carry 2 and then 4.
    int written = 0;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        for (const Dictionary& entry : trials[i]) {
            journal.append(entry);
            live.write(openStepText(entry).toUtf8() + '\n');
            ++written;
        }
        // The third trial's entries are in the report, but its end never came.
        if (i < 2)
            journal.endTrial(int(i) + 1, written);
    }
    // Closing writes out what QFile still buffers, so recovery finds all six records in the
    // report.
    live.close();
    EXPECT_FALSE(contentsOf(journal.path()).contains("entry "));
    const QString path = journal.path();
    journal.close(false);

    const RecoveredSession outcome = recoverSessionJournal(path);
    EXPECT_EQ(outcome.status, RecoveredSession::Status::Recovered);
    // Recovery leaves the live report as it is, with the unfinished trial's two entries still in
    // it.
    EXPECT_EQ(readEventsReport(contentsOf(report)).count(), 6);
    const std::optional<Value> data = plist::readFile(QDir(folder).filePath("Ann_4.dtspx"));
    ASSERT_TRUE(data);
    // Only the first four records are covered by marks, so the data has the levels 0.5 and 0.4 and
    // not 0.45.
    EXPECT_EQ(data->toDictionary().arrayValue("Data").count(), 2);
}

// A live report that lost records its trials wrote (cut by hand, or lost): only the trials whose
// entries it still holds are recovered, and said to be fewer than those finished; a report that is
// missing holds none, and the journal stays, saying why.
TEST_F(SessionJournalTest, ALiveReportThatLostRecordsRecoversOnlyTheTrialsItHolds)
{
    const QString report = QDir(folder).filePath("Ann_4.rtspx");
    const auto trials = threeTrials();
    for (const bool reportMissing : {false, true}) {
        SCOPED_TRACE(reportMissing ? "report missing" : "report cut");
        SessionJournal journal(log);
        ASSERT_TRUE(journal.open(session(folder), Dictionary{{"Subject", "Ann"}}, test::experimentNode({}), true));
        // Gathers the report in memory, so that each pass can decide afterwards how much of it to
        // put on disk.
        QByteArray live;
        int written = 0;
        for (std::size_t i = 0; i < trials.size(); ++i) {
            for (const Dictionary& entry : trials[i]) {
                live += openStepText(entry).toUtf8() + '\n';
                ++written;
            }
            // The marks carry 2, 4 and 6 records, which recovery compares with what the report
            // still holds.
            journal.endTrial(int(i) + 1, written);
        }
        const QString path = journal.path();
        journal.close(false);
        // Gives both passes the same start; without it the second would find the report the first
        // one left.
        QFile::remove(report);
        if (!reportMissing) {
            // The last record lost: the third trial's entries are no longer whole.
            QFile file(report);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The last record is flat, so the last "{\n" is where it begins. Cutting there leaves
            // 5 records: enough for the mark at 4, too few for the one at 6.
            file.write(live.left(live.lastIndexOf("{\n")));
        }

        const RecoveredSession outcome = recoverSessionJournal(path);
        if (reportMissing) {
            EXPECT_EQ(outcome.status, RecoveredSession::Status::NotWritten);
            EXPECT_TRUE(outcome.error.contains("'" + report + "', which holds its trials' entries, is missing"))
                << outcome.error.toStdString();
            EXPECT_TRUE(QFileInfo::exists(path));
            // The journal stayed on purpose and was checked above; it is removed here only to
            // clean up.
            QFile::remove(path);
            continue;
        }
        EXPECT_EQ(outcome.status, RecoveredSession::Status::Recovered);
        EXPECT_EQ(outcome.trials, 2);
        // The marks still tell that three trials were finished, so the loss of one shows as 2 out
        // of 3.
        EXPECT_EQ(outcome.trialsFinished, 3);
        const std::optional<Value> data = plist::readFile(QDir(folder).filePath("Ann_4.dtspx"));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->toDictionary().dictionaryValue("Recovered").intValue("Trials"), 2);
        // The next pass uses the same folder and must not find this data file.
        QFile::remove(QDir(folder).filePath("Ann_4.dtspx"));
    }
}

TEST(OpenStepValue, ReadsBackWhatTheReportWrites)
{
    // One entry with the kinds of value that are easy to lose in text: quotes and control
    // characters, a byte that is not UTF-8, nested and empty containers, a negative number and a
    // null.
    const Dictionary entry{{"Name", "Choice 1"},
                           {"Count", 3},
                           {"RT", 0.4125},
                           {"Text", "a \"quoted\"\tline\n"},
                           {"Bytes", QByteArray("\x01\xff", 2)},
                           {"List", Array{1, "two", Dictionary{{"x", -2.5}}, Array()}},
                           {"Nothing", Value()},
                           {"Empty", Dictionary()}};
    EXPECT_EQ(openStepValue(openStepText(entry)), std::optional<Value>(entry));
    // Text that is cut short, lacks the closing semicolon, has a digit that is not hexadecimal or
    // goes on after the value must give no value, not the part read so far.
    for (const char* broken : {"", "{", "{ a = 1 }", "( 1, 2", "{ a = \"open; }", "<0g>", "{ a = 1; } tail"})
        EXPECT_FALSE(openStepValue(QString::fromLatin1(broken))) << broken;
}

}  // namespace
}  // namespace tp
