// The store as a lab finds it after a crash, a copy restored by hand or a sync tool: the file with
// the companions SQLite keeps beside it. Nothing of them is written before they are judged; a set
// that is not sound is set aside byte for byte as it was found.

#include "data/database/SubjectDatabase.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tp;

namespace {

constexpr const char* suffixes[] = {"", "-wal", "-shm", "-journal"};

using FileSet = std::map<QString, QByteArray>;  // suffix -> bytes, for the files that exist

FileSet filesOf(const QString& path)
{
    FileSet found;
    for (const char* suffix : suffixes)
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            found[QLatin1String(suffix)] = test::readFile(path + QLatin1String(suffix));
    return found;
}

// A connection of the test's own to a file, kept open while the test copies what SQLite left on disk.
class Writer {
public:
    Writer(const QString& path, const QStringList& statements)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        run(statements);
    }
    ~Writer()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }
    void run(const QStringList& statements)
    {
        QSqlQuery query(db);
        for (const QString& statement : statements)
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
    }
    int value(const QString& statement)
    {
        QSqlQuery query(db);
        return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
    }

private:
    QSqlDatabase db;
};

// Copies the file and its companions as they are on disk now, as a crash or a backup tool leaves them.
void copyAsOnDisk(const QString& from, const QString& to, const QStringList& which = {"", "-wal", "-shm", "-journal"})
{
    for (const QString& suffix : which) {
        if (QFileInfo::exists(from + suffix)) {
            ASSERT_TRUE(QFile::copy(from + suffix, to + suffix)) << suffix.toStdString();
        }
    }
}

// A store of ours holding Zoe, Ann and a group, closed as the program leaves it.
void storeOfZoeAndAnn(const QString& path)
{
    SubjectDatabase store(path);
    ASSERT_EQ(store.open().outcome, SubjectDatabase::OpenOutcome::Created);
    for (const char* name : {"Zoe", "Ann"})
        ASSERT_TRUE(store.insertSubject(SubjectEntry{0, name, {}, {}, {}, {}, {}, std::nullopt}));
    ASSERT_TRUE(store.insertGroup(GroupEntry{0, "Controls", {}}));
}

// Bo, written into the log of a connection that is still open: what a running program leaves.
constexpr const char* boInTheLog[] = {"PRAGMA wal_autocheckpoint = 0",
                                      "INSERT INTO Subject (name, name_key) VALUES ('Bo', 'bo')"};

// Overwrites the last 67 bytes of the newest copy of a page in a write-ahead log and writes the
// checksums again from there on, so that SQLite replays the damaged page as if a disk had failed
// under it after it was logged.
void damageLoggedPage(const QString& wal, quint32 page)
{
    QByteArray bytes = test::readFile(wal);
    ASSERT_GE(bytes.size(), 32);
    const auto big = [&bytes](int at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    // The magic's last bit tells the byte order of the words summed; the sums are stored big-endian.
    const bool bigEndianWords = big(0) & 1u;
    const auto word = [&](int at) {
        return bigEndianWords ? big(at) : qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    const int pageSize = int(big(8));
    const int frameSize = 24 + pageSize;
    int target = -1;
    for (int frame = 32; frame + frameSize <= bytes.size(); frame += frameSize)
        if (big(frame) == page)
            target = frame;
    ASSERT_GE(target, 0) << "page " << page << " is not in the log";
    bytes.replace(target + frameSize - 67, 67, QByteArray(67, char(0xFF)));
    // Each frame's sums run on from the previous ones over its first 8 bytes and its page.
    quint32 s0 = big(24), s1 = big(28);
    const auto sum = [&](int from, int length) {
        for (int at = from; at < from + length; at += 8) {
            s0 += word(at) + s1;
            s1 += word(at + 4) + s0;
        }
    };
    for (int frame = 32; frame + frameSize <= bytes.size(); frame += frameSize) {
        sum(frame, 8);
        sum(frame + 24, pageSize);
        if (frame >= target) {
            qToBigEndian(s0, bytes.data() + frame + 16);
            qToBigEndian(s1, bytes.data() + frame + 20);
        }
    }
    QFile file(wal);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void damageFilePage(const QString& path, int page)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(page) * 4096 - 67));
    ASSERT_EQ(file.write(QByteArray(67, char(0xFF))), 67);
}

struct Case {
    const char* what;
    std::function<void(const QString& source, const QString& store)> make;
    std::optional<SubjectDatabase::SetAsideCause> setAside;  // none: the set is sound and taken
};

