// The whole road of a session through the application, in the test's process under Xvfb: an
// experiment saved beforehand through the experiments store's own API (instructions, then a
// staircase over a two-interval forced choice of two texts) is selected in the designer's outline,
// the subject "Ann" is added to the database, Run is pressed and the session sheet filled; the
// session runs full screen through the runner, paced by a fixed 60 Hz refresh, while a simulated
// observer answers through XTest (the display's calibration comes from a stand-in of the calibration
// list, given to the designer in place of the application's). Back in the designer the session is in the database, read through a connection of its own,
// and its files are on disk. A second run is session 2; a third, stopped by
// Escape and not kept, leaves no entry and is not analysed but keeps its log, moved aside, so the
// Experiments menu's key, which starts the same road, makes session 4. A run stopped later is kept
// by the question's default button; the last one runs to its end but cannot write its data file,
// and its entry and alert say that it ended and where its trials wait.

#include "app/common/AppVersion.h"
#include "app/common/DesignerDialogs.h"
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/results/PlotterDataSource.h"
#include "data/database/DataController.h"
#include "data/database/GroupListModel.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/database/SubjectListModel.h"
#include "data/SessionInformationSheet.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/X11Input.h"
#include "support/app/ApplicationRun.h"
#include "support/app/ModalAnswers.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/methods/ForcedChoiceSettings.h"
#include "support/methods/StaircaseSettings.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/GratingStimuli.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <map>
#include <thread>

#include "support/runs/SessionSubject.h"
#include "support/XBellListener.h"

using namespace tp;
using namespace std::chrono_literals;

