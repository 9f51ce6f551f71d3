#include "data/database/SubjectDatabase.h"

#include "model/values/PropertyListIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <array>
#include <climits>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace tp {

namespace {

// ---- Schema ----

constexpr const char* schemaStatements[] = {
    "CREATE TABLE Experiment ("
    " id INTEGER PRIMARY KEY,"
    " expid TEXT NOT NULL DEFAULT '', expid_key TEXT NOT NULL DEFAULT '',"
    " name TEXT NOT NULL DEFAULT '', name_key TEXT NOT NULL DEFAULT '')",
    // Not unique: a second entry with one identifier is a damage that the look-ups report.
    "CREATE INDEX Experiment_expid_key ON Experiment (expid_key)",
    "CREATE TABLE Subject ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL DEFAULT '', name_key TEXT UNIQUE,"
    " birthyear INTEGER, age TEXT,"
    " gender TEXT NOT NULL DEFAULT '', handedness TEXT NOT NULL DEFAULT '',"
    " notes TEXT NOT NULL DEFAULT '',"
    " parameters BLOB)",
    "CREATE TABLE \"Group\" ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL DEFAULT '', name_key TEXT UNIQUE,"
    " notes TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE Session ("
    " id INTEGER PRIMARY KEY,"
    " subject INTEGER NOT NULL REFERENCES Subject (id) ON DELETE CASCADE,"
    " \"group\" INTEGER NOT NULL REFERENCES \"Group\" (id) ON DELETE CASCADE,"
    " experiment INTEGER NOT NULL REFERENCES Experiment (id) ON DELETE RESTRICT,"
    " \"index\" INTEGER NOT NULL,"
    " date INTEGER NOT NULL,"
    " notes TEXT NOT NULL DEFAULT '', path TEXT NOT NULL DEFAULT '',"
    " selected INTEGER NOT NULL DEFAULT 0,"
    " pending INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (subject, experiment, \"group\", \"index\"))",
    "CREATE INDEX Session_group ON Session (\"group\")",
    "CREATE INDEX Session_experiment ON Session (experiment)",
};

// ---- Statements, prepared once at the open ----

enum Statement {
    ExperimentsWithID,
    InsertExperiment,
    RenameExperiment,
    SubjectsWithCounts,
    GroupsWithCounts,
    SubjectByID,
    GroupByID,
    InsertSubject,
    InsertGroup,
    UpdateSubject,
    UpdateGroup,
    SubjectNameTaken,
    GroupNameTaken,
    RemoveSubject,
    RemoveGroup,
    SessionsOfSubject,
    SessionByID,
    MatchingSessions,
    LargestIndex,
    InsertSession,
    UpdateSession,
    RemoveSession,
    SessionCountOfSubject,
    SessionCountOfGroup,
    CheckExperiment,
    CheckExperimentTitle,
    CheckSubject,
    CheckGroup,
    CheckSession,
    CheckSessionChange,
    StatementCount
};

#define TP_SUBJECT_COLUMNS "s.id, s.name, s.birthyear, s.age, s.gender, s.handedness, s.notes, s.parameters"
#define TP_SESSION_COLUMNS \
    "se.id, se.subject, se.\"group\", se.experiment, se.\"index\", se.date, se.notes, se.path, se.selected, se.pending"

constexpr std::array<const char*, StatementCount> statementTexts = {
    "SELECT id, expid, name FROM Experiment WHERE expid_key = ? ORDER BY id LIMIT ?",
    "INSERT INTO Experiment (expid, expid_key, name, name_key) VALUES (?, ?, ?, ?)",
    "UPDATE Experiment SET name = ?, name_key = ? WHERE id = ?",
    "SELECT " TP_SUBJECT_COLUMNS ", (SELECT COUNT(*) FROM Session WHERE subject = s.id)"
    " FROM Subject s ORDER BY s.name_key, s.id",
    "SELECT g.id, g.name, g.notes, (SELECT COUNT(*) FROM Session WHERE \"group\" = g.id)"
    " FROM \"Group\" g ORDER BY g.name_key, g.id",
    "SELECT " TP_SUBJECT_COLUMNS " FROM Subject s WHERE s.id = ?",
    "SELECT g.id, g.name, g.notes FROM \"Group\" g WHERE g.id = ?",
    "INSERT INTO Subject (name, name_key, birthyear, age, gender, handedness, notes, parameters)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO \"Group\" (name, name_key, notes) VALUES (?, ?, ?)",
    "UPDATE Subject SET name = ?, name_key = ?, birthyear = ?, age = ?, gender = ?, handedness = ?,"
    " notes = ?, parameters = ? WHERE id = ?",
    "UPDATE \"Group\" SET name = ?, name_key = ?, notes = ? WHERE id = ?",
    "SELECT 1 FROM Subject WHERE name_key = ? AND id <> ? LIMIT 1",
    "SELECT 1 FROM \"Group\" WHERE name_key = ? AND id <> ? LIMIT 1",
    "DELETE FROM Subject WHERE id = ?",
    "DELETE FROM \"Group\" WHERE id = ?",
    "SELECT " TP_SESSION_COLUMNS ", su.name, g.name, e.expid, e.name FROM Session se"
    " JOIN Subject su ON su.id = se.subject JOIN \"Group\" g ON g.id = se.\"group\""
    " JOIN Experiment e ON e.id = se.experiment WHERE se.subject = ? ORDER BY se.date, se.id",
    "SELECT " TP_SESSION_COLUMNS " FROM Session se WHERE se.id = ?",
    // The group and the index clauses hold when their parameter is null.
    "SELECT " TP_SESSION_COLUMNS " FROM Session se JOIN Experiment e ON e.id = se.experiment"
    " JOIN \"Group\" g ON g.id = se.\"group\""
    " WHERE se.subject = ? AND e.expid_key = ? AND e.name_key = ?"
    " AND (? IS NULL OR g.name_key = ?) AND (? IS NULL OR se.\"index\" = ?) ORDER BY se.id",
    "SELECT MAX(se.\"index\") FROM Session se JOIN Experiment e ON e.id = se.experiment"
    " WHERE se.subject = ? AND e.expid_key = ? AND e.name_key = ?",
    "INSERT INTO Session (subject, \"group\", experiment, \"index\", date, notes, path, selected, pending)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "UPDATE Session SET notes = ?, path = ?, selected = ?, pending = ? WHERE id = ?",
    "DELETE FROM Session WHERE id = ?",
    "SELECT COUNT(*) FROM Session WHERE subject = ?",
    "SELECT COUNT(*) FROM Session WHERE \"group\" = ?",
    // The read-backs of the writes: the row of the id holds every value written, in the write's
    // order (IS, so that a null written reads back as null).
    "SELECT 1 FROM Experiment WHERE id = ? AND expid IS ? AND expid_key IS ? AND name IS ? AND name_key IS ?",
    "SELECT 1 FROM Experiment WHERE id = ? AND name IS ? AND name_key IS ?",
    "SELECT 1 FROM Subject WHERE id = ? AND name IS ? AND name_key IS ? AND birthyear IS ? AND age IS ?"
    " AND gender IS ? AND handedness IS ? AND notes IS ? AND parameters IS ?",
    "SELECT 1 FROM \"Group\" WHERE id = ? AND name IS ? AND name_key IS ? AND notes IS ?",
    "SELECT 1 FROM Session WHERE id = ? AND subject IS ? AND \"group\" IS ? AND experiment IS ?"
    " AND \"index\" IS ? AND date IS ? AND notes IS ? AND path IS ? AND selected IS ? AND pending IS ?",
    "SELECT 1 FROM Session WHERE id = ? AND notes IS ? AND path IS ? AND selected IS ? AND pending IS ?",
};

#undef TP_SUBJECT_COLUMNS
#undef TP_SESSION_COLUMNS

// ---- Values ----

// Text columns are never null: a null string is stored as the empty text.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// The unique key of a subject's or group's name; null for an empty name.
QVariant uniqueKey(const QString& name)
{
    const QString key = nameKey(name);
    return key.isEmpty() ? QVariant() : QVariant(key);
}

// The key of an experiment's identifier or title: those need not be unique, and the empty text
// compares equal to itself.
QVariant foldedKey(const QString& value)
{
    return text(value.toCaseFolded());
}

QVariant dateValue(const QDateTime& date)
{
    return date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant();
}

QDateTime dateFrom(const QVariant& stored)
{
    return stored.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(stored.toLongLong(), Qt::UTC);
}

QVariant parametersValue(const std::optional<Array>& rows)
{
    if (!rows)
        return QVariant();
    return QVariant(plist::toData(Value(*rows), plist::Format::Binary));
}

std::optional<Array> parametersFrom(const QVariant& stored)
{
    if (stored.isNull())
        return std::nullopt;
    const std::optional<Value> value = plist::fromData(stored.toByteArray());
    if (!value || !value->isArray())
        return Array();
    return value->toArray();
}

SubjectEntry subjectFrom(const QSqlQuery& query)
{
    SubjectEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.name = query.value(1).toString();
    entry.birthyear = dateFrom(query.value(2));
    entry.age = query.value(3).toString();
    entry.gender = query.value(4).toString();
    entry.handedness = query.value(5).toString();
    entry.notes = query.value(6).toString();
    entry.parameters = parametersFrom(query.value(7));
    return entry;
}

GroupEntry groupFrom(const QSqlQuery& query)
{
    return GroupEntry{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()};
}

SessionEntry sessionFrom(const QSqlQuery& query)
{
    SessionEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.subject = query.value(1).toLongLong();
    entry.group = query.value(2).toLongLong();
    entry.experiment = query.value(3).toLongLong();
    entry.index = query.value(4).toLongLong();
    entry.date = dateFrom(query.value(5));
    entry.notes = query.value(6).toString();
    entry.path = query.value(7).toString();
    entry.selected = query.value(8).toBool();
    entry.pending = query.value(9).toBool();
    return entry;
}

void bindAll(QSqlQuery& query, const QVariantList& values, int first = 0)
{
    int position = first;
    for (const QVariant& value : values)
        query.bindValue(position++, value);
}

// A subject's values in the order of its insert, its update and its read-back.
QVariantList subjectValues(const SubjectEntry& entry)
{
    return {text(entry.name), uniqueKey(entry.name), dateValue(entry.birthyear),
            entry.age.isNull() ? QVariant() : QVariant(entry.age), text(entry.gender),
            text(entry.handedness), text(entry.notes), parametersValue(entry.parameters)};
}

constexpr char sqliteHeader[] = "SQLite format 3";  // with its NUL, the file's first 16 bytes

// SQLite's primary result codes (its extended codes add bits above the first eight): a file whose
// pages or schema are damaged, and a file that is no database at all.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

int primaryCode(const QSqlError& failure)
{
    return failure.nativeErrorCode().toInt() & 0xff;
}

// The check at each open: every page, cell and record of the file, a few milliseconds for a lab's
// thousands of sessions. The full check also compares every index with its table: up to twice that
// cost at a lab's size and four times it at a hundred thousand sessions, at every start, for faults
// that leave every row readable.
constexpr const char* openingCheck = "PRAGMA quick_check";

// The files SQLite keeps beside a database. The write-ahead log and the rollback journal are read
// back into the file at its first open (the log replayed, the journal rolled back); the shared
// memory index is rebuilt from the log.
constexpr const char* companionSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr const char* replayedSuffixes[] = {"-wal", "-journal"};

bool hasReplayedCompanion(const QString& path)
{
    return std::any_of(std::begin(replayedSuffixes), std::end(replayedSuffixes), [&path](const char* suffix) {
        return QFileInfo(path + QLatin1String(suffix)).size() > 0;
    });
}

// Where SQLite's open of a path leads. Like the system, SQLite follows every link on the path, the
// file's own and its folders', each read from the folder it lies in, and takes ".." from the folder
// reached, never from the text: a relative link with ".." inside a linked folder leads from where
// that folder really is. Its companions (log, shared memory, journal) lie beside the file reached:
// that file is the one to judge, set aside and open.
struct PathReached {
    QString file;                 // the file SQLite opens (missing when it would make it)
    bool throughOwnLink = false;  // the path's own name is a link
    bool loops = false;           // more links than SQLite follows: its open fails
};

PathReached pathSQLiteReaches(const QString& path)
{
    constexpr int linksFollowed = 100;  // SQLite's own bound
    PathReached reached;
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    struct stat status {};
    reached.throughOwnLink =
        ::lstat(QFile::encodeName(absolute).constData(), &status) == 0 && S_ISLNK(status.st_mode);
    QStringList names = absolute.split(u'/', Qt::SkipEmptyParts);
    QString folder;  // empty for the root
    int links = 0;
    while (!names.isEmpty()) {
        const QString name = names.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            folder.truncate(std::max<qsizetype>(0, folder.lastIndexOf(u'/')));
            continue;
        }
        const QString next = folder + u'/' + name;
        const QByteArray encoded = QFile::encodeName(next);
        if (::lstat(encoded.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            folder = next;
            continue;
        }
        if (++links > linksFollowed) {
            reached.loops = true;
            reached.file = absolute;
            return reached;
        }
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t size = ::readlink(encoded.constData(), target.data(), std::size_t(target.size()));
        if (size <= 0) {
            folder = next;
            continue;
        }
        const QString text = QFile::decodeName(target.left(qsizetype(size)));
        if (text.startsWith(u'/'))
            folder.clear();
        names = text.split(u'/', Qt::SkipEmptyParts) + names;
    }
    reached.file = folder.isEmpty() ? QStringLiteral("/") : folder;
    return reached;
}

// Copies a file for the look at it, writable by its owner so that SQLite may replay into the copy.
bool copyForLook(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

struct SubjectDatabase::Connection {
    QString name;
    QSqlDatabase database;
    std::vector<QSqlQuery> statements;

    QSqlQuery& operator[](int statement) { return statements[std::size_t(statement)]; }
};

SubjectDatabase::SubjectDatabase(QString path)
    : storePath(std::move(path)),
      sqliteFile(pathSQLiteReaches(storePath).file),
      connectionName(QStringLiteral("tp-subjects-%1").arg(quintptr(this), 0, 16))
{
}

SubjectDatabase::~SubjectDatabase()
{
    close();
}

bool SubjectDatabase::isOpen() const
{
    return connection && !connection->statements.empty();
}

QString SubjectDatabase::namedFile() const
{
    if (QFileInfo(storePath).absoluteFilePath() == sqliteFile)
        return QStringLiteral("'%1'").arg(storePath);
    return QStringLiteral("'%1' (which leads to '%2')").arg(storePath, sqliteFile);
}

bool SubjectDatabase::fail(const QString& operation, const QString& detail)
{
    error = operation + QStringLiteral(": ") + detail;
    return false;
}

QSqlQuery* SubjectDatabase::run(int statement, const char* operation, const QVariantList& values)
{
    error.clear();
    if (!isOpen()) {
        fail(QString::fromLatin1(operation), QStringLiteral("the database is not open"));
        return nullptr;
    }
    QSqlQuery& query = (*connection)[statement];
    bindAll(query, values);
    if (!query.exec()) {
        fail(QString::fromLatin1(operation), query.lastError().text());
        return nullptr;
    }
    return &query;
}

template <class Read>
auto SubjectDatabase::fetchAll(int statement, const QVariantList& values, Read read)
{
    std::vector<std::invoke_result_t<Read, const QSqlQuery&>> rows;
    if (QSqlQuery* query = run(statement, "fetch", values)) {
        while (query->next())
            rows.push_back(read(*query));
        query->finish();
    }
    return rows;
}

template <class Read>
auto SubjectDatabase::fetchFirst(int statement, const QVariantList& values, Read read)
{
    std::optional<std::invoke_result_t<Read, const QSqlQuery&>> row;
    if (QSqlQuery* query = run(statement, "fetch", values)) {
        if (query->next())
            row = read(*query);
        query->finish();
    }
    return row;
}

std::optional<qint64> SubjectDatabase::writeRow(int statement, int check, const char* operation, const QString& what,
                                               const QVariantList& values, std::optional<qint64> id)
{
    error.clear();
    const QString name = QString::fromLatin1(operation);
    if (!isOpen()) {
        fail(name, QStringLiteral("the database is not open"));
        return std::nullopt;
    }
    QSqlDatabase& db = connection->database;
    if (!db.transaction()) {
        fail(name, db.lastError().text());
        return std::nullopt;
    }
    const auto abandon = [this, &db, &name](const QString& failure) {
        db.rollback();
        fail(name, failure);
        return std::nullopt;
    };
    QSqlQuery& write = (*connection)[statement];
    bindAll(write, values);
    if (id)
        write.bindValue(int(values.size()), *id);
    if (!write.exec())
        return abandon(write.lastError().text());
    const qint64 row = id ? *id : write.lastInsertId().toLongLong();
    QSqlQuery& readBack = (*connection)[check];
    readBack.bindValue(0, row);
    bindAll(readBack, values, 1);
    const QString unread = QStringLiteral("%1 (row %2) cannot be read back").arg(what).arg(row);
    if (!readBack.exec())
        return abandon(unread + QStringLiteral(": ") + readBack.lastError().text());
    const bool asWritten = readBack.next();
    const QSqlError readFailure = readBack.lastError();
    readBack.finish();
    if (readFailure.isValid())
        return abandon(unread + QStringLiteral(": ") + readFailure.text());
    if (!asWritten)
        return abandon(unread + QStringLiteral(" as it was written: the database file may be damaged"));
    if (!db.commit())
        return abandon(db.lastError().text());
    return row;
}

// ---- Opening ----

SubjectDatabase::OpenResult SubjectDatabase::open(const SetAsideNotice& notice)
{
    close();
    error.clear();
    OpenResult result;
    result.outcome = OpenOutcome::Opened;
    const auto failed = [this, &result] {
        close();
        // Every failure names the file, and where its links lead.
        if (!error.contains(storePath) && !error.contains(sqliteFile)) {
            const QString opening = QStringLiteral("open: ");
            const QString detail = error.startsWith(opening) ? error.mid(opening.size()) : error;
            fail(QStringLiteral("open"), QStringLiteral("%1 cannot be opened: %2").arg(namedFile(), detail));
        }
        result.outcome = OpenOutcome::Failed;
        result.error = error;
        return result;
    };
    const PathReached reached = pathSQLiteReaches(storePath);
    sqliteFile = reached.file;
    if (reached.loops) {
        fail(QStringLiteral("open"),
             QStringLiteral("'%1' cannot be opened: its links lead round in a loop").arg(storePath));
        return failed();
    }
    const QFileInfo info(sqliteFile);
    // A link that leads nowhere is a disk not mounted, or a file moved: a new database made there
    // would stand in for the one the link names, unseen.
    if (reached.throughOwnLink && !info.exists()) {
        fail(QStringLiteral("open"),
             QStringLiteral("'%1' is a link to '%2', which does not exist; nothing was made there. Make the file it "
                            "names reachable (mount its disk), or remove the link for a new database to be made in "
                            "its place.")
                 .arg(storePath, sqliteFile));
        return failed();
    }
    if (info.exists() && !info.isFile()) {
        fail(QStringLiteral("open"), QStringLiteral("'%1' is not a file").arg(storePath));
        return failed();
    }
    // Nothing is written into what was found before it is judged sound: a file set aside is the one
    // found, with its companions as they were.
    const std::optional<Verdict> verdict = judgeAsFound();
    if (!verdict)
        return failed();
    if (verdict->kind == FileKind::Foreign || verdict->kind == FileKind::Damaged) {
        const SetAsideCause cause =
            verdict->kind == FileKind::Damaged ? SetAsideCause::Damaged : SetAsideCause::Foreign;
        if (!setAside(result, cause, verdict->whyNot, notice))
            return failed();
    }
    // The file judged sound (SQLite replays its log into it now), an empty one, or none.
    QString whyNot;
    switch (inspect(sqliteFile, whyNot, false)) {
    case FileKind::Ours:
        break;
    case FileKind::Empty:
        if (!createSchema())
            return failed();
        if (result.outcome != OpenOutcome::SetAside)
            result.outcome = OpenOutcome::Created;
        break;
    default:
        // It changed since it was judged: left as it is for the next start to judge.
        return failed();
    }
    if (!configure() || !addMissingColumns() || !prepareStatements())
        return failed();
    return result;
}

// A file made before a column was added gets it with its default, which reads as older programs
// meant: a session of such a file has begun. The schema version stays, so that older programs,
// which name the columns they write, still open the file.
bool SubjectDatabase::addMissingColumns()
{
    QSqlQuery query(connection->database);
    if (!query.exec(QStringLiteral("SELECT 1 FROM pragma_table_info('Session') WHERE name = 'pending'")))
        return fail(QStringLiteral("open"), query.lastError().text());
    if (query.next())
        return true;
    query.finish();
    if (!query.exec(QStringLiteral("ALTER TABLE Session ADD COLUMN pending INTEGER NOT NULL DEFAULT 0")))
        return fail(QStringLiteral("open"), query.lastError().text());
    return true;
}

// Judges the file with its companions as found, without writing into any of them: the header is
// read, and SQLite looks at a private copy of the set, replaying its log or rolling back its
// journal there as it would into the file. None when the file cannot be looked at.
std::optional<SubjectDatabase::Verdict> SubjectDatabase::judgeAsFound()
{
    const QString& file = sqliteFile;
    const QFileInfo info(file);
    if (!info.exists() || info.size() == 0) {
        // SQLite deletes a log or journal that lies beside a missing or empty file: one found there
        // may hold what the file lost.
        if (hasReplayedCompanion(file))
            return Verdict{FileKind::Damaged, QStringLiteral("its file is missing or empty, but SQLite's log or "
                                                             "journal of it lies beside it")};
        return Verdict{FileKind::Empty, {}};
    }
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("open"), QStringLiteral("'%1' cannot be read: %2").arg(file, header.errorString()));
        return std::nullopt;
    }
    const bool isSQLite = header.read(sizeof sqliteHeader) == QByteArray(sqliteHeader, sizeof sqliteHeader);
    header.close();
    if (!isSQLite)
        return Verdict{FileKind::Foreign, QStringLiteral("it is not an SQLite database")};