const Case cases[] = {
    {"its own log with a damaged page",
     [](const QString& source, const QString& store) {
         storeOfZoeAndAnn(source);
         Writer open(source, {std::begin(boInTheLog), std::end(boInTheLog)});
         const int subjectRoot = open.value("SELECT rootpage FROM sqlite_master WHERE name = 'Subject'");
         copyAsOnDisk(source, store);
         damageLoggedPage(store + "-wal", quint32(subjectRoot));
     },
     SubjectDatabase::SetAsideCause::Damaged},
    {"another database's log",
     [](const QString& source, const QString& store) {
         {
             SubjectDatabase ours(store);
             ASSERT_EQ(ours.open().outcome, SubjectDatabase::OpenOutcome::Created);
             ASSERT_TRUE(ours.insertSubject(SubjectEntry{0, "Ann", {}, {}, {}, {}, {}, std::nullopt}));
         }
         Writer other(source, {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                               "CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('not a subject')"});
         copyAsOnDisk(source, store, {"-wal"});
     },
     SubjectDatabase::SetAsideCause::Foreign},
    {"the journal of an interrupted transaction beside a damaged page",
     [](const QString& source, const QString& store) {
         {
             SubjectDatabase ours(source);
             ASSERT_EQ(ours.open().outcome, SubjectDatabase::OpenOutcome::Created);
             ASSERT_TRUE(ours.insertGroup(GroupEntry{0, "Controls", {}}));
         }
         int groupRoot = 0;
         {
             // Many pages of subjects, changed in a transaction that spills into the file before it
             // commits: the journal holds what the file had.
             Writer writer(source, {"PRAGMA journal_mode = DELETE", "PRAGMA cache_size = 2", "BEGIN"});
             for (int n = 0; n < 200; ++n)
                 writer.run({QStringLiteral("INSERT INTO Subject (name, name_key, notes) VALUES ('S%1', 's%1', "
                                            "hex(randomblob(500)))")
                                 .arg(n)});
             writer.run({"COMMIT"});
             groupRoot = writer.value("SELECT rootpage FROM sqlite_master WHERE name = 'Group'");
             writer.run({"BEGIN", "UPDATE Subject SET notes = lower(notes)"});
             ASSERT_GT(QFileInfo(source + "-journal").size(), 0);
             copyAsOnDisk(source, store);
             writer.run({"ROLLBACK"});
         }
         damageFilePage(store, groupRoot);
     },
     SubjectDatabase::SetAsideCause::Damaged},
    {"a log beside no file",
     [](const QString& source, const QString& store) {
         storeOfZoeAndAnn(source);
         Writer open(source, {std::begin(boInTheLog), std::end(boInTheLog)});
         copyAsOnDisk(source, store, {"-wal"});
     },
     SubjectDatabase::SetAsideCause::Damaged},
    {"its own sound log",
     [](const QString& source, const QString& store) {
         storeOfZoeAndAnn(source);
         Writer open(source, {std::begin(boInTheLog), std::end(boInTheLog)});
         copyAsOnDisk(source, store);
     },
     std::nullopt},
};

}  // namespace

TEST(StoreAsFound, NothingIsWrittenBeforeTheVerdictAndASetNotSoundIsSetAsideAsFound)
{
    for (const Case& c : cases) {
        test::TemporaryHome home;
        QDir().mkpath(home.file("source"));
        QDir().mkpath(home.file("support"));
        const QString store = home.file("support/subjects.stspx");
        c.make(home.file("source/subjects.stspx"), store);
        const FileSet found = filesOf(store);
        ASSERT_FALSE(found.empty()) << c.what;

        SubjectDatabase database(store);
        QString noticed;
        FileSet atVerdict;
        std::optional<SubjectDatabase::SetAsideCause> cause;
        const SubjectDatabase::OpenResult opened =
            database.open([&](SubjectDatabase::SetAsideCause why, const QString& aside, const QString&,
                               const QStringList&) {
                noticed = aside;
                atVerdict = filesOf(aside);
                cause = why;
            });
        if (!c.setAside) {
            EXPECT_EQ(opened.outcome, SubjectDatabase::OpenOutcome::Opened) << c.what;
            QStringList names;
            for (const SubjectRow& row : database.subjectsWithSessionCounts())
                names.append(row.subject.name);
            // The rows in the log are SQLite's to replay: none is lost.
            EXPECT_EQ(names, QStringList({"Ann", "Bo", "Zoe"})) << c.what;
            EXPECT_EQ(database.integrityCheck(), "ok") << c.what;
            continue;
        }
        ASSERT_EQ(opened.outcome, SubjectDatabase::OpenOutcome::SetAside)
            << c.what << ": " << opened.error.toStdString();
        EXPECT_EQ(cause, c.setAside) << c.what;
        EXPECT_EQ(noticed, opened.setAsidePath) << c.what;
        EXPECT_EQ(atVerdict, found) << c.what << ": the set was written into before its verdict";
        EXPECT_EQ(filesOf(opened.setAsidePath), found) << c.what << ": the set aside is not the set found";
        // A new, empty store took its place.
        EXPECT_TRUE(database.subjectsWithSessionCounts().empty()) << c.what;
        EXPECT_TRUE(database.insertSubject(SubjectEntry{0, "New", {}, {}, {}, {}, {}, std::nullopt})) << c.what;
    }
}

