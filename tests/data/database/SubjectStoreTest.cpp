#include "data/database/DataController.h"
#include "data/database/SubjectDatabase.h"
#include "model/files/Log.h"
#include "support/ChildSignals.h"
#include "support/data/SubjectDatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <utility>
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

// Every row a query answers, its columns joined by '|', through a connection of its own.
QStringList valuesOf(const QString& path, const QString& statement)
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-reader"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement))
                while (query.next()) {
                    QStringList columns;
                    for (int c = 0; c < query.record().count(); ++c)
                        columns.append(query.value(c).toString());
                    values.append(columns.join(u'|'));
                }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-reader"));
    return values;
}

// Every row of every table, as text: what a comparison before and after a failed write looks at.
QStringList rowsOf(const QString& path)
{
    QStringList rows;
    for (const char* table : {"Experiment", "Subject", "\"Group\"", "Session"})
        rows += valuesOf(path, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)));
    return rows;
}

// A store of ours holding an experiment, a subject, a group and a session, closed as the program
// leaves it (its write-ahead log copied into the file).
struct OneOfEach {
    ExperimentEntry experiment;
    SubjectEntry subject;
    GroupEntry group;
    SessionEntry session;
};

OneOfEach makeStoreWithOneOfEach(SubjectDatabase& store)
{
    OneOfEach made;
    made.experiment = store.insertExperiment("00001", "Contrast").value_or(ExperimentEntry{});
    made.subject = store.insertSubject(SubjectEntry{0, "Ann", {}, {}, {}, "Right", {}, std::nullopt})
                       .value_or(SubjectEntry{});
    made.group = store.insertGroup(GroupEntry{0, "Controls", {}}).value_or(GroupEntry{});
    SessionEntry session;
    session.subject = made.subject.id;
    session.group = made.group.id;
    session.experiment = made.experiment.id;
    session.index = 1;
    session.date = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    session.path = QStringLiteral("/data/Exp_00001/ANN_1");
    made.session = store.insertSession(session).value_or(SessionEntry{});
    return made;
}

// The page that holds the root of a table or an index, 1 for the schema.
int rootPageOf(const QString& path, const QString& name)
{
    if (name == QLatin1String("sqlite_master"))
        return 1;
    const QStringList pages = valuesOf(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name));
    return pages.isEmpty() ? 0 : pages.front().toInt();
}

// Overwrites the last 67 bytes of a page, where its first cell lies, as a failing disk or a stray
// write would.
void damagePage(const QString& path, int page)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The page size: two bytes at offset 16, big-endian; 1 stands for 65536.
    const QByteArray header = file.read(18);
    ASSERT_EQ(header.size(), 18);
    int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    ASSERT_TRUE(file.seek(qint64(page) * pageSize - 67));
    ASSERT_EQ(file.write(QByteArray(67, char(0xFF))), 67);
}

// After every insert and update of every table, a trigger changes the row written (a text column),
// as a damaged page hands back other bytes than were written.
bool changeEveryRowWritten(const QString& path)
{
    QStringList triggers;
    const std::pair<const char*, const char*> changedColumns[] = {
        {"Experiment", "name"}, {"Subject", "notes"}, {"Group", "notes"}, {"Session", "notes"}};
    for (const auto& [table, column] : changedColumns)
        for (const char* write : {"INSERT", "UPDATE"})
            triggers.append(QStringLiteral("CREATE TRIGGER \"change %1 %3\" AFTER %3 ON \"%1\" BEGIN UPDATE \"%1\" SET "
                                           "%2 = %2 || ' (changed)' WHERE id = new.id; END")
                                .arg(QLatin1String(table), QLatin1String(column), QLatin1String(write)));
    return runSQL(path, triggers);
}

}  // namespace

