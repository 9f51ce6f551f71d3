// The built application started as its own process, offscreen in a temporary home whose defaults
// hold "version": it launches, ends on SIGTERM through the ordered shutdown with status 0, and its
// store and defaults are read back, by a test and by a second start.
#include "app/designer/ExperimentsFile.h"
#include "app/shell/AppVersion.h"
#include "model/files/Paths.h"
#include "model/files/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

Start startAndTerminate()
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
    ::kill(pid_t(process.processId()), SIGTERM);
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