// A foreign log set aside beside the file leaves the file's own entries readable: the file alone,
// copied away from the log, is the store the user had.
TEST(StoreAsFound, AStoreSetAsideForAForeignLogStillHoldsItsEntries)
{
    test::TemporaryHome home;
    QDir().mkpath(home.file("source"));
    QDir().mkpath(home.file("support"));
    const QString store = home.file("support/subjects.stspx");
    cases[1].make(home.file("source/subjects.stspx"), store);
    QString aside;
    {
        SubjectDatabase database(store);
        const SubjectDatabase::OpenResult opened = database.open();
        aside = opened.setAsidePath;
        // The user is told where the entries are.
        EXPECT_TRUE(opened.error.contains("the file alone")) << opened.error.toStdString();
    }
    ASSERT_FALSE(aside.isEmpty());
    const QString alone = home.file("alone.stspx");
    ASSERT_TRUE(QFile::copy(aside, alone));
    SubjectDatabase recovered(alone);
    ASSERT_EQ(recovered.open().outcome, SubjectDatabase::OpenOutcome::Opened);
    const std::vector<SubjectRow> rows = recovered.subjectsWithSessionCounts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].subject.name, "Ann");
}

namespace {

// The subjects a store file holds, read from a copy of the file alone, so that nothing beside it is
// replayed.
QStringList subjectsInFileAlone(const QString& file, const QString& scratch)
{
    QFile::remove(scratch);
    if (!QFile::copy(file, scratch))
        return {"<no copy>"};
    SubjectDatabase alone(scratch);
    if (alone.open().outcome != SubjectDatabase::OpenOutcome::Opened)
        return {"<not opened>"};
    QStringList names;
    for (const SubjectRow& row : alone.subjectsWithSessionCounts())
        names.append(row.subject.name);
    return names;
}

// Another database's rollback journal of a transaction that spilled into its file before it
// committed: hot beside any file, whose pages SQLite would write back into it.
void foreignHotJournal(const QString& other, const QString& besideOf)
{
    Writer writer(other, {"PRAGMA journal_mode = DELETE", "PRAGMA cache_size = 2", "CREATE TABLE notes (text TEXT)",
                          "BEGIN"});
    for (int n = 0; n < 200; ++n)
        writer.run({QStringLiteral("INSERT INTO notes VALUES (hex(randomblob(500)))")});
    writer.run({"COMMIT", "BEGIN", "UPDATE notes SET text = lower(text)"});
    ASSERT_GT(QFileInfo(other + "-journal").size(), 0);
    ASSERT_TRUE(QFile::copy(other + "-journal", besideOf + "-journal"));
    writer.run({"ROLLBACK"});
}

}  // namespace

