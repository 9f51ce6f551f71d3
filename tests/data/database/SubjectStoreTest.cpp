#include "data/database/DataController.h"
#include "data/database/SubjectDatabase.h"
#include "model/files/Log.h"
#include "support/ChildSignals.h"
#include "support/data/SubjectDatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tp;
using tp::test::SubjectDatabaseFixture;

namespace {

// Runs SQL on the file through a connection of its own.
bool runSQL(const QString& path, const QStringList& statements)
{
    bool done = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-side"));
        db.setDatabaseName(path);
        done = db.open();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            done = done && query.exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-side"));
    return done;
}

QStringList filesBeside(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files, QDir::Name);
}

}  // namespace

TEST(SubjectStore, AFileThatIsNotOursIsSetAsideShownAndReplaced)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"an XML store", [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("<?xml version=\"1.0\"?>\n<database><object type=\"SUBJECT\"/></database>\n");
         }},
        {"another program's SQLite database", [](const QString& path) {
             ASSERT_TRUE(runSQL(path, {"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('keep me')"}));
         }},
    };
    for (const Case& c : cases) {
        SubjectDatabaseFixture f;
        QDir().mkpath(QFileInfo(f.storePath()).absolutePath());
        c.make(f.storePath());
        const QByteArray before = test::readFile(f.storePath());
        LogCapture log;
        ASSERT_NE(f.controller.managedObjectContext(), nullptr) << c.what;

        ASSERT_EQ(f.dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ(f.dialogs.alerts[0].title, "The subject database could not be read");
        QStringList aside = filesBeside(f.storePath()).filter("set aside");
        ASSERT_EQ(aside.size(), 1) << c.what;
        const QString asidePath = QFileInfo(f.storePath()).absolutePath() + '/' + aside.front();
        EXPECT_EQ(test::readFile(asidePath), before) << c.what;
        EXPECT_TRUE(f.dialogs.alerts[0].message.contains(asidePath)) << c.what;
        EXPECT_TRUE(log.contains("Warning in DataController")) << c.what;
        // The new database works.
        EXPECT_EQ(f.subject("Ann").name, "Ann");
    }
}

TEST(SubjectStore, AStoreThatCannotBeOpenedIsNeverOverwrittenAndTriedAgain)
{
    SubjectDatabaseFixture f;
    QDir().mkpath(QFileInfo(f.storePath()).absolutePath());
    // A database of ours from a newer program.
    ASSERT_TRUE(runSQL(f.storePath(), {QStringLiteral("PRAGMA application_id = %1").arg(SubjectDatabase::applicationID),
                                       "PRAGMA user_version = 99", "CREATE TABLE Future (x)"}));
    const QByteArray before = test::readFile(f.storePath());
    LogCapture log;
    EXPECT_EQ(f.controller.managedObjectContext(), nullptr);
    EXPECT_TRUE(log.contains("error in managedObjectContext"));
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    EXPECT_EQ(f.dialogs.alerts[0].title, "The subject database cannot be opened");
    EXPECT_TRUE(f.dialogs.alerts[0].message.contains("newer version"));
    EXPECT_FALSE(f.controller.fetchExperimentWithID("00001"));
    EXPECT_FALSE(f.controller.lastDatabaseError().isEmpty());
    EXPECT_EQ(test::readFile(f.storePath()), before);
    EXPECT_TRUE(filesBeside(f.storePath()).filter("set aside").isEmpty());

    // A folder where the file should be is not touched either; once it is gone the next call opens.
    QFile::remove(f.storePath());
    QDir().mkpath(f.storePath());
    EXPECT_EQ(f.controller.managedObjectContext(), nullptr);
    EXPECT_TRUE(QFileInfo(f.storePath()).isDir());
    QDir(f.storePath()).removeRecursively();
    EXPECT_NE(f.controller.managedObjectContext(), nullptr);
}

TEST(SubjectStore, ANewStoreIsMarkedOursWithItsSchemaVersionAndWriteAheadLog)
{
    SubjectDatabaseFixture f;
    f.subject("Ann");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    {
        db.setDatabaseName(f.storePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("SELECT (SELECT application_id FROM pragma_application_id),"
                               " (SELECT user_version FROM pragma_user_version),"
                               " (SELECT journal_mode FROM pragma_journal_mode)"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), SubjectDatabase::applicationID);
        EXPECT_EQ(query.value(1).toInt(), SubjectDatabase::schemaVersion);
        EXPECT_EQ(query.value(2).toString(), "wal");
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
}

// A child process registers 200 sessions, reporting each commit through a pipe, and is killed
// without warning in their midst: every session it reported is still there, and SQLite finds the
// file sound.
TEST(SubjectStore, AKilledWriterLosesNoCommittedSessionAndLeavesTheFileSound)
{
    test::TemporaryHome home;
    const QString path = home.file("subjects.stspx");
    SubjectEntry ann;
    GroupEntry controls;
    ExperimentEntry contrast;
    {
        // Closed before the fork: SQLite's connections must not cross one.
        SubjectDatabase store(path);
        ASSERT_EQ(store.open().outcome, SubjectDatabase::OpenOutcome::Created);
        ann = *store.insertSubject(SubjectEntry{0, "Ann", {}, {}, {}, {}, {}, std::nullopt});
        controls = *store.insertGroup(GroupEntry{0, "Controls", {}});
        contrast = *store.insertExperiment("00001", "Contrast");
    }

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        SubjectDatabase store(path);
        if (store.open().outcome != SubjectDatabase::OpenOutcome::Opened)
            _exit(2);
        for (int index = 1; index <= 200; ++index) {
            SessionEntry entry;
            entry.subject = ann.id;
            entry.group = controls.id;
            entry.experiment = contrast.id;
            entry.index = index;
            entry.date = QDateTime::currentDateTimeUtc();
            entry.path = QStringLiteral("/data/ANN_%1").arg(index);
            if (!store.insertSession(entry))
                _exit(3);
            if (write(pipeEnds[1], &index, sizeof index) != sizeof index)
                _exit(4);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    int reported = 0;
    int value = 0;
    bool killed = false;
    while (read(pipeEnds[0], &value, sizeof value) == sizeof value) {
        reported = value;
        if (!killed && reported >= 50) {
            test::signalChild(child, SIGKILL);
            killed = true;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
    ASSERT_GE(reported, 50);

    SubjectDatabase reopened(path);
    ASSERT_EQ(reopened.open().outcome, SubjectDatabase::OpenOutcome::Opened);
    EXPECT_EQ(reopened.integrityCheck(), "ok");
    const auto stored = reopened.sessionsOfSubjects({ann.id});
    EXPECT_GE(int(stored.size()), reported);
    EXPECT_LE(int(stored.size()), 200);
    if (finished) {
        EXPECT_EQ(stored.size(), 200u);
    }
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].session.index, qint64(i + 1));
}