    const bool withCompanion = std::any_of(std::begin(replayedSuffixes), std::end(replayedSuffixes),
                                           [&file](const char* suffix) {
                                               return QFileInfo::exists(file + QLatin1String(suffix));
                                           });
    const auto copySet = [&](const QTemporaryDir& folder) {
        if (!folder.isValid() || !copyForLook(file, folder.filePath(info.fileName())))
            return false;
        for (const char* suffix : replayedSuffixes)
            if (QFileInfo::exists(file + QLatin1String(suffix))
                && !copyForLook(file + QLatin1String(suffix), folder.filePath(info.fileName() + QLatin1String(suffix))))
                return false;
        return true;
    };
    // The look needs a place where SQLite may write: the temporary folder, or, when that cannot
    // hold the copy (missing, full, not writable), a private folder beside the file, on the disk
    // that holds the file already and under a name SQLite never gives a companion. Reading the
    // file in place is no look: a read-only connection still writes the shared memory beside it,
    // and it cannot roll back a journal.
    auto folder = std::make_unique<QTemporaryDir>();
    if (!copySet(*folder)) {
        folder = std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                                 + QStringLiteral("-look-XXXXXX"));
        if (!copySet(*folder)) {
            fail(QStringLiteral("open"),
                 QStringLiteral("'%1' cannot be looked at: no copy of it can be made in '%2' or beside it")
                     .arg(file, QDir::tempPath()));
            return std::nullopt;
        }
    }
    const QString copy = folder->filePath(info.fileName());
    Verdict verdict;
    verdict.kind = inspect(copy, verdict.whyNot, true);
    close();
    if (verdict.kind == FileKind::Unusable)
        return std::nullopt;
    if ((verdict.kind == FileKind::Foreign || verdict.kind == FileKind::Damaged) && withCompanion)
        verdict.whyNot = QStringLiteral("read with the log or journal beside it, ") + verdict.whyNot;
    // What the user had may lie in the file alone, the log beside it being another's.
    const QString alone = folder->filePath(QStringLiteral("alone"));
    QString unused;
    if ((verdict.kind == FileKind::Foreign || verdict.kind == FileKind::Damaged) && withCompanion
        && copyForLook(file, alone) && inspect(alone, unused, true) == FileKind::Ours)
        verdict.whyNot += QStringLiteral("; the file alone, without the files beside it, is a sound subject "
                                         "database of this program, which keeps its entries");
    close();
    return verdict;
}