// A support folder whose store is a link to a file on another disk, as labs keep their data: SQLite
// follows the link and keeps its companions beside the file it reaches, so that file with the
// companions beside it is what is judged and set aside; another database's log or hot journal
// there is never replayed into it, the link still points where it pointed, and every entry stays
// readable in the file set aside.
TEST(StoreAsFound, AStoreReachedThroughALinkIsJudgedAndSetAsideWithTheCompanionsBesideItsTarget)
{
    const struct {
        const char* what;
        const char* companion;
        std::function<void(const QString& other, const QString& target)> make;
    } cases[] = {
        {"another database's log", "-wal",
         [](const QString& other, const QString& target) {
             Writer writer(other, {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                                   "CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('not a subject')"});
             copyAsOnDisk(other, target, {"-wal"});
         }},
        {"another database's hot journal", "-journal",
         [](const QString& other, const QString& target) { foreignHotJournal(other, target); }},
    };
    for (const auto& c : cases) {
        test::TemporaryHome home;
        for (const char* folder : {"disk", "support", "other"})
            QDir().mkpath(home.file(folder));
        const QString target = home.file("disk/subjects.stspx");
        const QString link = home.file("support/subjects.stspx");
        storeOfZoeAndAnn(target);
        ASSERT_TRUE(QFile::link(target, link));
        c.make(home.file("other/other.db"), target);
        const FileSet found = filesOf(target);
        ASSERT_TRUE(found.count(c.companion)) << c.what;

        SubjectDatabase database(link);
        QStringList noticed;
        const SubjectDatabase::OpenResult opened =
            database.open([&](SubjectDatabase::SetAsideCause, const QString&, const QString&,
                              const QStringList& files) { noticed = files; });

        ASSERT_EQ(opened.outcome, SubjectDatabase::OpenOutcome::SetAside) << c.what << ": " << opened.error.toStdString();
        EXPECT_EQ(database.filePath(), QFileInfo(target).canonicalFilePath()) << c.what;
        EXPECT_EQ(QFileInfo(opened.setAsidePath).absolutePath(), QFileInfo(target).canonicalPath()) << c.what;
        EXPECT_EQ(filesOf(opened.setAsidePath), found) << c.what << ": the set aside is not the set found";
        EXPECT_EQ(noticed, opened.setAsideFiles) << c.what;
        EXPECT_EQ(opened.setAsideFiles, QStringList({opened.setAsidePath, opened.setAsidePath + c.companion})) << c.what;
        // The entries the user had are all in the file set aside.
        EXPECT_EQ(subjectsInFileAlone(opened.setAsidePath, home.file("alone.stspx")), QStringList({"Ann", "Zoe"}))
            << c.what;
        // The link is the user's: it still points at its target, where the new database now is.
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.what;
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target) << c.what;
        EXPECT_TRUE(QDir(home.file("support")).entryList(QDir::Files | QDir::Hidden | QDir::System).filter("set aside").isEmpty())
            << c.what;
        EXPECT_TRUE(database.subjectsWithSessionCounts().empty()) << c.what;
        EXPECT_TRUE(database.insertSubject(SubjectEntry{0, "New", {}, {}, {}, {}, {}, std::nullopt})) << c.what;
        EXPECT_EQ(database.integrityCheck(), "ok") << c.what;
        ASSERT_TRUE(database.checkpoint()) << c.what;
        EXPECT_EQ(subjectsInFileAlone(target, home.file("alone.stspx")), QStringList({"New"})) << c.what;
    }
}

// A sound store reached through a link, with its own log beside its target, is taken whole: the
// rows in the log are SQLite's to replay.
TEST(StoreAsFound, AStoreReachedThroughALinkKeepsTheRowsOfItsOwnLog)
{
    test::TemporaryHome home;
    QDir().mkpath(home.file("source"));
    QDir().mkpath(home.file("disk"));
    QDir().mkpath(home.file("support"));
    const QString target = home.file("disk/subjects.stspx");
    const QString source = home.file("source/subjects.stspx");
    storeOfZoeAndAnn(source);
    {
        Writer open(source, {std::begin(boInTheLog), std::end(boInTheLog)});
        copyAsOnDisk(source, target);
    }
    ASSERT_TRUE(QFileInfo::exists(target + "-wal"));
    ASSERT_TRUE(QFile::link(target, home.file("support/subjects.stspx")));

    SubjectDatabase database(home.file("support/subjects.stspx"));
    ASSERT_EQ(database.open().outcome, SubjectDatabase::OpenOutcome::Opened);
    QStringList names;
    for (const SubjectRow& row : database.subjectsWithSessionCounts())
        names.append(row.subject.name);
    EXPECT_EQ(names, QStringList({"Ann", "Bo", "Zoe"}));
}

