// The application in the test's process, offscreen in a temporary home, against the ways a user's
// work could be lost: another copy holding the store, a folder that cannot be written, the previous
// run's log, edits between quits.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/designer/ExperimentsAutosave_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/start/ProgramStart.h"
#include "app/shell/start/StoreLock_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "data/database/DataController.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "support/WithoutFileOverride.h"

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

#include <vector>

using namespace tp;

namespace {

using test::experimentsStoreFile;

// The text and informative text of the next modal alert, which is then answered with its default.
struct SeenAlert {
    QString text;
    QString informativeText;
    // Tells an alert that never came from one whose texts were empty.
    bool seen = false;
};

// Call this before the code that opens the alert, since that code blocks until the alert closes
// and the timer fires inside the alert's own event loop. It looks once, after 50 ms; with no
// message box active then, seen stays false. The reference must outlive the timer.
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

// Every modal alert shown while alive, each pictured as <picture>-<n> and answered with its default.
class AlertsAnswered {
public:
    explicit AlertsAnswered(const QString& picture)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, picture] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alert)
                return;
            // Recorded before the picture is taken, so that size() already counts this alert and
            // the first picture ends in "-1".
            seen.push_back({alert->text(), alert->informativeText(), true});
            test::keepPicture(*alert, QStringLiteral("%1-%2").arg(picture).arg(seen.size()));
            // Closing the alert here keeps the next tick from recording it a second time.
            alert->accept();
        });
        // The timer repeats, so alerts that follow one another are each answered without being
        // armed again.
        poll.start(20);
    }
    std::vector<SeenAlert> seen;

private:
    // Declared after seen and so destroyed first: no tick can reach a vector that is already gone.
    QTimer poll;
};

// Without the write bit no file can be created, renamed or removed in the folder, while the
// execute bit still lets paths through it be opened.
constexpr QFileDevice::Permissions readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;

// GoogleTest builds a new fixture for each test, so each starts with a home of its own and sees no
// files left by another.
class ApplicationDataSafetyTest : public ::testing::Test {
protected:
    tp::test::TemporaryHome home;
};

}  // namespace

TEST_F(ApplicationDataSafetyTest, ASecondCopyAlertsAndQuitsWithoutTouchingTheStoreOrTheLog)
{
    test::completeFirstStart();
    // Neither text is real store or log content, so any load, save or rotation would show in the
    // byte comparison at the end.
    const QByteArray storeBytes = "the first copy's store";
    const QByteArray logBytes = "the first copy's log\n";
    home.writeFile(QDir(home.path()).relativeFilePath(experimentsStoreFile()), storeBytes);
    home.writeFile(QDir(home.path()).relativeFilePath(paths::applicationLog()), logBytes);
    QLockFile firstCopy(StoreLock::lockPath());  // held by a running process: this one
    // A timeout of 0 tries once without waiting. The rest means nothing unless this lock is held,
    // hence the ASSERT.
    ASSERT_TRUE(firstCopy.tryLock(0));

    SeenAlert alert;
    answerNextAlert(alert);
    // A string literal does not convert to char*, so the name gets an array of its own, and the
    // null pointer ends the list as it does for main.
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

TEST_F(ApplicationDataSafetyTest, ASupportFolderThatCannotBeWrittenIsNamedAndLoggedNotTakenForAnotherCopy)
{
    test::completeFirstStart();
    // cleanPath drops a trailing slash, so that the same string can be looked for in the alert and
    // in the log.
    const QString support = QDir::cleanPath(paths::applicationSupport());
    ASSERT_TRUE(QDir().mkpath(support));
    QFile::setPermissions(support, readOnlyFolder);
    const QByteArray previousLog = "the previous run's log\n";
    home.writeFile(QDir(home.path()).relativeFilePath(paths::applicationLog()), previousLog);

    AlertsAnswered alerts(QStringLiteral("start-support-folder-not-writable"));
    char name[] = "tessaphorine";
    char* arguments[] = {name, nullptr};
    int count = 1;
    int status = 0;
    {
        // Permission bits do not hold back a process run as root, so the start runs under this
        // guard. Its scope ends before the permissions are put back.
        test::WithoutFileOverride asAUser;
        status = startProgram(count, arguments, &runLoadedApplication);
    }
    // Restored before the first ASSERT below, which on failure leaves the test at once and would
    // leave a read-only folder behind.
    QFile::setPermissions(support, readOnlyFolder | QFileDevice::WriteOwner);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(App::instance(), nullptr);
    // Exactly one alert, which also makes the index 0 below valid.
    ASSERT_EQ(alerts.seen.size(), 1u);
    const SeenAlert& alert = alerts.seen[0];
    EXPECT_TRUE(alert.text.contains(support)) << alert.text.toStdString();
    EXPECT_FALSE(alert.text.contains(QStringLiteral("another copy"))) << alert.text.toStdString();
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("cannot be written (Permission denied)")))
        << alert.informativeText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(StoreLock::lockPath()));
    // The cause is added to the end of the log, which keeps what it held (it may be another copy's).
    const QByteArray log = tp::test::readFile(paths::applicationLog());
    EXPECT_TRUE(log.startsWith(previousLog)) << log.toStdString();
    EXPECT_TRUE(log.contains("Error in StoreLock: the support folder '" + support.toUtf8() + "' cannot be written"))
        << log.toStdString();
    // A start that gets through moves the old log aside; one that is refused must not.
    EXPECT_FALSE(QFileInfo::exists(previousLogPath(paths::applicationLog())));
}