TEST(SubjectStore, ADamagedStoreIsSetAsideWholeShownAndReplacedByAWorkingOne)
{
    struct Case {
        const char* damaged;  // the table or index whose root page is overwritten
        const char* found;    // what SQLite's check finds, as the user is told
    };
    const Case cases[] = {
        {"Subject", "Extends off end of page"},
        {"Session", "Extends off end of page"},
        {"sqlite_autoindex_Subject_1", "Extends off end of page"},
        {"sqlite_master", "malformed"},
    };
    for (const Case& c : cases) {
        SubjectDatabaseFixture f;
        QDir().mkpath(QFileInfo(f.storePath()).absolutePath());
        {
            SubjectDatabase store(f.storePath());
            ASSERT_EQ(store.open().outcome, SubjectDatabase::OpenOutcome::Created);
            makeStoreWithOneOfEach(store);
        }
        const int page = rootPageOf(f.storePath(), c.damaged);
        ASSERT_GT(page, 0) << c.damaged;
        damagePage(f.storePath(), page);
        const QByteArray damaged = test::readFile(f.storePath());
        LogCapture log;

        ASSERT_NE(f.controller.managedObjectContext(), nullptr) << c.damaged;

        ASSERT_EQ(f.dialogs.alerts.size(), 1u) << c.damaged;
        EXPECT_EQ(f.dialogs.alerts[0].title, "The subject database is damaged") << c.damaged;
        const QStringList aside = filesBeside(f.storePath()).filter("set aside");
        ASSERT_EQ(aside.size(), 1) << c.damaged;
        const QString asidePath = QFileInfo(f.storePath()).absolutePath() + '/' + aside.front();
        EXPECT_EQ(test::readFile(asidePath), damaged) << c.damaged;  // whole, as it was
        const QString& told = f.dialogs.alerts[0].message;
        EXPECT_TRUE(told.contains(asidePath)) << c.damaged << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(c.found)) << c.damaged << ": " << told.toStdString();
        EXPECT_TRUE(log.contains("Error in DataController")) << c.damaged;
        EXPECT_TRUE(log.contains(asidePath)) << c.damaged;

        // The program goes on with a new, empty and sound database that keeps what is stored in it.
        SubjectDatabase& fresh = f.store();
        EXPECT_TRUE(fresh.subjectsWithSessionCounts().empty()) << c.damaged;
        const SubjectEntry bob = f.subject("Bob");
        const std::optional<SessionEntry> session =
            f.session(bob, f.group("Patients"), f.experiment("00001", "Contrast"), 1);
        ASSERT_TRUE(session) << c.damaged;
        EXPECT_EQ(f.sessionsOf(bob).size(), 1u) << c.damaged;
        EXPECT_EQ(fresh.integrityCheck(), "ok") << c.damaged;
        EXPECT_EQ(f.dialogs.alerts.size(), 1u) << c.damaged;
    }
}

// The file is damaged under the running program (a stray write, a failing disk): an insert that
// SQLite takes but that no read finds, as a subject added in the panel, is reported as a failure
// and shown, never answered with an identifier.
TEST(SubjectStore, AnInsertThatCannotBeReadBackFromADamagedFileIsAFailureShownToTheUser)
{
    SubjectDatabaseFixture f;
    f.subject("Ann");
    ASSERT_TRUE(f.store().checkpoint());
    damagePage(f.storePath(), rootPageOf(f.storePath(), "Subject"));
    // Another connection's write makes the program's connection read the file again.
    ASSERT_TRUE(runSQL(f.storePath(), {"INSERT INTO \"Group\" (name, name_key) VALUES ('Controls', 'controls')"}));
    f.dialogs.alerts.clear();
    LogCapture log;

    EXPECT_FALSE(f.controller.addSubject());

    EXPECT_TRUE(f.controller.lastDatabaseError().contains("cannot be read back")) << f.controller.lastDatabaseError().toStdString();
    ASSERT_EQ(f.dialogs.alerts.size(), 1u);
    EXPECT_EQ(f.dialogs.alerts[0].title, "The subject database could not be changed");
    EXPECT_TRUE(f.dialogs.alerts[0].message.contains("The new subject could not be stored."));
    EXPECT_TRUE(f.dialogs.alerts[0].message.contains("cannot be read back"));
    EXPECT_TRUE(log.contains("Error in DataController: addSubject: insert: the subject 'unnamed subject #"));
}