// The look at the store needs a copy where SQLite may write. With no usable temporary folder (the
// variable naming a folder that does not exist, or a file) a sound store still opens with its
// entries, a damaged one is still set aside, and nothing of the look is left beside the store.
TEST(StoreAsFound, TheLookNeedsNoTemporaryFolder)
{
    const QByteArray saved = qgetenv("TMPDIR");
    for (const char* temporary : {"missing", "a-file"}) {
        test::TemporaryHome home;
        QDir().mkpath(home.file("source"));
        QDir().mkpath(home.file("support"));
        home.writeFile("a-file", "not a folder");
        const QString sound = home.file("support/sound.stspx");
        storeOfZoeAndAnn(home.file("source/subjects.stspx"));
        {
            Writer open(home.file("source/subjects.stspx"), {std::begin(boInTheLog), std::end(boInTheLog)});
            copyAsOnDisk(home.file("source/subjects.stspx"), sound);
        }
        const QString damaged = home.file("support/damaged.stspx");
        cases[0].make(home.file("source/damaged.stspx"), damaged);
        qputenv("TMPDIR", QFile::encodeName(home.file(temporary)));

        SubjectDatabase store(sound);
        const SubjectDatabase::OpenResult opened = store.open();
        EXPECT_EQ(opened.outcome, SubjectDatabase::OpenOutcome::Opened) << temporary << ": " << opened.error.toStdString();
        QStringList names;
        for (const SubjectRow& row : store.subjectsWithSessionCounts())
            names.append(row.subject.name);
        EXPECT_EQ(names, QStringList({"Ann", "Bo", "Zoe"})) << temporary;

        SubjectDatabase other(damaged);
        EXPECT_EQ(other.open().outcome, SubjectDatabase::OpenOutcome::SetAside) << temporary;
        qputenv("TMPDIR", saved);
        EXPECT_TRUE(QDir(home.file("support")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("look").isEmpty())
            << temporary;
    }
    if (saved.isEmpty())
        qunsetenv("TMPDIR");
}

// A relative link with ".." inside a linked support folder leads from where that folder really is,
// as SQLite follows it, not from the text of the path: the lab's sound store opens, and nothing is
// made where the text would lead, even where that place exists.
TEST(StoreAsFound, ARelativeLinkInsideALinkedFolderIsFollowedFromWhereTheFolderIs)
{
    for (const bool textualPlaceExists : {false, true}) {
        SCOPED_TRACE(textualPlaceExists ? "the place the text leads to exists" : "the place the text leads to is missing");
        test::TemporaryHome home;
        QDir().mkpath(home.file("lab/support"));
        QDir().mkpath(home.file("lab/stores"));
        QDir().mkpath(home.file("share"));
        if (textualPlaceExists)
            QDir().mkpath(home.file("share/stores"));
        const QString target = home.file("lab/stores/subjects.stspx");
        storeOfZoeAndAnn(target);
        ASSERT_TRUE(QFile::link(home.file("lab/support"), home.file("share/support")));
        ASSERT_TRUE(QFile::link("../stores/subjects.stspx", home.file("lab/support/subjects.stspx")));

        SubjectDatabase database(home.file("share/support/subjects.stspx"));
        const SubjectDatabase::OpenResult opened = database.open();
        ASSERT_EQ(opened.outcome, SubjectDatabase::OpenOutcome::Opened) << opened.error.toStdString();
        EXPECT_EQ(database.filePath(), QFileInfo(target).canonicalFilePath());
        QStringList names;
        for (const SubjectRow& row : database.subjectsWithSessionCounts())
            names.append(row.subject.name);
        EXPECT_EQ(names, QStringList({"Ann", "Zoe"}));
        EXPECT_FALSE(QFileInfo::exists(home.file("share/stores/subjects.stspx")));
    }
}

// A store whose link leads nowhere (its disk not mounted while the mount folder is there, a folder
// gone, links that loop) is refused before anything is made there, and the failure names the link
// and where it leads.
TEST(StoreAsFound, AStoreLinkThatLeadsNowhereIsToldAndNothingIsMadeThere)
{
    struct Case {
        const char* what;
        const char* target;  // the link's target, from the support folder
        const char* told;    // what the failure names besides the link
    };
    const Case cases[] = {
        {"a disk not mounted", "../mnt/disk/subjects.stspx", "mnt/disk/subjects.stspx"},
        {"a folder gone", "../mnt/gone/subjects.stspx", "mnt/gone/subjects.stspx"},
        {"links that loop", "loop.stspx", "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryHome home;
        QDir().mkpath(home.file("support"));
        QDir().mkpath(home.file("mnt/disk"));
        const QString link = home.file("support/subjects.stspx");
        ASSERT_TRUE(QFile::link(QString::fromLatin1(c.target), link));
        ASSERT_TRUE(QFile::link("subjects.stspx", home.file("support/loop.stspx")));

        SubjectDatabase database(link);
        const SubjectDatabase::OpenResult opened = database.open();
        EXPECT_EQ(opened.outcome, SubjectDatabase::OpenOutcome::Failed);
        EXPECT_TRUE(opened.error.contains("'" + link + "'")) << opened.error.toStdString();
        EXPECT_TRUE(opened.error.contains(QString::fromLatin1(c.told))) << opened.error.toStdString();
        EXPECT_TRUE(QDir(home.file("mnt/disk")).isEmpty()) << "nothing is made where the link leads";
        EXPECT_FALSE(QFileInfo::exists(home.file("mnt/gone")));
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is the user's";
        EXPECT_EQ(QDir(home.file("support")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"loop.stspx", "subjects.stspx"}));
    }
}