struct SubjectDatabase::PageCheck {
    QStringList faults;                // none when the file is sound
    std::optional<QSqlError> failure;  // the check itself failed
};

// Opens the connection to the file and tells whose it is from its header fields: ours (application
// identifier and a schema this program knows), empty (no identifier and nothing in it) or foreign;
// with checkPages, a file of ours is then damaged unless SQLite's check finds every page sound. A
// file whose schema SQLite cannot read is damaged too.
SubjectDatabase::FileKind SubjectDatabase::inspect(const QString& file, QString& whyNot, bool withPageCheck)
{
    close();
    connection = std::make_unique<Connection>();
    connection->name = file == sqliteFile ? connectionName : connectionName + QStringLiteral("-look");
    connection->database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->name);
    connection->database.setDatabaseName(file);
    connection->database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    const auto kindOfFailure = [this, &whyNot](const QSqlError& failure) {
        whyNot = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
        fail(QStringLiteral("open"), failure.text());
        switch (primaryCode(failure)) {
        case sqliteNotADatabase: return FileKind::Foreign;
        case sqliteCorrupt: return FileKind::Damaged;
        default: return FileKind::Unusable;
        }
    };
    if (!connection->database.open())
        return kindOfFailure(connection->database.lastError());
    QSqlQuery probe(connection->database);
    if (!probe.exec(QStringLiteral("SELECT (SELECT application_id FROM pragma_application_id),"
                                   " (SELECT user_version FROM pragma_user_version),"
                                   " (SELECT COUNT(*) FROM sqlite_master)"))
        || !probe.next())
        return kindOfFailure(probe.lastError());
    const int application = probe.value(0).toInt();
    const int version = probe.value(1).toInt();
    const int objects = probe.value(2).toInt();
    if (application == applicationID) {
        if (version > schemaVersion) {
            fail(QStringLiteral("open"),
                 QStringLiteral("'%1' was made by a newer version of the program (schema %2)")
                     .arg(storePath)
                     .arg(version));
            return FileKind::Unusable;
        }
        probe.finish();
        if (!withPageCheck)
            return FileKind::Ours;
        const PageCheck checked = checkPages(openingCheck);
        if (checked.failure)
            return kindOfFailure(*checked.failure);
        if (checked.faults.isEmpty())
            return FileKind::Ours;
        whyNot = QStringLiteral("SQLite's check of its pages finds: %1")
                     .arg(QStringList(checked.faults.mid(0, 3)).join(QStringLiteral("; ")));
        fail(QStringLiteral("open"), whyNot);
        return FileKind::Damaged;
    }
    if (application == 0 && objects == 0)
        return FileKind::Empty;
    whyNot = QStringLiteral("it holds tables of another program");
    fail(QStringLiteral("open"), whyNot);
    return FileKind::Foreign;
}