// Every insert and update reads its row back before it commits: a row that reads back otherwise
// (here a trigger changes it after each write, as a damaged page hands back other bytes) fails the
// write, names what was written, and leaves the store as it was.
TEST(SubjectStore, EveryWriteThatDoesNotReadBackFailsAndChangesNothing)
{
    test::TemporaryHome home;
    const QString path = home.file("subjects.stspx");
    SubjectDatabase store(path);
    ASSERT_EQ(store.open().outcome, SubjectDatabase::OpenOutcome::Created);
    const OneOfEach stored = makeStoreWithOneOfEach(store);
    ASSERT_GT(stored.session.id, 0);
    ASSERT_TRUE(changeEveryRowWritten(path));
    const QStringList before = rowsOf(path);

    SubjectEntry renamed = stored.subject;
    renamed.name = "Anna";
    GroupEntry noted = stored.group;
    noted.notes = "second visit";
    SessionEntry flagged = stored.session;
    flagged.selected = true;
    SessionEntry another = stored.session;
    another.index = 2;
    const struct {
        const char* write;
        const char* named;  // what the failure names
        std::function<bool()> run;
    } cases[] = {
        {"insert experiment", "the experiment '00002'", [&] { return store.insertExperiment("00002", "Motion").has_value(); }},
        {"rename experiment", "the experiment's title 'Motion'", [&] { return store.renameExperiment(stored.experiment.id, "Motion"); }},
        {"insert subject", "the subject 'Bob'", [&] { return store.insertSubject(SubjectEntry{0, "Bob", {}, {}, {}, {}, {}, std::nullopt}).has_value(); }},
        {"update subject", "the subject 'Anna'", [&] { return store.updateSubject(renamed); }},
        {"insert group", "the group 'Patients'", [&] { return store.insertGroup(GroupEntry{0, "Patients", {}}).has_value(); }},
        {"update group", "the group 'Controls'", [&] { return store.updateGroup(noted); }},
        {"insert session", "the session #2", [&] { return store.insertSession(another).has_value(); }},
        {"update session", "the session #1", [&] { return store.updateSession(flagged); }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.run()) << c.write;
        EXPECT_TRUE(store.lastError().contains(QLatin1String(c.named))) << c.write << ": " << store.lastError().toStdString();
        EXPECT_TRUE(store.lastError().contains("cannot be read back")) << c.write << ": " << store.lastError().toStdString();
        EXPECT_EQ(rowsOf(path), before) << c.write;
    }

    // Without the triggers every write reads back and is kept.
    ASSERT_TRUE(runSQL(path, {"DROP TRIGGER \"change Subject INSERT\""}));
    const std::optional<SubjectEntry> bob = store.insertSubject(SubjectEntry{0, "Bob", {}, {}, {}, {}, {}, std::nullopt});
    ASSERT_TRUE(bob);
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(store.subject(bob->id)->name, "Bob");
}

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

// What the panel, the session sheet and the designer change through the controller is never lost
// without a word: each change the store refuses is shown.
TEST(SubjectStore, EveryChangeTheStoreRefusesIsShownToTheUser)
{
    SubjectDatabaseFixture f;
    const SubjectEntry ann = f.subject("Ann");
    const GroupEntry controls = f.group("Controls");
    const ExperimentEntry contrast = f.experiment("00001", "Contrast");
    const std::optional<SessionEntry> session = f.session(ann, controls, contrast, 1);
    ASSERT_TRUE(session);
    ASSERT_TRUE(changeEveryRowWritten(f.storePath()));

    SubjectEntry renamed = ann;
    renamed.name = "Anna";
    GroupEntry noted = controls;
    noted.notes = "second visit";
    SessionEntry flagged = *session;
    flagged.selected = true;
    SubjectEntry gone = ann;
    gone.id = ann.id + 100;
    const Array rows{Dictionary{{"varName", "Eye"}, {"valueName", "left"}, {"lockName", false}}};
    const struct {
        const char* change;
        const char* told;  // in the alert's message
        std::function<bool()> run;
    } cases[] = {
        {"add a subject", "cannot be read back", [&] { return f.controller.addSubject().has_value(); }},
        {"add a group", "cannot be read back", [&] { return f.controller.addGroup().has_value(); }},
        {"change a subject", "cannot be read back", [&] { return f.controller.changeSubject(renamed); }},
        {"change a group", "cannot be read back", [&] { return f.controller.changeGroup(noted); }},
        {"change a session", "cannot be read back", [&] { return f.controller.changeSession(flagged); }},
        {"store a subject's parameters", "cannot be read back",
         [&] { return f.controller.storeSubjectParameters(ann.id, rows); }},
        {"rename an experiment", "cannot be read back",
         [&] { return f.controller.renameExperiment(contrast, "Motion"); }},
        {"change a subject no longer stored", "no longer in the database",
         [&] { return f.controller.changeSubject(gone); }},
    };
    for (const auto& c : cases) {
        f.dialogs.alerts.clear();
        EXPECT_FALSE(c.run()) << c.change;
        ASSERT_EQ(f.dialogs.alerts.size(), 1u) << c.change;
        EXPECT_EQ(f.dialogs.alerts[0].title, "The subject database could not be changed") << c.change;
        EXPECT_TRUE(f.dialogs.alerts[0].message.contains(QLatin1String(c.told)))
            << c.change << ": " << f.dialogs.alerts[0].message.toStdString();
    }
}

