// The built application started as its own process, offscreen in a temporary home whose defaults
// hold "version": it launches, ends on SIGTERM through the ordered shutdown with status 0, and its
// store and defaults are read back, by a test and by a second start. Where the user's edits must be
// made first, this test program runs itself as the application (a disabled test that only a parent
// test starts), so that the real widgets are driven before the process is killed.
#include "app/common/AppVersion.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsFile_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/ChildSignals.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace tp;

namespace {

constexpr const char* launchedLine = "Calibration reminder: 0 calibrations have expired!";

// Waits until the application log holds the line; the milliseconds it took, or -1.
qint64 waitForLogLine(QProcess& process, const QElapsedTimer& clock, const char* line, int boundMs = 30000)
{
    while (clock.elapsed() < boundMs) {
        if (tp::test::readFile(paths::applicationLog()).contains(line))
            return clock.elapsed();
        if (process.state() == QProcess::NotRunning)
            return -1;
        process.waitForReadyRead(10);
    }
    return -1;
}

struct Start {
    int exitStatus = -1;
    qint64 firstStepMs = -1;
    qint64 launchedMs = -1;
};

Start startAndTerminate(int signalNumber = SIGTERM)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QFile::remove(paths::applicationLog());  // the lines waited for are this start's
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(TP_APPLICATION_BINARY), {});
    Start start;
    if (!process.waitForStarted(10000))
        return start;
    // The first awakening step runs on the event loop's first turn, after the window is shown.
    start.firstStepMs = waitForLogLine(process, clock, "Calibration loaded");
    start.launchedMs = waitForLogLine(process, clock, launchedLine);
    tp::test::signalChild(process.processId(), signalNumber);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return start;
    }
    start.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return start;
}

}  // namespace

TEST(ApplicationProcess, LaterStartEndsOnSigtermAndKeepsItsFiles)
{
    tp::test::TemporaryHome home;
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QStringLiteral("version"));
        prefs.synchronize();
    }
    const Start first = startAndTerminate();
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_GE(first.launchedMs, 0);
    std::printf("start to the first awakening step: %lld ms, to launched (Busy stopped): %lld ms\n",
                first.firstStepMs, first.launchedMs);
    const QByteArray log = tp::test::readFile(paths::applicationLog());
    EXPECT_TRUE(log.contains("Application Shutdown...")) << log.constData();

    const QString store = paths::applicationSupport() + QStringLiteral("DefaultExperiments.etspx");
    QString error;
    const auto root = experimentsfile::read(store, &error);
    ASSERT_TRUE(root.has_value()) << error.toStdString();
    const QByteArray storeBytes = tp::test::readFile(store);
    EXPECT_TRUE(storeBytes.contains("Storage"));
    EXPECT_TRUE(storeBytes.contains("Trash"));
    UserDefaults saved;
    EXPECT_EQ(saved.objectForKey(QStringLiteral("version")).toString(), getAppFullVersion());
    EXPECT_TRUE(saved.contains(QStringLiteral("PreviewSize")));

    const Start second = startAndTerminate();
    EXPECT_EQ(second.exitStatus, 0);
    const QByteArray secondLog = tp::test::readFile(paths::applicationLog());
    EXPECT_TRUE(secondLog.contains(launchedLine));
    // The store saved by the first start is the one read.
    EXPECT_TRUE(secondLog.contains("DEFAULT_EXPERIMENTS may have been updated")) << secondLog.constData();
    EXPECT_FALSE(secondLog.contains("unreadable")) << secondLog.constData();
    ASSERT_TRUE(experimentsfile::read(store).has_value());
}

TEST(ApplicationProcess, CtrlCInTheTerminalEndsThroughTheOrderedShutdown)
{
    // SIGINT is what the terminal sends for Ctrl+C; the game-controller library started by the
    // awakening must not take it over.
    tp::test::TemporaryHome home;
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QStringLiteral("version"));
        prefs.synchronize();
    }
    const Start start = startAndTerminate(SIGINT);
    EXPECT_EQ(start.exitStatus, 0);
    const QByteArray log = tp::test::readFile(paths::applicationLog());
    EXPECT_TRUE(log.contains("Signal 2 received: ending the session")) << log.constData();
    EXPECT_TRUE(log.contains("Application Shutdown...")) << log.constData();
    EXPECT_TRUE(experimentsfile::read(paths::applicationSupport() + QStringLiteral("DefaultExperiments.etspx"))
                    .has_value());
}

