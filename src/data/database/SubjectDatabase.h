#pragma once
// The subject database's store: one SQLite file holding the tables Experiment, Subject, Group and
// Session. Every change is committed at once, in its own transaction, with the write-ahead log
// synchronised in full, so a crash never loses a change that was reported done; a row written is
// read back before its transaction commits, so a write that a damaged file swallows is a failure,
// never a success. Every statement is prepared once, at the open, and takes outside text as bound
// parameters only. A removed subject or group takes its sessions with it. Main thread only.

#include "data/database/DatabaseEntries_p.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

namespace tp {

class SubjectDatabase {
public:
    // Marks a file as a subject database of this program ("TPSD"), beside the schema version.
    static constexpr int applicationID = 0x54505344;
    static constexpr int schemaVersion = 1;

    enum class OpenOutcome {
        Opened,    // an existing database of ours, its pages found sound
        Created,   // a new, empty database (no file, or an empty one)
        SetAside,  // the file was foreign or damaged: it was renamed and a new one made
        Failed,    // nothing usable; the file, if any, is left as it was
    };
    // Why a file was set aside.
    enum class SetAsideCause {
        Foreign,  // not a database of ours
        Damaged,  // ours, or looking so, but SQLite finds its pages damaged
    };
    struct OpenResult {
        OpenOutcome outcome = OpenOutcome::Failed;
        SetAsideCause cause = SetAsideCause::Foreign;  // with SetAside
        QString setAsidePath;  // where a foreign or damaged file went, or would have gone
        // Every file set aside, at its new path: the file (at setAsidePath) when it existed, and
        // the companions found beside it (setAsidePath with their suffixes).
        QStringList setAsideFiles;
        QString error;         // why the open failed, or why the file was set aside
    };

    explicit SubjectDatabase(QString path);
    ~SubjectDatabase();
    SubjectDatabase(const SubjectDatabase&) = delete;
    SubjectDatabase& operator=(const SubjectDatabase&) = delete;

    // What is told when a file was set aside: why, its new path, what was found, and every file
    // set aside (OpenResult::setAsideFiles).
    using SetAsideNotice = std::function<void(SetAsideCause cause, const QString& setAsidePath,
                                              const QString& reason, const QStringList& setAsideFiles)>;

    // Opens the file, making it when missing. A path that is a link, or lies in a linked folder,
    // stands for the file it reaches, as SQLite follows it (each link read from the folder it lies
    // in): that file with the companions beside it (-wal, -shm, -journal) is the set that is judged,
    // set aside and opened; the link itself is left as it is. A path that is a link to a file that
    // does not exist (its disk not mounted) is refused, naming both, and nothing is made there;
    // every failure names the file. The set is first judged as found, with nothing written into it: a file that is
    // not a database of ours, or one that SQLite's own check of every page finds damaged once its
    // log is replayed, is renamed beside itself with its companions, each as found, the notice is
    // given, and then a new one is made. A log or journal found beside a missing or empty file is
    // set aside the same way. A file that cannot be opened for any other reason (rights, a lock, a
    // newer schema) is never touched.
    OpenResult open(const SetAsideNotice& notice = {});
    bool isOpen() const;
    const QString& path() const { return storePath; }
    // The file SQLite uses for path(): the same path, or the file its links reach (found again at
    // each open).
    const QString& filePath() const { return sqliteFile; }
    // The failure of the last operation, empty after a success.
    const QString& lastError() const { return error; }

    // ---- Experiments ----
    // The entries whose identifier matches regardless of case, at most `limit` of them.
    std::vector<ExperimentEntry> experimentsWithID(const QString& expid, int limit = 2);
    std::optional<ExperimentEntry> insertExperiment(const QString& expid, const QString& name);
    // Gives the entry a new title.
    bool renameExperiment(qint64 id, const QString& name);

    // ---- Subjects and groups ----
    // Every entry, ordered by name regardless of case, with its number of sessions.
    std::vector<SubjectRow> subjectsWithSessionCounts();
    std::vector<GroupRow> groupsWithSessionCounts();
    std::optional<SubjectEntry> subject(qint64 id);
    std::optional<GroupEntry> group(qint64 id);
    // Stores a new entry; the result carries its identifier. Fails on a name already in use.
    // Every insert and update fails when the row cannot be read back as written.
    std::optional<SubjectEntry> insertSubject(const SubjectEntry& entry);
    std::optional<GroupEntry> insertGroup(const GroupEntry& entry);
    // Writes every field of a stored entry. Fails on a name that another entry uses.
    bool updateSubject(const SubjectEntry& entry);
    bool updateGroup(const GroupEntry& entry);
    // Whether another entry than `except` has this name, regardless of case; never for an empty name.
    bool isSubjectNameTaken(const QString& name, qint64 except);
    bool isGroupNameTaken(const QString& name, qint64 except);
    // Removes the entries and their sessions, all or nothing.
    bool removeSubjects(const QList<qint64>& ids);
    bool removeGroups(const QList<qint64>& ids);