// Every path an alert of the store names is one that exists when the user reads it: the files set
// aside by the names they now have (a log alone when the file was missing), the link and the file
// it reaches; a store that cannot be opened is named, and told once however often it is used.
TEST(SubjectStore, EveryPathAnAlertNamesExists)
{
    const struct {
        const char* what;
        const char* title;
        std::function<void(const QString& store, test::TemporaryHome& home)> make;
        QStringList named;  // the file names the alert must name, beyond the store itself
        bool opens;
    } cases[] = {
        {"a damaged file", "The subject database is damaged",
         [](const QString& store, test::TemporaryHome&) {
             {
                 SubjectDatabase made(store);
                 ASSERT_EQ(made.open().outcome, SubjectDatabase::OpenOutcome::Created);
                 makeStoreWithOneOfEach(made);
             }
             damagePage(store, rootPageOf(store, "Subject"));
         },
         {"set aside"}, true},
        {"a log beside a missing file", "The subject database is damaged",
         [](const QString& store, test::TemporaryHome& home) {
             const QString source = home.file("source.stspx");
             {
                 SubjectDatabase made(source);
                 ASSERT_EQ(made.open().outcome, SubjectDatabase::OpenOutcome::Created);
                 makeStoreWithOneOfEach(made);
             }
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
             {
                 db.setDatabaseName(source);
                 ASSERT_TRUE(db.open());
                 QSqlQuery query(db);
                 ASSERT_TRUE(query.exec("PRAGMA wal_autocheckpoint = 0"));
                 ASSERT_TRUE(query.exec("INSERT INTO Subject (name, name_key) VALUES ('Bo', 'bo')"));
                 ASSERT_TRUE(QFile::copy(source + "-wal", store + "-wal"));
             }
             db = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("holder"));
         },
         {".stspx-wal"}, true},
        {"a link to a file beside another database's log", "The subject database could not be read",
         [](const QString& store, test::TemporaryHome& home) {
             QDir().mkpath(home.file("disk"));
             const QString target = home.file("disk/DefaultSubjects.stspx");
             {
                 SubjectDatabase made(target);
                 ASSERT_EQ(made.open().outcome, SubjectDatabase::OpenOutcome::Created);
                 makeStoreWithOneOfEach(made);
             }
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
             {
                 db.setDatabaseName(home.file("other.db"));
                 ASSERT_TRUE(db.open());
                 QSqlQuery query(db);
                 for (const char* statement : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                                               "CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('x')"})
                     ASSERT_TRUE(query.exec(statement));
                 ASSERT_TRUE(QFile::copy(home.file("other.db-wal"), target + "-wal"));
             }
             db = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("other"));
             ASSERT_TRUE(QFile::link(target, store));
         },
         {"disk/DefaultSubjects.stspx", "disk/DefaultSubjects (set aside", ".stspx-wal"}, true},
        {"a file of a newer program", "The subject database cannot be opened",
         [](const QString& store, test::TemporaryHome&) {
             ASSERT_TRUE(runSQL(store, {QStringLiteral("PRAGMA application_id = %1").arg(SubjectDatabase::applicationID),
                                        "PRAGMA user_version = 99", "CREATE TABLE Future (x)"}));
         },
         {}, false},
    };
    const QRegularExpression quoted(QStringLiteral("'(/[^']*)'"));
    for (const auto& c : cases) {
        SubjectDatabaseFixture f;
        QDir().mkpath(QFileInfo(f.storePath()).absolutePath());
        c.make(f.storePath(), f.home);
        if (HasFatalFailure())
            return;

        EXPECT_EQ(f.controller.managedObjectContext() != nullptr, c.opens) << c.what;
        // Each use of a store that cannot be opened tries again, and tells no more.
        for (int use = 0; use < 3; ++use) {
            f.controller.fetchExperimentWithID("00001");
            f.controller.addSubject();
        }

        ASSERT_EQ(f.dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ(f.dialogs.alerts[0].title, c.title) << c.what;
        const QString& told = f.dialogs.alerts[0].message;
        EXPECT_TRUE(told.contains("'" + f.storePath() + "'")) << c.what << ": " << told.toStdString();
        for (const QString& name : c.named)
            EXPECT_TRUE(told.contains(name)) << c.what << ": " << name.toStdString() << " in " << told.toStdString();
        int paths = 0;
        for (const QRegularExpressionMatch& match : quoted.globalMatch(told)) {
            const QFileInfo named(match.captured(1));
            EXPECT_TRUE(named.exists() || named.isSymLink())
                << c.what << ": the alert names '" << match.captured(1).toStdString() << "', which does not exist";
            ++paths;
        }
        EXPECT_GE(paths, c.opens ? 2 : 1) << c.what;
    }
}