TEST_F(ApplicationDataSafetyTest, ADataFolderAndADatabaseThatCannotBeWrittenAreNamedAndTheProgramGoesOn)
{
    test::completeFirstStart();
    const QString data = QDir(home.path()).filePath(QStringLiteral("Lab data"));
    ASSERT_TRUE(QDir().mkpath(data));
    UserDefaults prefs;
    prefs.setObject(data, QStringLiteral("defaultdirectory"));
    // The setting has to be written out before the run, which finds its data folder through this
    // key.
    prefs.synchronize();
    const QString database = paths::applicationSupport() + QLatin1String(DataController::storeFileName);
    // The database exists beforehand, so that it is the file that refuses writing. Its folder
    // stays writable, and the store lock can still be taken there.
    home.writeFile(QDir(home.path()).relativeFilePath(database), QByteArray());
    QFile::setPermissions(data, readOnlyFolder);
    QFile::setPermissions(database, QFileDevice::ReadOwner);

    AlertsAnswered alerts(QStringLiteral("start-data-folder-and-database-not-writable"));
    // Starts at a value that cannot pass for the expected 0.
    int status = -1;
    {
        test::WithoutFileOverride asAUser;
        status = test::runApplication([](App& app) { app.terminate(); });
    }
    QFile::setPermissions(data, readOnlyFolder | QFileDevice::WriteOwner);
    QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(status, 0);
    // At least two, as other alerts may follow; the order of the first two is fixed, data folder
    // and then database.
    ASSERT_GE(alerts.seen.size(), 2u);
    EXPECT_TRUE(alerts.seen[0].text.contains(QStringLiteral("the data folder \u201c%1\u201d").arg(data)))
        << alerts.seen[0].text.toStdString();
    EXPECT_TRUE(alerts.seen[0].informativeText.contains(QStringLiteral("choose another data folder")));
    EXPECT_TRUE(alerts.seen[1].text.contains(QStringLiteral("the subject database \u201c%1\u201d").arg(database)))
        << alerts.seen[1].text.toStdString();
    for (const SeenAlert& seen : alerts.seen)
        EXPECT_FALSE(seen.text.contains(QStringLiteral("another copy")));
    const QByteArray log = tp::test::readFile(paths::applicationLog());
    // Logged as a warning, where the refused support folder is an error: this run goes on and ends
    // with 0.
    EXPECT_TRUE(log.contains("Warning in DataFolder: the data folder '" + data.toUtf8() + "' cannot be written"));
    EXPECT_TRUE(log.contains("Warning in SubjectDatabase: the subject database '" + database.toUtf8() + "'"));
}

TEST_F(ApplicationDataSafetyTest, TheLockOfACopyThatDiedIsTakenOverAndGivenBackAtQuit)
{
    test::completeFirstStart();
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    // Read while the process is still known to QProcess, because processId() returns 0 once it has
    // finished. After waitForFinished the number belongs to a process that has ended.
    const qint64 deadProcess = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QDir().mkpath(paths::applicationSupport());
    QFile stale(StoreLock::lockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Follows the layout of a QLockFile: process id, application name and host name, each on its
    // own line.
    stale.write(QByteArray::number(deadProcess) + "\ntessaphorine\n\n");
    // Closing flushes the buffered text, so the start finds a complete lock file.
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
    // The old text must be moved, not copied: the new log starts without it.
    EXPECT_FALSE(current.contains(crashed));
    EXPECT_TRUE(current.contains("Application Shutdown..."));
}

TEST(ExperimentsAutosave, EditsInABurstAreWrittenOnceWithTheLastOfThem)
{
    QStandardItemModel tree;
    // Added before the autosave exists, so this row does not count as an edit.
    tree.appendRow(new QStandardItem(QStringLiteral("first")));
    int writes = 0;
    QString written;
    // The callback reads the tree when the write happens, so it sees the state after the whole
    // burst and not that of the edit which started the delay of 100 ms.
    ExperimentsAutosave autosave(tree, [&] {
        ++writes;
        written = tree.item(tree.rowCount() - 1)->text();
        return true;
    }, 100);
    // Each text differs from the one before, so all 50 are real changes. No event loop runs in
    // between, so no timer can fire during the burst.
    for (int edit = 1; edit <= 50; ++edit)
        tree.item(0)->setText(QString::number(edit));
    // Makes the last row read "last" instead of "50", which shows that inserted rows are saved
    // along with changed texts.
    tree.appendRow(new QStandardItem(QStringLiteral("last")));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(autosave.isWritePending());
    // Runs the event loop until the write is done, for 5 seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT(!autosave.isWritePending(), 5000);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(written, QStringLiteral("last"));
    // Nothing changed, nothing written.
    QTest::qWait(250);
    // The wait of 250 ms is more than twice the delay, so a timer wrongly started again would have
    // fired by now.
    EXPECT_EQ(writes, 1);
}