    // ---- Sessions ----
    // The sessions of the subjects, oldest first.
    std::vector<SessionRow> sessionsOfSubjects(const QList<qint64>& subjects);
    std::optional<SessionEntry> session(qint64 id);
    // The subject's sessions whose experiment has this identifier and title, both regardless of
    // case; with a group name, only those of a group of that name; with an index, only that index.
    std::vector<SessionEntry> matchingSessions(qint64 subject, const ExperimentEntry& experiment,
                                               const std::optional<QString>& groupName,
                                               const std::optional<qint64>& index);
    // The largest index among the subject's sessions of experiments with this identifier and title
    // (regardless of case), in any group; none when there is no such session.
    std::optional<qint64> largestSessionIndex(qint64 subject, const ExperimentEntry& experiment);
    std::optional<SessionEntry> insertSession(const SessionEntry& entry);
    // Writes the notes, path, import flag and pending mark of a stored session.
    bool updateSession(const SessionEntry& entry);
    bool removeSessions(const QList<qint64>& ids);
    // The number of sessions of the subjects, and of the groups.
    int sessionCountOfSubjects(const QList<qint64>& subjects);
    int sessionCountOfGroups(const QList<qint64>& groups);

    // ---- Upkeep ----
    // Copies the write-ahead log into the database file and empties it.
    bool checkpoint();
    // SQLite's own check of the whole file: "ok" when sound.
    QString integrityCheck();

private:
    struct Connection;
    enum class FileKind { Ours, Empty, Foreign, Damaged, Unusable };
    struct PageCheck;
    struct Verdict {
        FileKind kind = FileKind::Empty;
        QString whyNot;  // why a foreign or damaged file is not taken
    };

    std::optional<Verdict> judgeAsFound();
    // Opens the connection to the file and tells whose it is and, with withPageCheck, whether it is
    // sound; why it is not taken goes to whyNot.
    FileKind inspect(const QString& file, QString& whyNot, bool withPageCheck);
    PageCheck checkPages(const char* pragma);
    bool createSchema();
    bool configure();
    bool addMissingColumns();
    bool prepareStatements();
    void close();
    bool setAside(OpenResult& result, SetAsideCause cause, const QString& reason, const SetAsideNotice& notice);

    bool fail(const QString& operation, const QString& detail);
    // The file as the user knows it, and where its links lead when they lead elsewhere.
    QString namedFile() const;
    // Runs a prepared statement with the values bound in order, after clearing the last failure: the
    // query, holding its results, or null with the failure recorded under operation (the database
    // closed, or the statement refused).
    QSqlQuery* run(int statement, const char* operation, const QVariantList& values = {});
    // Every row a fetch answers, each made by read from the query; none when it fails (the failure
    // recorded).
    template <class Read>
    auto fetchAll(int statement, const QVariantList& values, Read read);
    // The first row a fetch answers, made by read; none when there is none or the fetch fails.
    template <class Read>
    auto fetchFirst(int statement, const QVariantList& values, Read read);
    // Writes one row in a transaction of its own and reads it back through check (the row's id,
    // then the values written, in the write's order) before it commits: a row that does not read
    // back as written is rolled back and the write fails, naming what. An update names its row by
    // id, bound after the values; an insert takes the id the database gives. Answers the row's id.
    std::optional<qint64> writeRow(int statement, int check, const char* operation, const QString& what,
                                   const QVariantList& values, std::optional<qint64> id = std::nullopt);
    bool isNameTaken(int statement, const QString& name, qint64 except);
    bool removeAll(int statement, const QList<qint64>& ids, const char* operation);
    int countFor(int statement, const QList<qint64>& ids, const char* operation);

    QString storePath;
    QString sqliteFile;
    QString connectionName;
    QString error;
    std::unique_ptr<Connection> connection;
};

}  // namespace tp