TEST(ApplicationProcess, FirstStartInAnEmptyHomeEndedBySigtermCountsAsCompleted)
{
    // SIGTERM while the set-up assistant is shown is not its "Quit": the version stored at launching
    // stays, so the shutdown saves, and the next start is a later one that reads the store back.
    tp::test::TemporaryHome home;
    const Start first = startAndTerminate();
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_TRUE(tp::test::readFile(paths::applicationLog()).contains("DEFAULT_EXPERIMENTS added"));
    EXPECT_EQ(UserDefaults().objectForKey(QStringLiteral("version")).toString(), getAppFullVersion());
    const QString store = paths::applicationSupport() + QStringLiteral("DefaultExperiments.etspx");
    ASSERT_TRUE(experimentsfile::read(store).has_value());

    const Start second = startAndTerminate();
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_TRUE(tp::test::readFile(paths::applicationLog()).contains("DEFAULT_EXPERIMENTS may have been updated"));
}

namespace {

constexpr const char* keptFolderName = "Folder Kept Through A Kill";

QString storePath()
{
    return paths::applicationSupport() + QStringLiteral("DefaultExperiments.etspx");
}

}  // namespace

// Started by EditSurvivesAKillOfTheProcess only: adds a folder through the designer's own button,
// names it by typing, then keeps running until it is killed.
TEST(ApplicationProcessChild, DISABLED_AddsAFolderAndRunsUntilKilled)
{
    tp::test::runApplication(
        [](App& app) {
            app.mainToolBar().itemForItemIdentifier(QStringLiteral("Designer"))->trigger();
            DesignerPage& designer = *app.designerPage();
            designer.outlineView()->clearSelection();
            for (QPushButton* button : designer.findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Add Folder"))
                    QTest::mouseClick(button, Qt::LeftButton);
            for (QLineEdit* editor : designer.outlineView()->viewport()->findChildren<QLineEdit*>())
                if (editor->isVisible()) {
                    editor->selectAll();
                    QTest::keyClicks(editor, QString::fromLatin1(keptFolderName));
                    QTest::keyClick(editor, Qt::Key_Return);
                }
            appLog(QStringLiteral("The folder was added"));
        },
        600000);
}

TEST(ApplicationProcess, EditSurvivesAKillOfTheProcess)
{
    tp::test::TemporaryHome home;
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QStringLiteral("version"));
        prefs.synchronize();
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ApplicationProcessChild.DISABLED_AddsAFolderAndRunsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_GE(waitForLogLine(child, clock, "The folder was added"), 0);
    // The edit reaches the disk while the application goes on, with no quit to save it.
    bool written = false;
    while (!written && clock.elapsed() < 20000 && child.state() == QProcess::Running) {
        written = tp::test::readFile(storePath()).contains(keptFolderName);
        child.waitForFinished(50);
    }
    const bool stillRunning = child.state() == QProcess::Running;
    tp::test::signalChild(child.processId(), SIGKILL);
    child.waitForFinished(10000);
    EXPECT_TRUE(stillRunning);
    ASSERT_TRUE(written) << "the store was not written while the application ran";
    EXPECT_FALSE(tp::test::readFile(paths::applicationLog()).contains("Application Shutdown..."));

    // The next start reads the edit back and keeps it.
    EXPECT_EQ(startAndTerminate().exitStatus, 0);
    const auto root = experimentsfile::read(storePath());
    ASSERT_TRUE(root.has_value());
    EXPECT_TRUE(tp::test::readFile(storePath()).contains(keptFolderName));
}

TEST(ApplicationProcess, CtrlCOnTheVirtualDisplayQuitsBeforeTheDisplayGoes)
{
    // Started without a display, the application gets a virtual one; Ctrl+C in the terminal goes
    // to the whole foreground group, as a terminal sends it.
    tp::test::TemporaryHome home;
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QStringLiteral("version"));
        prefs.synchronize();
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    QFile::remove(paths::applicationLog());
    // A group of its own, as the terminal's foreground job.
    process.start(QStringLiteral("setsid"), {QStringLiteral(TP_SOURCE_DIR "/scripts/on-virtual-display"),
                                             QStringLiteral(TP_APPLICATION_BINARY)});
    ASSERT_TRUE(process.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    const bool launched = waitForLogLine(process, clock, launchedLine, 60000) >= 0;
    tp::test::signalChildGroup(process.processId(), SIGINT);
    if (!process.waitForFinished(30000)) {
        tp::test::signalChildGroup(process.processId(), SIGKILL);
        process.waitForFinished();
        FAIL() << "still running after Ctrl+C";
    }
    ASSERT_TRUE(launched);
    const QString said = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("virtual display :[0-9]+")))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Ctrl+C"))) << said.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray log = tp::test::readFile(paths::applicationLog());
    EXPECT_TRUE(log.contains("Application Shutdown...")) << log.constData();
    EXPECT_FALSE(log.contains("X11 connection")) << log.constData();
}
