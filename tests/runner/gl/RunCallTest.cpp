// The run call on Xvfb over stand-in events: the status it answers in every way a run can end, the
// session's data file, header and text data path, a session without data, a session whose journal
// cannot be written (refused, or ended at the trial that could not be kept), a data file that cannot
// be written, the closing message that says how the session ended, the repetition of options bit 0,
// and the applications suspended for the run being resumed on every path out. Escape is tapped on a
// scripted keyboard for the start and end messages.

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/X11Input.h"
#include "runner/experiment/Experiment.h"
#include "runner/experiment/SessionRecovery.h"
#include "runner/session/RunCodes.h"
#include "runner/session/SessionEnding.h"
#include "runner/startup/RunCloseHooks.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/TrialStandIns.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <map>

namespace tp {
namespace {

using test::deviceEntry;
using test::experimentNode;
using test::experimentSettings;
using test::StandInMethod;
using test::StandInPresenter;
using test::StandInProcedure;
using test::standInCreator;
using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kUsageEscape = 41;

int cacheReleases = 0;
void releaseCaches() { ++cacheReleases; }

class RunCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(folder.isValid());
        keys = &table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        app.mainDisplay = Dictionary{{"Width", 320}, {"Height", 256}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        app.propertiesSheet = QRect(0, 0, 128, 128);
        test::quietColourCalibration(calibrations);
        settings = experimentSettings();
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)")});
        EventCreators& creators = eventCreators();
        // The run's events are freed when the call returns: what a test reads afterwards is counted here.
        creators.add("Multimedia", "Text", [this](EventCreation& creation) -> std::unique_ptr<RunEvent> {
            auto text = std::make_unique<StandInPresenter>(EventType::Text, creation);
            text->onRun = [this](StandInPresenter& self) { ++shown[self.getEventName()]; };
            ++built;
            return text;
        });
        creators.add("Procedure", "nAFC", [this](EventCreation& creation) -> std::unique_ptr<RunEvent> {
            auto procedure = std::make_unique<StandInProcedure>(EventType::NAFC, creation);
            procedure->onRun = procedureScript;
            return procedure;
        });
        creators.add("Method", "Staircase", standInCreator<StandInMethod>(EventType::Staircase, &methods, 1, 3));
        cacheReleases = 0;
        registerRunCloseHook(releaseCaches);
    }
    void TearDown() override { removeRunCloseHook(releaseCaches); }

    // Escape tapped (held a tenth of a second) every 0.3 s from 0.2 s on, for the start and end
    // messages.
    void tapEscape()
    {
        keys->presses.clear();
        for (int i = 0; i < 60; ++i)
            keys->presses.push_back({kUsageEscape, 0.2 + 0.3 * i, 0.3 + 0.3 * i});
        keys->restart();
    }

    Node tree(std::initializer_list<Node> children)
    {
        Node node = experimentNode(settings);
        for (const Node& child : children)
            node->insertChild(child, node->numberOfChildren());
        return node;
    }
    static Node text(const QString& name) { return treeNode("Multimedia", name, {{"MultimediaName", "Text"}}); }
    static Node staircase(std::initializer_list<Node> children)
    {
        return treeNode("Method", "Stairs", {{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}}, children);
    }
    static Node nAFC() { return treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {text("Target")}); }

    int call(const Node& node, const std::optional<Dictionary>& preview = std::nullopt, int options = 0)
    {
        run = std::make_unique<Experiment>();
        run->attachCalibrationController(&calibrations);
        run->attachResultsTableView(&view);
        run->attachSessionInformatioController(&sessions);
        run->setWindowFrameClock(&clock);
        tapEscape();
        return run->processExperiment(node, false, &document, preview, options);
    }
    QString logText() const { return document.toPlainText(); }
    // What the stimulus screen said the last time the run waited for Escape (the closing message).
    QString lastMessageShown() const
    {
        const QString prefix = QStringLiteral("Waiting for Escape under the message \"");
        QString shown;
        for (const QString& line : log.lines())
            if (line.startsWith(prefix) && line.endsWith(u'"'))
                shown = line.mid(prefix.size()).chopped(1);
        return shown;
    }
    QString sessionFile(const char* extension) const { return folder.filePath(QStringLiteral("Ann_3.") + extension); }

    test::ScopedEventCreators restoreCreators;
    test::ScriptedDeviceTable table;
    test::ScriptedSource* keys = nullptr;
    test::SessionApplication app;
    test::FakeCalibrationSource calibrations;
    test::RecordingResultsView view;
    test::CountingSessionSource sessions;
    FixedRateFrameClock clock{60.0};
    QTemporaryDir folder;
    QTextDocument document;
    Dictionary settings;
    LogCapture log;
    std::function<void(StandInProcedure&)> procedureScript;
    int built = 0;
    std::map<QString, int> shown;
    std::vector<StandInMethod*> methods;
    std::unique_ptr<Experiment> run;
};