namespace {

constexpr const char* experimentID = "00A01";

// One text event shown for the duration.
std::shared_ptr<SimpleTreeNode> text(const QString& name, const QString& shown, const QString& duration)
{
    return test::textNode(name, shown, duration);
}

// The study as a user saved it: full screen on the display's current mode, answered on the X
// server's keyboard; instructions, then a staircase over a two-interval forced choice.
void saveStudy(const QString& keyboard)
{
    DirectDisplay& displays = displayList();
    displays.Init();
    const Dictionary mode = displays.CurrentModeDictionary(0).toDictionary();
    Dictionary settings = test::experimentSettings();
    settings.setValue("DisplayWidth", mode.intValue("Width"));
    settings.setValue("DisplayHeight", mode.intValue("Height"));
    settings.setValue("DisplayFrameRate", int(effectiveRefreshRate(mode.doubleValue("RefreshRate"))));
    settings.setValue("CalibrationName", "Lab");
    settings.setValue("Devices", Array{test::deviceEntry("Keyboard", keyboard, true)});
    settings.setValue("ExpID", experimentID);
    settings.setValue("ExpTitle", "Study");
    const auto study = test::experimentNode(settings);
    study->simpleData()->setName("Study");
    const auto choice =
        test::treeNode("Procedure", "Choice", test::twoIntervalChoice(false), {text("Target", "X", "0.5")});
    study->insertChild(text("Instructions", "Answer j or k", "0.3"), 0);
    study->insertChild(test::treeNode("Method", "Stairs", test::twoDownOneUpStaircase(1), {choice}), 1);

    // A second study whose staircase soon asks for more contrast than the display shows: the trial
    // after the first wrong answer stops the run on an error.
    Dictionary faultySettings = settings.deepMutableCopy();
    faultySettings.setValue("ExpID", "00A02");
    faultySettings.setValue("ExpTitle", "Faulty");
    const auto faulty = test::experimentNode(faultySettings);
    faulty->simpleData()->setName("Faulty");
    Dictionary stairs = test::twoDownOneUpStaircase(20);
    stairs.setValue("InitValue", "97");
    stairs.setValue("IncRate", "5");
    const auto grating = test::treeNode("Visual Stimulus", "Grating",
                                        test::gratingProperties({{"Contrast", "[Contrast]"}, {"Duration", "0.3"}}));
    faulty->insertChild(
        test::treeNode("Method", "Stairs", stairs,
                       {test::treeNode("Procedure", "Choice", test::twoIntervalChoice(false), {grating})}),
        0);

    test::ScriptedDesignerDialogs dialogs;
    DesignerLog log;
    SessionInformationDataSource identifiers;
    ExperimentsStore store(log, dialogs, identifiers);
    ASSERT_TRUE(store.loadAtSetUp());
    store.insertNodes(store.treeData(), {study, faulty}, 0);
    ASSERT_TRUE(store.SaveExperiments());
}

// The simulated observer: Escape to start; in each trial "k" a quarter of a second into the second
// interval; Escape when the bell rings for the end message; when nothing new has been shown for four
// seconds, "k" (a trial that waits for its answer), and after fifteen Escape (the end message, should
// its ring not be heard; sooner, Escape could land in a trial of a loaded machine). With stopEarly,
// Escape in the first interval instead, and again at the abort message.
class Observer {
public:
    Observer(const LogCapture& log, bool stopEarly) : log(log), stopEarly(stopEarly), thread([this] { run(); }) {}
    ~Observer()
    {
        ended = true;
        thread.join();
    }
    // The intervals presented.
    int presentations() const { return seen; }

private:
    void run()
    {
        test::XBellListener bell;
        if (!test::waitFor([&] { return log.contains("Initialization took") || ended.load(); }, 60s) || ended)
            return;
        test::pressKeyLater(XK_Escape, 100ms, 200ms);
        auto lastChange = std::chrono::steady_clock::now();
        int nudges = 0;
        // The start message rings too: only a ring after the run has gone past it is the end message's.
        bool pastStart = false;
        while (!ended) {
            if (pastStart && bell.rang()) {
                test::pressKeyLater(XK_Escape, 0ms, 150ms);
                lastChange = std::chrono::steady_clock::now();
            }
            if (!pastStart && log.contains(QStringLiteral("RUN-TIME"))) {
                pastStart = true;
                bell.rang();
            }
            const int shown = test::singleRecordPresentations(log);
            if (shown != seen) {
                seen = shown;
                lastChange = std::chrono::steady_clock::now();
                nudges = 0;
                if (stopEarly) {
                    test::pressKeyLater(XK_Escape, 100ms, 100ms);
                    break;
                }
                if (shown % 2 == 0)
                    test::pressKeyLater(XK_k, 250ms, 80ms);
            } else if (std::chrono::steady_clock::now() - lastChange > 4s && nudges == 0) {
                ++nudges;
                test::pressKeyLater(XK_k, 0ms, 150ms);
            } else if (std::chrono::steady_clock::now() - lastChange > 15s) {
                test::pressKeyLater(XK_Escape, 0ms, 150ms);
                lastChange = std::chrono::steady_clock::now();
                nudges = 0;
            }
            std::this_thread::sleep_for(5ms);
        }
        // The abort message waits for Escape: at its ring, or every two seconds should it not be heard.
        auto lastPress = std::chrono::steady_clock::now();
        while (stopEarly && !ended) {
            if (bell.rang() || std::chrono::steady_clock::now() - lastPress > 2s) {
                test::pressKeyLater(XK_Escape, 0ms, 150ms);
                lastPress = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    const LogCapture& log;
    bool stopEarly;
    std::atomic<bool> ended{false};
    std::atomic<int> seen{0};
    std::thread thread;
};

// A file of the study's sessions.
QString sessionFile(const QString& name)
{
    const QString path = QStringLiteral("%1/MyExperiments/Exp_%2/Subject_ANN/%3")
                             .arg(paths::desktop(), QLatin1String(experimentID), name);
    return QFileInfo::exists(path) ? path : QString();
}

// A column of the sessions of the experiment, in the order of their indexes, through a connection of
// its own.
QVariantList sessionColumn(const char* column, const char* experiment = experimentID)
{
    QVariantList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fresh"));
        db.setDatabaseName(QDir(paths::applicationSupport()).filePath(QLatin1String(DataController::storeFileName)));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT s.\"%1\" FROM Session s JOIN Experiment e ON s.experiment = e.id "
                                         "WHERE e.expid = ? ORDER BY s.\"index\"")
                              .arg(QLatin1String(column)));
            query.addBindValue(QString::fromLatin1(experiment));
            if (query.exec())
                while (query.next())
                    values.append(query.value(0));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fresh"));
    return values;
}

QList<int> sessionIndexes()
{
    QList<int> indexes;
    for (const QVariant& value : sessionColumn("index"))
        indexes.append(value.toInt());
    return indexes;
}

TEST(DesignerRunEndToEnd, SessionsRunFromTheRunButtonAndTheMenuAreSavedAndShown)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    test::TemporaryHome home;
    // A user's home has its desktop, where the data folder is made.
    QDir().mkpath(paths::desktop());
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
        // Xvfb has no refresh to measure: the video-timing test is unchecked in the preferences.
        prefs.setObject(false, QStringLiteral("doCheckVideoTiming"));
        prefs.synchronize();
    }
    ASSERT_GE(RegisterHID(), 2);
    const QString keyboard = test::coreKeyboardName();
    UnregisterHID();
    ASSERT_FALSE(keyboard.isEmpty());
    saveStudy(keyboard);