// Runs SQLite's check (quick_check or integrity_check). Its answer is the one row "ok" for a sound
// file, else the faults, some rows holding several lines under a heading that names the database.
SubjectDatabase::PageCheck SubjectDatabase::checkPages(const char* pragma)
{
    PageCheck checked;
    QSqlQuery query(connection->database);
    if (!query.exec(QString::fromLatin1(pragma))) {
        checked.failure = query.lastError();
        return checked;
    }
    QStringList lines;
    while (query.next())
        lines += query.value(0).toString().split(u'\n', Qt::SkipEmptyParts);
    if (query.lastError().isValid()) {
        checked.failure = query.lastError();
        return checked;
    }
    for (const QString& line : std::as_const(lines))
        if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
            checked.faults.append(line);
    return checked;
}

bool SubjectDatabase::createSchema()
{
    QSqlDatabase& db = connection->database;
    if (!db.transaction())
        return fail(QStringLiteral("create"), db.lastError().text());
    QSqlQuery query(db);
    for (const char* statement : schemaStatements) {
        if (!query.exec(QString::fromLatin1(statement))) {
            const QString failure = query.lastError().text();
            db.rollback();
            return fail(QStringLiteral("create"), failure);
        }
    }
    const QString stamp = QStringLiteral("PRAGMA application_id = %1").arg(applicationID);
    const QString version = QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion);
    if (!query.exec(stamp) || !query.exec(version)) {
        const QString failure = query.lastError().text();
        db.rollback();
        return fail(QStringLiteral("create"), failure);
    }
    if (!db.commit())
        return fail(QStringLiteral("create"), db.lastError().text());
    return true;
}

