// A session killed in the middle loses none of its finished trials. The application runs as a child
// process in a temporary home under Xvfb (the test's own executable, running one of the disabled
// tests below): a staircase over a two-interval forced choice is started from the designer, paced
// by a fixed 60 Hz refresh, and a simulated observer answers through XTest. The test watches the
// session and sends SIGKILL, then starts the application again in the same home: the alert names
// the recovered session, its data file and events report hold exactly the finished trials, its
// database entry is kept and marked, and no journal is left.

#include "app/common/AppVersion.h"
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "data/database/DataController.h"
#include "data/database/SessionInformationDataSource.h"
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
#include "runner/experiment/SessionRecovery.h"
#include "support/app/ApplicationRun.h"
#include "support/app/ModalAnswers.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/ChildSignals.h"
#include "support/methods/ForcedChoiceSettings.h"
#include "support/methods/StaircaseSettings.h"
#include "support/runs/ExperimentSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>

#include "support/runs/SessionSubject.h"

using namespace tp;
using namespace std::chrono_literals;

namespace {

// How the child's observer behaves: it answers the first trials, then leaves the next one waiting,
// so that the trials finished when the test kills the run are known exactly.
struct ChildSession {
    const char* test;        // the disabled test the child runs
    int answeredTrials;
    const char* targetSeconds;
};
constexpr ChildSession kThreeTrials{"DISABLED_ChildAnsweringThreeTrials", 3, "0.3"};
constexpr ChildSession kLongTrials{"DISABLED_ChildAnsweringFourLongTrials", 4, "1.5"};

// The study as a user saved it: full screen on the display's current mode, answered on the X
// server's keyboard; a staircase over a two-interval forced choice that far outlasts the test.
void saveStudy(const QString& keyboard, const char* targetSeconds)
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
    settings.setValue("ExpID", "00A01");
    settings.setValue("ExpTitle", "Study");
    const auto study = test::experimentNode(settings);
    study->simpleData()->setName("Study");
    const auto choice = test::treeNode("Procedure", "Choice", test::twoIntervalChoice(false),
                                       {test::textNode("Target", "X", QString::fromLatin1(targetSeconds))});
    study->insertChild(test::treeNode("Method", "Stairs", test::twoDownOneUpStaircase(50), {choice}), 0);

    test::ScriptedDesignerDialogs dialogs;
    DesignerLog log;
    SessionInformationDataSource identifiers;
    ExperimentsStore store(log, dialogs, identifiers);
    ASSERT_TRUE(store.loadAtSetUp());
    store.insertNodes(store.treeData(), {study}, 0);
    ASSERT_TRUE(store.SaveExperiments());
}

// Where the child's observer keeps the count of presentations it has seen, for the test to read
// (the application log's lines go to the child's capture, not to its file).
QString presentationsFile()
{
    return QDir(paths::home()).filePath(QStringLiteral("presentations"));
}