TEST_F(RunCall, ASessionWritesItsDataFileAndHandsItsResultsOn)
{
    settings.setValue("Session", test::sessionIn(folder.path()));
    settings.setValue("ExpID", "E7");
    app.textData = true;
    const Node node = tree({text("Welcome"), staircase({nAFC()})});
    ASSERT_EQ(call(node), 0) << logText().toStdString();

    const std::optional<Value> file = plist::readFile(sessionFile("dtspx"));
    ASSERT_TRUE(file.has_value());
    const Dictionary content = file->toDictionary();
    EXPECT_EQ(content.value("Experiment"), arrayFromItems({node}).first());
    EXPECT_EQ(content.arrayValue("Data").count(), 2) << "the method's record and the procedure's";
    ASSERT_EQ(view.headers.size(), 1u);
    EXPECT_EQ(view.headers[0].value("Subject"), Value("Ann"));
    EXPECT_EQ(view.headers[0].value("Session"), Value("3"));
    EXPECT_EQ(view.headers[0].value("ExpID"), Value("E7"));
    EXPECT_EQ(view.textPaths, QStringList{sessionFile("txt")});
    EXPECT_EQ(view.reported.count(), 6) << "three trials of the method and of the procedure";
    EXPECT_TRUE(QFile::exists(sessionFile("rtspx")));
    EXPECT_EQ(sessions.cleans, 0);
    EXPECT_EQ(sessions.begun, 1) << "the session is told begun once, at its first trial";
    EXPECT_EQ(app.runningStatus, (std::vector<bool>{true, false}));
    EXPECT_EQ(app.resumed, std::vector<Array>{app.stopped});
    EXPECT_TRUE(logText().contains("EXPERIMENT SUMMARY\n\tSession #3\n\tSubject: Ann\n\tGroup: Controls"));
    EXPECT_TRUE(logText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));
    EXPECT_EQ(cacheReleases, 1) << "the caches kept across trials are released when the run closes";
}

TEST_F(RunCall, SessionFilesStayInsideTheSessionFolder)
{
    Dictionary session = test::sessionIn(folder.path());
    session.setValue("Subject", Dictionary{{"Name", "../../Mallory"}});
    settings.setValue("Session", session);
    app.textData = true;
    ASSERT_EQ(call(tree({staircase({nAFC()})})), 0);
    ASSERT_EQ(view.textPaths.size(), 1);
    EXPECT_EQ(QFileInfo(view.textPaths[0]).absolutePath(), QDir(folder.path()).absolutePath());
    const QStringList written = QDir(folder.path()).entryList(QDir::Files);
    EXPECT_EQ(written.size(), 2) << written.join(", ").toStdString();
    for (const QString& name : written)
        EXPECT_TRUE(name.endsWith("_3.dtspx") || name.endsWith("_3.rtspx")) << name.toStdString();
}

TEST_F(RunCall, ASessionWithoutDataRemovesItsEntryAndWritesNoDataFile)
{
    settings.setValue("Session", test::sessionIn(folder.path()));
    ASSERT_EQ(call(tree({text("Welcome")})), 0) << logText().toStdString();
    EXPECT_EQ(shown["Welcome"], 1);
    EXPECT_TRUE(logText().contains("\tNo data was produced during this session!\n"));
    EXPECT_EQ(sessions.cleans, 1);
    EXPECT_EQ(sessions.begun, 0) << "a run that records no trial never begins its session";
    EXPECT_FALSE(QFile::exists(sessionFile("dtspx")));
    EXPECT_TRUE(view.headers.empty());
}