    FixedRateFrameClock clock{60.0};
    // The display's calibration "Lab" for its current mode comes from a stand-in of the calibration
    // list, which the designer hands to its runs.
    test::FakeCalibrationSource calibrations;
    const Dictionary gun{{"FitData", Dictionary{{"FitParams", Array{2.0, 4.0}}}}};
    calibrations.matrix = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    calibrations.white = std::array<double, 3>{1, 1, 1};
    calibrations.calibrations["Lab"] = Dictionary{
        {"GammaCalibration", Dictionary{{"ReadingSets", Dictionary{{"R", gun}, {"G", gun}, {"B", gun}, {"RGB", gun}}}}}};
    LogCapture log;
    struct Outcome {
        int code = -1;
        int presentations = 0;
        int sheets = 0;
        bool buttonEnabled = false;
        QString designerLog;
        QStringList alerts;
        QStringList lastLines;  // of the application log, to explain a failure
        std::map<QString, QString> listedFiles;  // the Files cell of each session the subjects panel lists
    };
    std::vector<Outcome> runs;
    int analysedSessions = -1;
    QStringList analysedPaths;
    const int status = test::runApplication(
        [&](App& app) {
            // The analysis window is not opened: the first run makes it, and each session arrives in it.
            app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
            AppController& designer = *app.getAppController();
            DesignerPage& page = *app.designerPage();
            designer.runHandOff().setFrameClock(&clock);
            designer.setCalibrationController(&calibrations);
            int lastCode = -1;
            QObject::connect(&designer.runHandOff(), &RunHandOff::runEnded, [&](int code) { lastCode = code; });

            // The subject and the group, as the subjects panel adds them.
            DataController& database = *app.getDataController();
            std::optional<SubjectEntry> ann = database.addSubject();
            std::optional<GroupEntry> controls = database.addGroup();
            ASSERT_TRUE(ann && controls);
            ann->name = QStringLiteral("Ann");
            controls->name = QStringLiteral("Controls");
            ASSERT_TRUE(database.changeSubject(*ann) && database.changeGroup(*controls));

            const TreeNode::Ptr study = designer.runHandOff().findSelectedNodeWitheName(QStringLiteral("Study"));
            ASSERT_TRUE(study);
            page.outlineView()->selectNodes({study});
            ASSERT_TRUE(page.runButton()->isEnabled());
            // Full screen: the display-mode button off, as the experimenter leaves it for a session.
            page.presentationModeButton()->setChecked(false);

            // The subjects panel, never shown here, lists each session as the session sheet
            // registered it, before its run wrote a file: the end of the run looks again.
            const QAbstractItemModel& listed = *database.sessionsSelection().model();
            const auto listedFilesNow = [&listed] {
                std::map<QString, int> columns;
                for (int column = 0; column < listed.columnCount(); ++column)
                    columns[listed.headerData(column, Qt::Horizontal).toString()] = column;
                const auto cell = [&](int row, const char* title) {
                    return listed.index(row, columns[QLatin1String(title)]).data().toString();
                };
                std::map<QString, QString> files;
                for (int row = 0; row < listed.rowCount(); ++row)
                    files[cell(row, "Exp ID") + " #" + cell(row, "Session")] = cell(row, "Files");
                return files;
            };
            const auto run = [&](bool stopEarly, const QString& alertButton, const std::function<void()>& start) {
                log.clear();
                lastCode = -1;
                test::ModalAnswers answers(alertButton);
                Outcome outcome;
                {
                    Observer observer(log, stopEarly);
                    start();
                    EXPECT_TRUE(QTest::qWaitFor([&] { return lastCode != -1; }, 60000));
                    outcome.presentations = observer.presentations();
                }
                outcome.code = lastCode;
                outcome.sheets = answers.sheets;
                outcome.alerts = answers.alerts;
                outcome.buttonEnabled = page.runButton()->isEnabled() && !page.runButton()->isChecked();
                outcome.designerLog = designer.designerLog().plainText();
                outcome.lastLines = log.lines().mid(std::max<qsizetype>(0, log.lines().size() - 40));
                outcome.listedFiles = listedFilesNow();
                runs.push_back(outcome);
            };
            const auto pressRun = [&] { QTest::mouseClick(page.runButton(), Qt::LeftButton); };
            run(false, QString(), pressRun);
            run(false, QString(), pressRun);
            run(true, QStringLiteral("No"), pressRun);
            // After a full-screen session the focus may come back late, or go to the closing session
            // window after a first request: ask again until the main window holds it.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    app.mainWindow().activateWindow();
                    return QTest::qWaitForWindowActive(&app.mainWindow(), 500);
                },
                30000));
            run(false, QString(), [&] { QTest::keyClick(&app.mainWindow(), Qt::Key_1, Qt::ControlModifier); });
            page.outlineView()->selectNodes({designer.runHandOff().findSelectedNodeWitheName(QStringLiteral("Faulty"))});
            run(false, QStringLiteral("OK"), pressRun);
            // Stopped again, the question answered by its default button: the session is kept.
            page.outlineView()->selectNodes({study});
            run(true, QString(), pressRun);
            // Session 6 runs to its end, but once it has begun (its journal is there) a folder takes
            // its data file's name. (Made before, it would make the session sheet propose session 7.)
            const QString stem = QStringLiteral("%1/MyExperiments/Exp_%2/Subject_ANN/ANN_6.")
                                     .arg(paths::desktop(), QLatin1String(experimentID));
            std::thread blocker([stem] {
                for (int i = 0; i < 6000 && !QFileInfo::exists(stem + "journal"); ++i)
                    std::this_thread::sleep_for(10ms);
                QDir().mkpath(stem + "dtspx");
            });
            run(false, QStringLiteral("OK"), pressRun);
            blocker.join();
            if (auto* plotter = app.mainWindow().findChild<AnalysisWindow*>()) {
                analysedSessions = plotter->resultModel()->rowCount();
                for (const Value& item : plotter->dataSource().experimentsList())
                    analysedPaths << item.toDictionary().stringValue("SessionPath");
            }
            app.terminate();
        },
        600000);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(runs.size(), 7u);

    // Sessions 1 and 2, then the one stopped and not kept, then the menu's: session 4; then the
    // faulty study's first session, stopped by its error; then session 5, stopped and kept; then
    // session 6, whose data file could not be written.
    const int codes[] = {0, 0, 0xFF00, 0, 0xFFFF, 0xFF00, 0xFFFF};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].code, codes[i]) << runs[i].designerLog.toStdString() << "\n"
                                          << runs[i].lastLines.join('\n').toStdString();
        EXPECT_EQ(runs[i].sheets, 1);
        EXPECT_TRUE(runs[i].buttonEnabled);
        EXPECT_TRUE(runs[i].designerLog.contains("SESSION SUMMARY"));
    }
    EXPECT_TRUE(runs[2].designerLog.contains("The experiment has been stopped by the user!"));
    // The run stopped by its error keeps the trials it finished, in its data file and its entry.
    EXPECT_TRUE(runs[4].designerLog.contains("The experiment aborted due to some fatal error"));
    const QVariantList faultyNotes = sessionColumn("notes", "00A02");
    ASSERT_EQ(faultyNotes.size(), 1) << runs[4].designerLog.toStdString();
    EXPECT_TRUE(faultyNotes[0].toString().startsWith("Ended early (stopped on an error) after "))
        << faultyNotes[0].toString().toStdString();
    EXPECT_FALSE(faultyNotes[0].toString().contains("after 0 trials"));
    EXPECT_TRUE(QFileInfo::exists(paths::desktop() + "/MyExperiments/Exp_00A02/Subject_ANN/ANN_1.dtspx"));
    ASSERT_EQ(runs[2].alerts.size(), 1);
    EXPECT_TRUE(runs[2].alerts[0].contains("The experiment has been stopped by the user!")) << runs[2].alerts[0].toStdString();
    EXPECT_TRUE(runs[2].alerts[0].contains("Would you like to keep the Session data?")) << runs[2].alerts[0].toStdString();
    EXPECT_EQ(sessionIndexes(), QList<int>({1, 2, 4, 5, 6}));
    // Stopped in its first trial, session 5 finished none: the trial the stop cut short is not counted.
    EXPECT_EQ(sessionColumn("notes").value(3).toString(), "Ended early (stopped by the user) after 0 trials.");
    // Session 6 ended as planned: neither its alert nor its note says it stopped, both say where its
    // trials wait for the next start.
    const QString safe = QStringLiteral("Its %1 finished trials are safe in the session journal '%2'; the next start "
                                        "writes the session's files from it.")
                             .arg(runs[6].presentations / 2)
                             .arg(sessionFile(QStringLiteral("ANN_6.journal")));
    ASSERT_EQ(runs[6].alerts.size(), 1);
    EXPECT_TRUE(runs[6].alerts[0].contains("\nThe session ended, but its data file could not be written\n"))
        << runs[6].alerts[0].toStdString();
    EXPECT_TRUE(runs[6].alerts[0].contains(safe)) << runs[6].alerts[0].toStdString();
    EXPECT_FALSE(runs[6].alerts[0].contains("stopped")) << runs[6].alerts[0].toStdString();
    EXPECT_EQ(sessionColumn("notes").value(4).toString(),
              "Ended after its last trial, but its data file could not be written. " + safe);
    EXPECT_FALSE(sessionFile(QStringLiteral("ANN_5.dtspx")).isEmpty());
    EXPECT_GE(analysedSessions, 3) << "the kept sessions in the analysis window's outline";
    const QString subjectFolder = QStringLiteral("%1/MyExperiments/Exp_%2/Subject_ANN/").arg(paths::desktop(),
                                                                                           QLatin1String(experimentID));
    for (const char* kept : {"ANN_1", "ANN_2", "ANN_4", "ANN_5"})
        EXPECT_TRUE(analysedPaths.contains(subjectFolder + kept)) << kept << " " << analysedPaths.join(", ").toStdString();
    EXPECT_FALSE(analysedPaths.contains(subjectFolder + "ANN_3")) << "the declined session is not analysed";
    // Each session kept is found as soon as its run has ended; session 6, whose data file could not
    // be written, is not.
    const QString study = QLatin1String(experimentID);
    EXPECT_EQ(runs[0].listedFiles, (std::map<QString, QString>{{study + " #1", ""}}));
    EXPECT_EQ(runs[1].listedFiles, (std::map<QString, QString>{{study + " #1", ""}, {study + " #2", ""}}));
    EXPECT_EQ(runs[6].listedFiles, (std::map<QString, QString>{{study + " #1", ""},
                                                               {study + " #2", ""},
                                                               {study + " #4", ""},
                                                               {study + " #5", ""},
                                                               {study + " #6", "not found"},
                                                               {"00A02 #1", ""}}));

    // The first session's files: every trial in the data file, the events report and the log.
    const QString data = sessionFile(QStringLiteral("ANN_1.dtspx"));
    ASSERT_FALSE(data.isEmpty());
    EXPECT_TRUE(runs[0].designerLog.contains(QStringLiteral("Session file: %1").arg(data)));
    const std::optional<Value> session = plist::readFile(data);
    ASSERT_TRUE(session.has_value());
    const Array records = session->toDictionary().arrayValue("Data");
    bool found = false;
    for (const Value& record : records) {
        const Dictionary method = record.toDictionary();
        if (method.value("MethodName") != Value("Choice"))
            continue;
        found = true;
        const Array responses = method.dictionaryValue("Measurements").dictionaryValue("Response").arrayValue("Data");
        EXPECT_GT(responses.count(), 0);
        EXPECT_EQ(responses.count(), runs[0].presentations / 2);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(sessionFile(QStringLiteral("ANN_1.rtspx")).isEmpty());
    EXPECT_FALSE(sessionFile(QStringLiteral("ANN_1.ltspx")).isEmpty());
    EXPECT_FALSE(sessionFile(QStringLiteral("ANN_2.dtspx")).isEmpty());
    // The declined session's files are kept, moved aside.
    EXPECT_TRUE(sessionFile(QStringLiteral("ANN_3.ltspx")).isEmpty());
    EXPECT_FALSE(sessionFile(QStringLiteral("Declined sessions/ANN_3.ltspx")).isEmpty()) << "the declined session's log";
    EXPECT_FALSE(sessionFile(QStringLiteral("Declined sessions/ANN_3.dtspx")).isEmpty()) << "its data file";
    EXPECT_TRUE(runs[2].designerLog.contains("Declined sessions")) << runs[2].designerLog.toStdString();
    EXPECT_FALSE(sessionFile(QStringLiteral("ANN_4.dtspx")).isEmpty());
}

}  // namespace