bool SubjectDatabase::configure()
{
    QSqlQuery query(connection->database);
    // Each commit reaches the disk before it is reported: a crash or a power cut keeps it.
    const char* pragmas[] = {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL",
                             "PRAGMA synchronous = FULL"};
    for (const char* pragma : pragmas)
        if (!query.exec(QString::fromLatin1(pragma)))
            return fail(QStringLiteral("configure"), query.lastError().text());
    return true;
}

bool SubjectDatabase::prepareStatements()
{
    std::vector<QSqlQuery> prepared;
    prepared.reserve(StatementCount);
    for (const char* statement : statementTexts) {
        QSqlQuery query(connection->database);
        if (!query.prepare(QString::fromLatin1(statement)))
            return fail(QStringLiteral("prepare"), query.lastError().text());
        prepared.push_back(std::move(query));
    }
    connection->statements = std::move(prepared);
    return true;
}

void SubjectDatabase::close()
{
    if (!connection)
        return;
    const QString name = connection->name;
    connection->statements.clear();
    connection->database.close();
    connection.reset();
    QSqlDatabase::removeDatabase(name);
}

// Renames a foreign or damaged file, with the files SQLite may keep beside it, each as it was
// found, so that nothing of it is lost and a new database can take its place. A companion found
// without its file is set aside under the name it would have beside it. Through a link, the file
// reached and its companions are set aside beside it; the link stays, and the new database is
// made where it points.
bool SubjectDatabase::setAside(OpenResult& result, SetAsideCause cause, const QString& reason,
                               const SetAsideNotice& notice)
{
    const QString& file = sqliteFile;
    const QFileInfo info(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName();
    const QString ending = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const auto taken = [](const QString& aside) {
        return QFileInfo::exists(aside) || std::any_of(std::begin(companionSuffixes), std::end(companionSuffixes),
                                                       [&aside](const char* suffix) {
                                                           return QFileInfo::exists(aside + QLatin1String(suffix));
                                                       });
    };
    QString aside = stem + QStringLiteral(" (set aside ") + stamp + u')' + ending;
    for (int n = 2; taken(aside); ++n)
        aside = stem + QStringLiteral(" (set aside %1 %2)").arg(stamp).arg(n) + ending;
    QStringList moved;
    if (info.exists()) {
        if (!QFile::rename(file, aside))
            return fail(QStringLiteral("open"),
                        QStringLiteral("'%1' cannot be used (%2) and cannot be set aside").arg(file, reason));
        moved.append(aside);
    }
    for (const char* suffix : companionSuffixes) {
        const QString companion = file + QLatin1String(suffix);
        if (!QFileInfo::exists(companion))
            continue;
        if (!QFile::rename(companion, aside + QLatin1String(suffix)))
            return fail(QStringLiteral("open"),
                        QStringLiteral("'%1' cannot be used (%2) and its '%3' cannot be set aside beside '%4'")
                            .arg(file, reason, companion, aside));
        moved.append(aside + QLatin1String(suffix));
    }
    result.outcome = OpenOutcome::SetAside;
    result.cause = cause;
    result.setAsidePath = aside;
    result.setAsideFiles = moved;
    result.error = reason;
    if (notice)
        notice(cause, aside, reason, moved);
    return true;
}

// ---- Experiments ----

std::vector<ExperimentEntry> SubjectDatabase::experimentsWithID(const QString& expid, int limit)
{
    return fetchAll(ExperimentsWithID, {foldedKey(expid), limit}, [](const QSqlQuery& query) {
        return ExperimentEntry{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()};
    });
}

std::optional<ExperimentEntry> SubjectDatabase::insertExperiment(const QString& expid, const QString& name)
{
    const std::optional<qint64> id = writeRow(InsertExperiment, CheckExperiment, "insert",
                                              QStringLiteral("the experiment '%1'").arg(expid),
                                              {text(expid), foldedKey(expid), text(name), foldedKey(name)});
    if (!id)
        return std::nullopt;
    return ExperimentEntry{*id, expid, name};
}

bool SubjectDatabase::renameExperiment(qint64 id, const QString& name)
{
    return writeRow(RenameExperiment, CheckExperimentTitle, "update",
                    QStringLiteral("the experiment's title '%1'").arg(name), {text(name), foldedKey(name)}, id)
        .has_value();
}

// ---- Subjects and groups ----

std::vector<SubjectRow> SubjectDatabase::subjectsWithSessionCounts()
{
    return fetchAll(SubjectsWithCounts, {}, [](const QSqlQuery& query) {
        return SubjectRow{subjectFrom(query), query.value(8).toInt()};
    });
}

std::vector<GroupRow> SubjectDatabase::groupsWithSessionCounts()
{
    return fetchAll(GroupsWithCounts, {}, [](const QSqlQuery& query) {
        return GroupRow{groupFrom(query), query.value(3).toInt()};
    });
}

std::optional<SubjectEntry> SubjectDatabase::subject(qint64 id)
{
    return fetchFirst(SubjectByID, {id}, &subjectFrom);
}

std::optional<GroupEntry> SubjectDatabase::group(qint64 id)
{
    return fetchFirst(GroupByID, {id}, &groupFrom);
}

std::optional<SubjectEntry> SubjectDatabase::insertSubject(const SubjectEntry& entry)
{
    const std::optional<qint64> id = writeRow(InsertSubject, CheckSubject, "insert",
                                              QStringLiteral("the subject '%1'").arg(entry.name), subjectValues(entry));
    if (!id)
        return std::nullopt;
    SubjectEntry stored = entry;
    stored.id = *id;
    return stored;
}

std::optional<GroupEntry> SubjectDatabase::insertGroup(const GroupEntry& entry)
{
    const std::optional<qint64> id = writeRow(InsertGroup, CheckGroup, "insert",
                                              QStringLiteral("the group '%1'").arg(entry.name),
                                              {text(entry.name), uniqueKey(entry.name), text(entry.notes)});
    if (!id)
        return std::nullopt;
    GroupEntry stored = entry;
    stored.id = *id;
    return stored;
}

bool SubjectDatabase::updateSubject(const SubjectEntry& entry)
{
    return writeRow(UpdateSubject, CheckSubject, "update", QStringLiteral("the subject '%1'").arg(entry.name),
                    subjectValues(entry), entry.id)
        .has_value();
}

bool SubjectDatabase::updateGroup(const GroupEntry& entry)
{
    return writeRow(UpdateGroup, CheckGroup, "update", QStringLiteral("the group '%1'").arg(entry.name),
                    {text(entry.name), uniqueKey(entry.name), text(entry.notes)}, entry.id)
        .has_value();
}

bool SubjectDatabase::isNameTaken(int statement, const QString& name, qint64 except)
{
    error.clear();
    if (nameKey(name).isEmpty() || !isOpen())
        return false;
    QSqlQuery& query = (*connection)[statement];
    bindAll(query, {uniqueKey(name), except});
    if (!query.exec())
        return !fail(QStringLiteral("fetch"), query.lastError().text());
    const bool taken = query.next();
    query.finish();
    return taken;
}

bool SubjectDatabase::isSubjectNameTaken(const QString& name, qint64 except)
{
    return isNameTaken(SubjectNameTaken, name, except);
}

bool SubjectDatabase::isGroupNameTaken(const QString& name, qint64 except)
{
    return isNameTaken(GroupNameTaken, name, except);
}

bool SubjectDatabase::removeAll(int statement, const QList<qint64>& ids, const char* operation)
{
    error.clear();
    const QString name = QString::fromLatin1(operation);
    if (!isOpen())
        return fail(name, QStringLiteral("the database is not open"));
    QSqlDatabase& db = connection->database;
    if (!db.transaction())
        return fail(name, db.lastError().text());
    QSqlQuery& query = (*connection)[statement];
    for (const qint64 id : ids) {
        query.bindValue(0, id);
        if (!query.exec()) {
            const QString failure = query.lastError().text();
            db.rollback();
            return fail(name, failure);
        }
    }
    if (!db.commit()) {
        const QString failure = db.lastError().text();
        db.rollback();
        return fail(name, failure);
    }
    return true;
}

bool SubjectDatabase::removeSubjects(const QList<qint64>& ids)
{
    return removeAll(RemoveSubject, ids, "remove subjects");
}

bool SubjectDatabase::removeGroups(const QList<qint64>& ids)
{
    return removeAll(RemoveGroup, ids, "remove groups");
}

// ---- Sessions ----

std::vector<SessionRow> SubjectDatabase::sessionsOfSubjects(const QList<qint64>& subjects)
{
    std::vector<SessionRow> rows;
    error.clear();
    if (!isOpen()) {
        fail(QStringLiteral("fetch"), QStringLiteral("the database is not open"));
        return rows;
    }
    QSqlQuery& query = (*connection)[SessionsOfSubject];
    for (const qint64 subject : subjects) {
        query.bindValue(0, subject);
        if (!query.exec()) {
            fail(QStringLiteral("fetch"), query.lastError().text());
            return {};
        }
        while (query.next())
            rows.push_back({sessionFrom(query), query.value(10).toString(), query.value(11).toString(),
                            query.value(12).toString(), query.value(13).toString()});
        query.finish();
    }
    if (subjects.size() > 1)
        std::stable_sort(rows.begin(), rows.end(), [](const SessionRow& a, const SessionRow& b) {
            return a.session.date < b.session.date;
        });
    return rows;
}

std::optional<SessionEntry> SubjectDatabase::session(qint64 id)
{
    return fetchFirst(SessionByID, {id}, &sessionFrom);
}

std::vector<SessionEntry> SubjectDatabase::matchingSessions(qint64 subject, const ExperimentEntry& experiment,
                                                            const std::optional<QString>& groupName,
                                                            const std::optional<qint64>& index)
{
    const QVariant group = groupName ? foldedKey(*groupName) : QVariant();
    const QVariant number = index ? QVariant(*index) : QVariant();
    return fetchAll(MatchingSessions,
                    {subject, foldedKey(experiment.expid), foldedKey(experiment.name), group, group, number, number},
                    &sessionFrom);
}

std::optional<qint64> SubjectDatabase::largestSessionIndex(qint64 subject, const ExperimentEntry& experiment)
{
    // MAX() answers one row, holding null when the subject has no such session.
    const std::optional<QVariant> largest =
        fetchFirst(LargestIndex, {subject, foldedKey(experiment.expid), foldedKey(experiment.name)},
                   [](const QSqlQuery& query) { return query.value(0); });
    if (!largest || largest->isNull())
        return std::nullopt;
    return largest->toLongLong();
}

std::optional<SessionEntry> SubjectDatabase::insertSession(const SessionEntry& entry)
{
    const std::optional<qint64> id =
        writeRow(InsertSession, CheckSession, "insert", QStringLiteral("the session #%1").arg(entry.index),
                 {entry.subject, entry.group, entry.experiment, entry.index, dateValue(entry.date), text(entry.notes),
                  text(entry.path), entry.selected ? 1 : 0, entry.pending ? 1 : 0});
    if (!id)
        return std::nullopt;
    SessionEntry stored = entry;
    stored.id = *id;
    return stored;
}

bool SubjectDatabase::updateSession(const SessionEntry& entry)
{
    return writeRow(UpdateSession, CheckSessionChange, "update", QStringLiteral("the session #%1").arg(entry.index),
                    {text(entry.notes), text(entry.path), entry.selected ? 1 : 0, entry.pending ? 1 : 0}, entry.id)
        .has_value();
}

bool SubjectDatabase::removeSessions(const QList<qint64>& ids)
{
    return removeAll(RemoveSession, ids, "remove sessions");
}

int SubjectDatabase::countFor(int statement, const QList<qint64>& ids, const char* operation)
{
    error.clear();
    if (!isOpen()) {
        fail(QString::fromLatin1(operation), QStringLiteral("the database is not open"));
        return 0;
    }
    QSqlQuery& query = (*connection)[statement];
    int total = 0;
    for (const qint64 id : ids) {
        query.bindValue(0, id);
        if (!query.exec() || !query.next()) {
            fail(QString::fromLatin1(operation), query.lastError().text());
            return 0;
        }
        total += query.value(0).toInt();
        query.finish();
    }
    return total;
}

int SubjectDatabase::sessionCountOfSubjects(const QList<qint64>& subjects)
{
    return countFor(SessionCountOfSubject, subjects, "count sessions");
}

int SubjectDatabase::sessionCountOfGroups(const QList<qint64>& groups)
{
    return countFor(SessionCountOfGroup, groups, "count sessions");
}

// ---- Upkeep ----

bool SubjectDatabase::checkpoint()
{
    error.clear();
    if (!isOpen())
        return fail(QStringLiteral("checkpoint"), QStringLiteral("the database is not open"));
    QSqlQuery query(connection->database);
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
        return fail(QStringLiteral("checkpoint"), query.lastError().text());
    return true;
}

QString SubjectDatabase::integrityCheck()
{
    error.clear();
    if (!isOpen())
        return QStringLiteral("the database is not open");
    const PageCheck checked = checkPages("PRAGMA integrity_check");
    if (checked.failure)
        return checked.failure->text();
    return checked.faults.isEmpty() ? QStringLiteral("ok") : checked.faults.join(u'\n');
}

}  // namespace tp