// A session whose journal cannot be made or written in its folder is refused before its events are
// built and before the display is taken: the subject sees nothing, no trial runs, its first error
// names the folder and the system's error, and no file is left in the folder. A file where the
// folder should be, and a journal whose writes fail as on a full disk (a link to /dev/full), fail
// whoever runs the test.
TEST_F(RunCall, ASessionWhoseJournalCannotBeWrittenIsRefusedBeforeItsFirstTrial)
{
    const QString blocked = folder.filePath("blocked");
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString full = folder.filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(QFile::link("/dev/full", QDir(full).filePath("Ann_3.journal")));
    struct Case {
        const char* what;
        QString folder;
        const char* error;
    };
    const Case cases[] = {
        {"a file where the folder should be", blocked, "Not a directory"},
        {"a full disk", full, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.setValue("Session", test::sessionIn(c.folder));
        built = 0;
        EXPECT_EQ(call(tree({staircase({nAFC()})})), runcode::sessionFilesRefused);
        EXPECT_EQ(built, 0);
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(logText().contains("Initialization took")) << "nothing was shown to the subject";
        EXPECT_TRUE(app.runningStatus.empty());
        EXPECT_EQ(app.resumed.size(), 1u);
        app.resumed.clear();
        EXPECT_EQ(sessions.begun, 0);
        EXPECT_EQ(run->ending().firstError,
                  QStringLiteral("The session cannot be kept in the folder '%1': its journal 'Ann_3.journal' cannot "
                                 "be written (%2). No trial was run. Make room in that folder, or choose another data "
                                 "folder in the session sheet, then run the session again.")
                      .arg(c.folder, QLatin1String(c.error)));
        EXPECT_TRUE(run->ending().journalNote.isEmpty());
    }
    EXPECT_TRUE(QDir(full).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty()) << "no file is left";
    EXPECT_FALSE(QFileInfo(QDir(full).filePath("Ann_3.journal")).isSymLink());
}

// A disk that fills in the middle of a session (from its second trial on; the journal's last block
// may still take a trial or two): the first trial whose journal mark cannot be written ends the
// session through its usual close, no further trial is run, the run fails naming the trials the
// journal keeps, the journal stays for the next start with those trials, and once there is room
// again they are recovered.
TEST_F(RunCall, AJournalThatFailsMidSessionEndsItAtThatTrialAndKeepsTheTrialsBefore)
{
    test::SmallFileSystem disk(64);
    if (!disk.available())
        GTEST_SKIP() << "no small file system can be mounted here: " << disk.whyNot().toStdString();
    eventCreators().add("Method", "Staircase", standInCreator<StandInMethod>(EventType::Staircase, &methods, 1, 200));
    settings.setValue("Session", test::sessionIn(disk.path()));
    int trials = 0;
    procedureScript = [&](StandInProcedure&) {
        if (++trials == 2)
            disk.fill();
    };
    EXPECT_EQ(call(tree({staircase({nAFC()})})), 0xFFFF);
    ASSERT_GE(trials, 2);
    ASSERT_LT(trials, 200) << "the full disk took every trial";
    // The subject's screen does not say that the session ended as planned.
    EXPECT_EQ(lastMessageShown(), "Experiment stopped: its trials could no longer be saved. Press the ESC key.");
    EXPECT_EQ(run->ending().way, SessionEnding::Way::StoppedByJournal)
        << "the session stopped: it did not end with only its data file lost";
    const int kept = trials - 1;
    const QString journal = disk.file("Ann_3.journal");
    const QString finished = kept == 1 ? QStringLiteral("the 1 trial finished before it is")
                                       : QStringLiteral("the %1 trials finished before it are").arg(kept);
    EXPECT_EQ(run->ending().firstError,
              QStringLiteral("The session journal '%1' could not be written: No space left on device. The session "
                             "stops at trial %2; %3 safe in the journal.")
                  .arg(journal)
                  .arg(trials)
                  .arg(finished));
    EXPECT_TRUE(logText().contains(QStringLiteral("The session data file '%1' could not be written")
                                       .arg(disk.file("Ann_3.dtspx"))));
    const QString note = QStringLiteral("%1 safe in the session journal '%2'; the next start writes the session's "
                                        "files from it.")
                             .arg(kept == 1 ? QStringLiteral("Its 1 finished trial is")
                                            : QStringLiteral("Its %1 finished trials are").arg(kept),
                                  journal);
    EXPECT_EQ(run->ending().journalNote, note);
    EXPECT_TRUE(logText().contains(note));
    EXPECT_EQ(sessions.cleans, 0);
    EXPECT_EQ(view.results.size(), 1u) << "the analysis side still gets the results";

    disk.empty();
    const RecoveredSession recovered = recoverSessionJournal(journal);
    EXPECT_EQ(recovered.status, RecoveredSession::Status::Recovered);
    EXPECT_EQ(recovered.trials, kept);
    EXPECT_TRUE(QFile::exists(disk.file("Ann_3.dtspx")));
}

// The data file that cannot be written at the close of a session whose journal is sound: the run
// fails, the journal keeps every trial and says so, for the next start to write the file; the
// session ran to its end and is told so.
TEST_F(RunCall, ADataFileThatCannotBeWrittenLeavesEveryTrialInTheJournal)
{
    settings.setValue("Session", test::sessionIn(folder.path()));
    // A folder where the data file should be: it cannot be put in place, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(sessionFile("dtspx")));
    EXPECT_EQ(call(tree({staircase({nAFC()})})), 0xFFFF);
    EXPECT_EQ(run->ending().way, SessionEnding::Way::EndedWithoutDataFile);
    EXPECT_EQ(run->ending().dataFile, SessionEnding::DataFile::Unwritten);
    EXPECT_EQ(lastMessageShown(), "Experiment ended. Press the ESC key.");
    EXPECT_TRUE(logText().contains(QStringLiteral("The session data file '%1' could not be written")
                                       .arg(sessionFile("dtspx"))));
    EXPECT_EQ(run->ending().journalNote,
              QStringLiteral("Its 3 finished trials are safe in the session journal '%1'; the next start writes the "
                             "session's files from it.")
                  .arg(sessionFile("journal")));
    EXPECT_TRUE(QFile::exists(sessionFile("journal")));
    EXPECT_EQ(view.results.size(), 1u) << "the analysis side still gets the results";
}

// The events report, written at the end, that cannot be put in place while the data file can: the
// journal, which holds the report's entries, stays with every trial and says so in the run log; the
// next start writes the report from it and removes it, the data file as the close wrote it.
TEST_F(RunCall, AnEventsReportThatCannotBeWrittenKeepsTheJournal)
{
    settings.setValue("Session", test::sessionIn(folder.path()));
    ASSERT_TRUE(QDir().mkpath(sessionFile("rtspx")));
    EXPECT_EQ(call(tree({staircase({nAFC()})})), 0xFF01) << "warned";
    EXPECT_TRUE(logText().contains(QStringLiteral("The events report could not be written to '%1'!")
                                       .arg(sessionFile("rtspx"))));
    const QString kept = QStringLiteral("Its 3 finished trials are safe in the session journal '%1'; the next "
                                        "start writes the session's files from it.")
                             .arg(sessionFile("journal"));
    EXPECT_EQ(run->ending().journalNote, kept);
    EXPECT_TRUE(logText().contains(kept));
    ASSERT_TRUE(QFile::exists(sessionFile("journal")));
    const QByteArray closed = test::readFile(sessionFile("dtspx"));

    ASSERT_TRUE(QDir().rmdir(sessionFile("rtspx")));
    const RecoveredSession recovered = recoverSessionJournal(sessionFile("journal"));
    EXPECT_EQ(recovered.status, RecoveredSession::Status::Recovered);
    EXPECT_FALSE(QFile::exists(sessionFile("journal")));
    EXPECT_EQ(readEventsReport(test::readFile(sessionFile("rtspx"))).count(), 3) << "one entry a trial";
    EXPECT_EQ(test::readFile(sessionFile("dtspx")), closed) << "the close's data file is whole: left as it is";
}

// How a session ended, as the runner records it and as its closing message says it: only a session
// that ran to its end and then could not write its data file counts as ended without it.
TEST_F(RunCall, TheClosingMessageAndTheEndSayHowTheSessionEnded)
{
    using Way = SessionEnding::Way;
    using DataFile = SessionEnding::DataFile;
    struct Case {
        const char* name;
        std::function<void(StandInProcedure&)> script;
        bool dataFileBlocked;
        int expected;
        const char* message;
        Way way;
        DataFile dataFile;
    };
    const Case cases[] = {
        {"ran to its end", nullptr, false, 0, "Experiment ended. Press the ESC key.", Way::Ended, DataFile::InPlace},
        {"ran to its end, its data file unwritten", nullptr, true, 0xFFFF, "Experiment ended. Press the ESC key.",
         Way::EndedWithoutDataFile, DataFile::Unwritten},
        {"stopped by an error, its data file unwritten",
         [this](StandInProcedure&) { run->LogError("Error in event 'Choice': no value"); }, true, 0xFFFF,
         "Experiment ended. Press the ESC key.", Way::FailedOnError, DataFile::Unwritten},
        {"stopped by the user, its data file unwritten", [this](StandInProcedure&) { run->setHasAborted(true); },
         true, 0xFF00, "Experiment aborted. Press the ESC key.", Way::StoppedByUser, DataFile::Unwritten},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sessionFolder = folder.filePath(QString::number(++number));
        ASSERT_TRUE(QDir().mkpath(sessionFolder));
        settings.setValue("Session", test::sessionIn(sessionFolder));
        if (c.dataFileBlocked) {
            ASSERT_TRUE(QDir().mkpath(QDir(sessionFolder).filePath("Ann_3.dtspx")));
        }
        procedureScript = c.script;
        EXPECT_EQ(call(tree({staircase({nAFC()})})), c.expected) << logText().toStdString();
        const SessionEnding& ending = run->ending();
        EXPECT_EQ(ending.way, c.way);
        EXPECT_EQ(ending.code(), c.expected);
        EXPECT_EQ(ending.dataFile, c.dataFile);
        EXPECT_EQ(lastMessageShown(), QLatin1String(c.message));
        EXPECT_EQ(lastMessageShown(), QLatin1String(closingMessage(ending.way)));
        if (c.way == Way::Ended || c.way == Way::EndedWithoutDataFile) {
            EXPECT_EQ(ending.finishedTrials, 3);
            // The journal keeps the trials while the data file is missing, and is gone once it is in place.
            EXPECT_EQ(ending.journalNote.isEmpty(), c.dataFile == DataFile::InPlace) << ending.journalNote.toStdString();
        }
    }
}

TEST_F(RunCall, ResultsInTheirOrderOfPrecedence)
{
    struct Case {
        const char* name;
        std::function<void(StandInProcedure&)> script;
        bool preview;
        int expected;
    };
    const Case cases[] = {
        {"nothing logged", nullptr, false, 0},
        {"a warning", [this](StandInProcedure&) { run->LogWarning("Warning in event 'Choice': slow"); }, false,
         0xFF01},
        {"an error", [this](StandInProcedure&) { run->LogError("Error in event 'Choice': no value"); }, false,
         0xFFFF},
        {"an abort after an error",
         [this](StandInProcedure&) {
             run->LogError("Error in event 'Choice': no value");
             run->setHasAborted(true);
         },
         false, 0xFF00},
        {"an abort in a preview", [this](StandInProcedure&) { run->setHasAborted(true); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        procedureScript = c.script;
        const std::optional<Dictionary> preview =
            c.preview ? std::optional<Dictionary>(Dictionary{{"Size", 128}, {"ScalingFactor", 1.0}}) : std::nullopt;
        EXPECT_EQ(call(tree({staircase({nAFC()})}), preview), c.expected);
        EXPECT_FALSE(QFile::exists(sessionFile("dtspx")));
    }
    // A preview suspends nothing and shows no messages.
    EXPECT_EQ(app.suspensions, 4);
}

TEST_F(RunCall, EventsThatCannotBeBuiltFailTheRunAfterClosingIt)
{
    EXPECT_EQ(call(tree({text("Welcome"), treeNode("Gadget", "Widget", {})})), 0xFFFF);
    EXPECT_TRUE(logText().contains("Event 'Widget' has a non-valid category 'Gadget'!"));
    EXPECT_TRUE(logText().contains("No data was produced during this session!"));
    EXPECT_FALSE(logText().contains("RUN-TIME"));
    EXPECT_EQ(app.runningStatus, (std::vector<bool>{true, false}));
    EXPECT_EQ(app.resumed.size(), 1u);
    EXPECT_EQ(run->getGLWindow(), nullptr) << "the display is restored";
    EXPECT_EQ(cacheReleases, 1);
}

TEST_F(RunCall, AFailedSetUpReturnsItsCodeBuildsNothingAndResumesTheApplications)
{
    test::RecordingDeviceController trigger;
    trigger.openAnswer = -2;
    app.addDevice("Trigger Box", &trigger);
    settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)"), deviceEntry("Serial", "Trigger Box")});
    settings.setValue("Session", test::sessionIn(folder.path()));
    EXPECT_EQ(call(tree({text("Welcome")})), 5);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(app.resumed, std::vector<Array>{app.stopped});
    EXPECT_TRUE(app.runningStatus.empty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(cacheReleases, 0) << "nothing was built, nothing is closed";
}

TEST_F(RunCall, OptionsBitZeroRepeatsTheListUntilEscape)
{
    EXPECT_EQ(call(tree({text("Welcome"), staircase({nAFC()})}), std::nullopt, 1), 0xFF00);
    EXPECT_GT(shown["Welcome"], 1) << "the text is shown in every pass";
    EXPECT_EQ(shown["Target"], 3) << "the finished method is passed over";
    EXPECT_TRUE(logText().contains("RUN-TIME"));
}

}  // namespace
}  // namespace tp