// Escape to start; "k" a quarter of a second into the second interval of each answered trial;
// nothing after those.
class ProgressWritingObserver {
public:
    ProgressWritingObserver(const LogCapture& log, int answeredTrials)
        : log(log), answeredTrials(answeredTrials), thread([this] { run(); })
    {
    }
    ~ProgressWritingObserver()
    {
        ended = true;
        thread.join();
    }

private:
    void run()
    {
        if (!test::waitFor([&] { return log.contains("Initialization took") || ended.load(); }, 60s) || ended)
            return;
        test::pressKeyLater(XK_Escape, 100ms, 200ms);
        int seen = 0;
        while (!ended) {
            const int shown = test::singleRecordPresentations(log);
            if (shown != seen) {
                seen = shown;
                QFile progress(presentationsFile());
                if (progress.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    progress.write(QByteArray::number(shown));
                if (shown % 2 == 0 && shown / 2 <= answeredTrials)
                    test::pressKeyLater(XK_k, 250ms, 80ms);
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    const LogCapture& log;
    int answeredTrials;
    std::atomic<bool> ended{false};
    std::thread thread;
};

using test::ModalAnswers;

void preparePreferences()
{
    UserDefaults prefs;
    prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
    // Xvfb has no refresh to measure: the video-timing test is unchecked in the preferences.
    prefs.setObject(false, QStringLiteral("doCheckVideoTiming"));
    prefs.synchronize();
}

// What the child runs: the session, from the Run button, until the test kills the process.
void runSessionUntilKilled(int answeredTrials)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    FixedRateFrameClock clock{60.0};
    test::FakeCalibrationSource calibrations;
    const Dictionary gun{{"FitData", Dictionary{{"FitParams", Array{2.0, 4.0}}}}};
    calibrations.matrix = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    calibrations.white = std::array<double, 3>{1, 1, 1};
    calibrations.calibrations["Lab"] = Dictionary{
        {"GammaCalibration", Dictionary{{"ReadingSets", Dictionary{{"R", gun}, {"G", gun}, {"B", gun}, {"RGB", gun}}}}}};
    LogCapture log;
    test::runApplication(
        [&](App& app) {
            app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
            AppController& designer = *app.getAppController();
            DesignerPage& page = *app.designerPage();
            designer.runHandOff().setFrameClock(&clock);
            designer.setCalibrationController(&calibrations);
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
            page.presentationModeButton()->setChecked(false);
            ModalAnswers answers;
            ProgressWritingObserver observer(log, answeredTrials);
            QTest::mouseClick(page.runButton(), Qt::LeftButton);
            // The run ends only by the test's SIGKILL.
            QTest::qWait(300000);
        },
        320000);
}

TEST(SessionRecoveryChild, DISABLED_ChildAnsweringThreeTrials)
{
    runSessionUntilKilled(kThreeTrials.answeredTrials);
}

TEST(SessionRecoveryChild, DISABLED_ChildAnsweringFourLongTrials)
{
    runSessionUntilKilled(kLongTrials.answeredTrials);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sessions' indexes and notes, through a connection of its own.
std::vector<std::pair<int, QString>> storedSessions()
{
    std::vector<std::pair<int, QString>> sessions;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("recovery"));
        db.setDatabaseName(QDir(paths::applicationSupport()).filePath(QLatin1String(DataController::storeFileName)));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT \"index\", notes FROM Session ORDER BY \"index\""), db);
            while (query.next())
                sessions.emplace_back(query.value(0).toInt(), query.value(1).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("recovery"));
    return sessions;
}

// The presentations the child's observer has seen so far.
int presentationsSeen()
{
    return fileBytes(presentationsFile()).toInt();
}

// The child's session, killed when the condition holds; false when it never held.
bool runChildAndKill(const ChildSession& child, const std::function<bool()>& killWhen)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QStringLiteral("--gtest_also_run_disabled_tests"),
                          QStringLiteral("--gtest_filter=SessionRecoveryChild.%1").arg(QLatin1String(child.test))});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000))
        return false;
    const bool held = test::waitFor([&] { return killWhen() || process.state() == QProcess::NotRunning; }, 120s)
                      && process.state() == QProcess::Running;
    test::signalChild(process.processId(), SIGKILL);
    process.waitForFinished(10000);
    // A key the observer held when the process died would stay down on the server.
    test::XTestInjector keys;
    if (keys) {
        keys.key(XK_k, false);
        keys.key(XK_Escape, false);
    }
    return held;
}

struct SecondStart {
    QStringList alerts;
    QString designerLog;
};

// The application started again in the same home, until its recovery has been told.
SecondStart startAgain()
{
    SecondStart outcome;
    LogCapture log;
    const int status = test::runApplication(
        [&](App& app) {
            auto* answers = new ModalAnswers;
            auto* done = new QTimer(&app);
            const auto started = std::chrono::steady_clock::now();
            QObject::connect(done, &QTimer::timeout, [&app, answers, done, started, &outcome] {
                outcome.designerLog = app.getAppController()->designerLog().plainText();
                const bool told = !answers->alerts.isEmpty() && QApplication::activeModalWidget() == nullptr;
                if (!told && std::chrono::steady_clock::now() - started < 20s)
                    return;
                done->stop();
                outcome.alerts = answers->alerts;
                delete answers;
                app.terminate();
            });
            done->start(50);
        },
        60000);
    EXPECT_EQ(status, 0);
    return outcome;
}

class SessionRecoveryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        QDir().mkpath(paths::desktop());
        preparePreferences();
        ASSERT_GE(RegisterHID(), 2);
        keyboard = test::coreKeyboardName();
        UnregisterHID();
        ASSERT_FALSE(keyboard.isEmpty());
    }

    // The recovered session's files: the events report's entries of each event and the records of
    // the data file.
    void expectRecoveredTrials(const SecondStart& second, int trials)
    {
        ASSERT_EQ(second.alerts.size(), 1) << second.alerts.join("\n---\n").toStdString();
        const QString told = QStringLiteral("subject 'ANN', experiment 'Study', session 1: %1 trials").arg(trials);
        EXPECT_TRUE(second.alerts[0].contains(told)) << second.alerts[0].toStdString();
        EXPECT_TRUE(second.designerLog.contains(told)) << second.designerLog.toStdString();

        const Array report = readEventsReport(fileBytes(test::sessionFileNamed("ANN_1.rtspx")));
        QStringList responses;
        QList<double> levels;
        for (const Value& value : report) {
            const Dictionary entry = value.toDictionary();
            if (entry.stringValue("Name") == QLatin1String("Choice"))
                responses.append(entry.stringValue("Response"));
            if (entry.stringValue("Name") == QLatin1String("Stairs"))
                levels.append(entry.dictionaryValue("Trial Info").doubleValue("Threshold"));
        }
        EXPECT_EQ(responses.size(), trials);
        EXPECT_EQ(levels.size(), trials);
        // The staircase starts at 10 and moves by steps of 1.
        ASSERT_FALSE(levels.isEmpty());
        EXPECT_EQ(levels[0], 10.0);
        for (qsizetype i = 1; i < levels.size(); ++i)
            EXPECT_LE(std::abs(levels[i] - levels[i - 1]), 1.0) << i;

        const std::optional<Value> data = plist::readFile(test::sessionFileNamed("ANN_1.dtspx"));
        ASSERT_TRUE(data);
        const Dictionary file = data->toDictionary();
        EXPECT_EQ(file.dictionaryValue("Recovered").intValue("Trials"), trials);
        QStringList recorded;
        for (const Value& record : file.arrayValue("Data")) {
            const Dictionary method = record.toDictionary();
            if (method.value("MethodName") != Value("Choice"))
                continue;
            for (const Value& response :
                 method.dictionaryValue("Measurements").dictionaryValue("Response").arrayValue("Data"))
                recorded.append(response.toString());
        }
        EXPECT_EQ(recorded.size(), trials);
        EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()), QSet<QString>(responses.begin(), responses.end()));

        const auto sessions = storedSessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].first, 1);
        EXPECT_TRUE(sessions[0].second.contains(QStringLiteral("Recovered"))) << sessions[0].second.toStdString();
        EXPECT_TRUE(findSessionJournals(paths::desktop(), 4).isEmpty());
    }

    test::TemporaryHome home;
    QString keyboard;
};

TEST_F(SessionRecoveryEndToEnd, AKilledSessionKeepsItsThreeFinishedTrials)
{
    saveStudy(keyboard, kThreeTrials.targetSeconds);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(runChildAndKill(kThreeTrials, [] {
        const QStringList journals = findSessionJournals(paths::desktop(), 4);
        return journals.size() == 1 && fileBytes(journals[0]).contains("\ntrial 3 ");
    }));
    ASSERT_EQ(findSessionJournals(paths::desktop(), 4).size(), 1);
    EXPECT_TRUE(test::sessionFileNamed("ANN_1.dtspx").isEmpty());

    expectRecoveredTrials(startAgain(), 3);
}

TEST_F(SessionRecoveryEndToEnd, ASessionKilledDuringItsTenthPresentationKeepsTheTrialsBeforeIt)
{
    saveStudy(keyboard, kLongTrials.targetSeconds);
    if (HasFatalFailure())
        return;
    // The tenth presentation is the second interval of the fifth trial, which nobody answers.
    ASSERT_TRUE(runChildAndKill(kLongTrials, [] { return presentationsSeen() >= 10; }));
    expectRecoveredTrials(startAgain(), 4);
}

}  // namespace
