// The application in the test's process, offscreen in a temporary home, against the ways a user's
// work could be lost: another copy holding the store, the previous run's log, edits between quits.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/designer/ExperimentsAutosave_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/start/ProgramStart.h"
#include "app/shell/start/StoreLock_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTest>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace tp;

namespace {

using test::experimentsStoreFile;

// The text and informative text of the next modal alert, which is then answered with its default.
struct SeenAlert {
    QString text;
    QString informativeText;
    bool seen = false;
};

void answerNextAlert(SeenAlert& seen)
{
    QTimer::singleShot(50, [&seen] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!alert)
            return;
        seen = {alert->text(), alert->informativeText(), true};
        alert->accept();
    });
}

class ApplicationDataSafetyTest : public ::testing::Test {
protected:
    tp::test::TemporaryHome home;
};

}  // namespace

TEST_F(ApplicationDataSafetyTest, ASecondCopyAlertsAndQuitsWithoutTouchingTheStoreOrTheLog)
{
    test::completeFirstStart();
    const QByteArray storeBytes = "the first copy's store";
    const QByteArray logBytes = "the first copy's log\n";
    home.writeFile(QDir(home.path()).relativeFilePath(experimentsStoreFile()), storeBytes);
    home.writeFile(QDir(home.path()).relativeFilePath(paths::applicationLog()), logBytes);
    QLockFile firstCopy(StoreLock::lockPath());  // held by a running process: this one
    ASSERT_TRUE(firstCopy.tryLock(0));

    SeenAlert alert;
    answerNextAlert(alert);
    char name[] = "tessaphorine";
    char* arguments[] = {name, nullptr};
    int count = 1;
    const int status = startProgram(count, arguments, &runLoadedApplication);

    EXPECT_NE(status, 0);
    EXPECT_EQ(App::instance(), nullptr);
    ASSERT_TRUE(alert.seen);
    EXPECT_TRUE(alert.text.contains(QStringLiteral("open in another copy"))) << alert.text.toStdString();
    EXPECT_FALSE(alert.informativeText.isEmpty());
    EXPECT_EQ(tp::test::readFile(experimentsStoreFile()), storeBytes);
    EXPECT_EQ(tp::test::readFile(paths::applicationLog()), logBytes);
    EXPECT_TRUE(firstCopy.isLocked());
}

TEST_F(ApplicationDataSafetyTest, TheLockOfACopyThatDiedIsTakenOverAndGivenBackAtQuit)
{
    test::completeFirstStart();
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadProcess = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QDir().mkpath(paths::applicationSupport());
    QFile stale(StoreLock::lockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(deadProcess) + "\ntessaphorine\n\n");
    stale.close();

    const int status = tp::test::runApplication([](App& app) { app.terminate(); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QFileInfo::exists(experimentsStoreFile()));
    EXPECT_FALSE(QFileInfo::exists(StoreLock::lockPath()));
}

TEST_F(ApplicationDataSafetyTest, TheLogOfThePreviousRunIsKeptBesideTheNewOne)
{
    test::completeFirstStart();
    const QByteArray crashed = "the last line before the crash\n";
    home.writeFile(QDir(home.path()).relativeFilePath(paths::applicationLog()), crashed);
    ASSERT_EQ(tp::test::runApplication([](App& app) { app.terminate(); }), 0);
    EXPECT_EQ(tp::test::readFile(previousLogPath(paths::applicationLog())), crashed);
    const QByteArray current = tp::test::readFile(paths::applicationLog());
    EXPECT_FALSE(current.contains(crashed));
    EXPECT_TRUE(current.contains("Application Shutdown..."));
}

TEST(ExperimentsAutosave, EditsInABurstAreWrittenOnceWithTheLastOfThem)
{
    QStandardItemModel tree;
    tree.appendRow(new QStandardItem(QStringLiteral("first")));
    int writes = 0;
    QString written;
    ExperimentsAutosave autosave(tree, [&] {
        ++writes;
        written = tree.item(tree.rowCount() - 1)->text();
        return true;
    }, 100);
    for (int edit = 1; edit <= 50; ++edit)
        tree.item(0)->setText(QString::number(edit));
    tree.appendRow(new QStandardItem(QStringLiteral("last")));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(autosave.isWritePending());
    QTRY_VERIFY_WITH_TIMEOUT(!autosave.isWritePending(), 5000);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(written, QStringLiteral("last"));
    // Nothing changed, nothing written.
    QTest::qWait(250);
    EXPECT_EQ(writes, 1);
}
