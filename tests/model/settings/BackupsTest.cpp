/*
 * Runs backups and restores against a temporary home and compares the archive's members, the
 * restored files and the log. BackupTest fills that home with data, settings and preferences,
 * while the Restore tests build their own archives to get names, types and sizes that suit each
 * case. Restored files land under the Desktop with their path from the home folder kept, so they
 * do not overwrite the originals. The small AppServices classes replace the data folder or the
 * restore limits for the length of a scope.
 */
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/settings/Backups.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/stat.h>

#include <set>

using namespace tp;
using tp::test::readFile;
using tp::test::TemporaryHome;

namespace {

// Creates the parent folders first, as opening a file for writing does not. A failed ASSERT_TRUE
// leaves only this helper, and the calling test runs on with the failure recorded.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// An archive that cannot be opened gives an empty set, so a comparison with the expected names
// fails instead of crashing. Being a set, it ignores the order of members and would hide
// duplicates.
std::set<QString> memberNames(const QString& archivePath)
{
    std::set<QString> names;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.insert(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)));
    // Closes the archive without writing anything back. The names were copied into QStrings before
    // this, since libzip owns the strings it returned.
    zip_discard(archive);
    return names;
}

// The type bits default to a regular file; S_IFLNK makes a symbolic link whose content is its
// target, and S_IFCHR a character device.
struct CraftedMember {
    const char* name;
    QByteArray content;
    mode_t unixType = S_IFREG;
};

// Writes an archive member by member, names and types exactly as given.
bool writeCraftedArchive(const QString& path, const std::vector<CraftedMember>& members)
{
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!archive)
        return false;
    for (const CraftedMember& member : members) {
        // With 0 as the last argument libzip neither copies nor frees the buffer. It reads the
        // bytes in zip_close, so the members must outlive that call.
        zip_source_t* source =
            zip_source_buffer(archive, member.content.constData(), member.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, member.name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            return false;
        // In a zip made on Unix, the file mode sits in the upper 16 bits of the external
        // attributes. A link, for example, gets (S_IFLNK | 0644) << 16.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(member.unixType | 0644) << 16);
    }
    // Nothing is written until the close, so its result decides whether the archive exists.
    return zip_close(archive) == 0;
}

// Registers itself as the application's services while it lives. The destructor registers none
// rather than the previous one, so two of these must not be nested.
class DataFolderServices : public AppServices {
public:
    explicit DataFolderServices(QString folder) : folder(std::move(folder)) { setAppServices(this); }
    ~DataFolderServices() override { setAppServices(nullptr); }
    QString getDefaultDirectory() const override { return folder; }

private:
    QString folder;
};

// The user's data and settings in a temporary home.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(paths::defaultDataFolder() + "Exp_A/Subject_B/session.dtspx", "session data");
        // An empty folder has no file whose path would imply it, so it survives only if the backup
        // stores a member for the folder itself.
        QDir().mkpath(paths::defaultDataFolder() + "Exp_Empty");
        writeBytes(paths::applicationSupport() + "DefaultExperiments.etspx", "experiments");
        writeBytes(paths::userDefaultsFile(), "preferences");
    }

    QString archive() const { return home.file("backup.ztspx"); }
    // Takes a member's name as stored in the archive and gives the place where a restore puts it.
    QString restored(const QString& member) const { return paths::desktop() + u'/' + member; }

    TemporaryHome home;
};

}  // namespace

TEST_F(BackupTest, BackupAndRestoreRoundTripTheDataSettingsAndPreferences)
{
    LogCapture log;
    ASSERT_TRUE(ZipArchiveBackup(archive()));
    EXPECT_TRUE(log.contains("Starting Zip Backup to: " + archive()));
    EXPECT_TRUE(log.contains("Zip Backup Done!"));

    const std::set<QString> expected = {
        "Desktop/MyExperiments/",
        "Desktop/MyExperiments/Exp_A/",
        "Desktop/MyExperiments/Exp_A/Subject_B/",
        "Desktop/MyExperiments/Exp_A/Subject_B/session.dtspx",
        "Desktop/MyExperiments/Exp_Empty/",
        "Library/Application Support/Tessaphorine/",
        "Library/Application Support/Tessaphorine/DefaultExperiments.etspx",
        "Library/Preferences/com.morrowfield.Tessaphorine.plist",
    };
    // Comparing the whole set also catches members that should not be there, not just missing
    // ones.
    EXPECT_EQ(memberNames(archive()), expected);

    ASSERT_TRUE(UnzipArchiveBackup(archive()));
    EXPECT_EQ(readFile(restored("Desktop/MyExperiments/Exp_A/Subject_B/session.dtspx")),
              "session data");
    EXPECT_TRUE(QFileInfo(restored("Desktop/MyExperiments/Exp_Empty")).isDir());
    EXPECT_EQ(readFile(restored("Library/Application Support/Tessaphorine/DefaultExperiments.etspx")),
              "experiments");
    EXPECT_EQ(readFile(restored("Library/Preferences/com.morrowfield.Tessaphorine.plist")),
              "preferences");
}

TEST_F(BackupTest, DataFolderIsStoredRelativeToHomeOrByItsAbsolutePath)
{
    QTemporaryDir outside;
    struct Case {
        QString preference;
        QString folder;
        QString member;
    };
    // A folder below home is stored without the home part, and one outside by its absolute path
    // without the leading slash: mid(1) turns "/tmp/x" into "tmp/x", and a slash is added. The
    // second preference has no closing slash, yet its member must have one.
    const Case cases[] = {
        {"~/Desktop/MyExperiments/", paths::defaultDataFolder(), "Desktop/MyExperiments/"},
        {"~/Documents/Data", home.file("Documents/Data"), "Documents/Data/"},
        {outside.path(), outside.path(), outside.path().mid(1) + u'/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preference.toStdString());
        // Lives for one pass of the loop, so each case is backed up with its own preference.
        DataFolderServices services(c.preference);
        writeBytes(c.folder + "/results.txt", "results");
        // Every case writes to the same archive path, so a later backup has to cope with the file
        // the earlier one left.
        ASSERT_TRUE(ZipArchiveBackup(archive()));
        const std::set<QString> names = memberNames(archive());
        EXPECT_TRUE(names.count(c.member));
        EXPECT_TRUE(names.count(c.member + "results.txt"));
    }
}

TEST_F(BackupTest, RestoreExtractsOnlyMissingAndNewerFiles)
{
    ASSERT_TRUE(ZipArchiveBackup(archive()));
    // The first restore puts all files in place; the second one below then meets one newer, one
    // older and one missing file.
    ASSERT_TRUE(UnzipArchiveBackup(archive()));
    const QString edited = restored("Library/Preferences/com.morrowfield.Tessaphorine.plist");
    const QString stale = restored("Library/Application Support/Tessaphorine/DefaultExperiments.etspx");
    const QString removed = restored("Desktop/MyExperiments/Exp_A/Subject_B/session.dtspx");

    writeBytes(edited, "edited here later");
    QFile editedFile(edited);
    // ReadWrite keeps the content, where WriteOnly alone would empty the file. The file has to be
    // open for setFileTime to work.
    ASSERT_TRUE(editedFile.open(QIODevice::ReadWrite));
    // A full day ahead leaves no doubt that this file is newer than the archived one, however
    // coarse the times in the archive are.
    editedFile.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
    editedFile.close();
    writeBytes(stale, "an old copy");
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::ReadWrite));
    // The date lies far before the archived file's, so the restore must replace this copy.
    staleFile.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    staleFile.close();
    QFile::remove(removed);

    ASSERT_TRUE(UnzipArchiveBackup(archive()));
    EXPECT_EQ(readFile(edited), "edited here later");
    EXPECT_EQ(readFile(stale), "experiments");
    EXPECT_EQ(readFile(removed), "session data");
}

TEST(Restore, RefusesMembersThatWouldLandOutsideTheDesktop)
{
    TemporaryHome home;
    const QString outside = home.file("outside");
    QDir().mkpath(outside);
    QDir().mkpath(paths::desktop());
    // The link exists on the Desktop before the restore and points to the outside folder, so a
    // member below "planted/" would be written there if links were followed.
    ASSERT_TRUE(QFile::link(outside, paths::desktop() + "/planted"));

    // Kept in a variable because CraftedMember stores only the pointer to the name; the bytes must
    // last until the archive is written.
    const QByteArray absolute = QFile::encodeName(outside + "/absolute.txt");
    const QString archive = home.file("crafted.ztspx");
    ASSERT_TRUE(writeCraftedArchive(archive, {
        {"../x", "parent"},
        {absolute.constData(), "absolute"},
        {"a/../../escape.txt", "escape"},
        {"link", QFile::encodeName(outside), S_IFLNK},
        {"link/through.txt", "through a link"},
        {"planted/through.txt", "through a planted link"},
        {"device", "", S_IFCHR},
        {"safe/Icon", "icon"},
        {"safe/kept.txt", "kept"},
    }));

    LogCapture log;
    // One refused member makes the result false but does not stop the others: "safe/kept.txt" is
    // still extracted.
    EXPECT_FALSE(UnzipArchiveBackup(archive));

    EXPECT_EQ(readFile(paths::desktop() + "/safe/kept.txt"), "kept");
    EXPECT_FALSE(QFileInfo::exists(paths::desktop() + "/safe/Icon"));
    EXPECT_FALSE(QFileInfo::exists(home.file("x")));
    EXPECT_FALSE(QFileInfo::exists(home.file("escape.txt")));
    // Covers the absolute name and both ways through a link at once, since each of them would
    // leave a file in this folder.
    EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Asks only that no link was made, as "link/through.txt" may rightly create an ordinary folder
    // of that name.
    EXPECT_FALSE(QFileInfo(paths::desktop() + "/link").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(paths::desktop() + "/device"));
    // The quotes around "link" tie the match to that member itself; without them a message about
    // "link/through.txt" would do as well.
    for (const char* refused : {"../x", "a/../../escape.txt", "\"link\"", "planted/through.txt",
                                "device"})
        EXPECT_TRUE(log.contains(refused)) << refused;
}

TEST(Backup, FailureToWriteTheArchiveIsReported)
{
    TemporaryHome home;
    writeBytes(paths::userDefaultsFile(), "preferences");
    // A regular file in the path makes the destination unwritable, even for root.
    const QString blocked = home.writeFile("plain.txt", "not a folder") + "/backup.ztspx";

    LogCapture log;
    EXPECT_FALSE(ZipArchiveBackup(blocked));
    EXPECT_TRUE(log.contains("Error in ZipArchiveBackup"));
    // The closing message must not appear after a failure, as it would tell the user that a backup
    // exists.
    EXPECT_FALSE(log.contains("Zip Backup Done!"));
}

TEST(Backup, NothingToBackUpWritesNoArchiveAndReportsIt)
{
    TemporaryHome home;
    LogCapture log;
    EXPECT_FALSE(ZipArchiveBackup(home.file("backup.ztspx")));
    EXPECT_FALSE(QFileInfo::exists(home.file("backup.ztspx")));
    EXPECT_TRUE(log.contains("Error in ZipArchiveBackup"));
}

TEST(Restore, UnreadableArchiveOrUnwritableDesktopIsReported)
{
    TemporaryHome home;
    const QString notAnArchive = home.writeFile("broken.ztspx", "this is no zip archive");
    LogCapture log;
    EXPECT_FALSE(UnzipArchiveBackup(notAnArchive));
    EXPECT_TRUE(log.contains("Error in UnzipArchiveBackup"));

    const QString archive = home.file("good.ztspx");
    // The archive is sound, so the blocked Desktop is the only cause left for the restore to fail.
    ASSERT_TRUE(writeCraftedArchive(archive, {{"folder/file.txt", "content"}}));
    home.writeFile("Desktop", "a file where the Desktop should be");
    EXPECT_FALSE(UnzipArchiveBackup(archive));
}

// What a killed backup leaves behind is libzip's temporary, "<archive>.XXXXXX", empty or holding
// the start of a zip archive; the next backup into the folder removes those of backup archives.
TEST_F(BackupTest, StaleTemporariesOfUnfinishedBackupsAreRemoved)
{
    // The length is given so that the array holds exactly 11 bytes: the four that open a zip
    // member and the seven of "partial".
    const QByteArray zipStart("PK\x03\x04partial", 11);
    const struct {
        const char* name;
        QByteArray content;
        bool removed;
    } files[] = {
        {"01012024_101010.ztspx.a1b2c3", zipStart, true},
        {"01012024_101010.ztspx.Zq09xy", "", true},
        {"backup.ztspx.k3k3k3", zipStart, true},
        {"notes.ztspx.backup", "my own notes", false},  // six letters, but no archive
        {"photo.jpeg.a1b2c3", zipStart, false},         // not a backup archive's
        {"old.ztspx.a1b2c3d", zipStart, false},         // seven characters
    };
    for (const auto& f : files)
        home.writeFile(f.name, f.content);

    LogCapture log;
    ASSERT_TRUE(ZipArchiveBackup(archive()));
    for (const auto& f : files) {
        // A file goes only if its name is a backup archive's plus a dot and six characters, and
        // its content is empty or starts like a zip. Each kept file breaks one of these
        // conditions.
        EXPECT_EQ(QFileInfo::exists(home.file(f.name)), !f.removed) << f.name;
        // Each removal is logged with the full path, and a file that stays is not mentioned.
        EXPECT_EQ(log.contains(home.file(f.name)), f.removed) << f.name;
    }
    EXPECT_EQ(memberNames(archive()).count("Desktop/MyExperiments/Exp_A/Subject_B/session.dtspx"), 1u);
}

namespace {

// Sets both restore limits for one scope, registering and unregistering itself like
// DataFolderServices.
class RestoreLimits : public AppServices {
public:
    RestoreLimits(qint64 bytes, qint64 entries) : bytes(bytes), entries(entries) { setAppServices(this); }
    ~RestoreLimits() override { setAppServices(nullptr); }
    qint64 getRestoreSizeLimit() const override { return bytes; }
    qint64 getRestoreEntryLimit() const override { return entries; }

private:
    qint64 bytes, entries;
};

}  // namespace

// An archive past the limits of the settings is refused whole: nothing reaches the Desktop.
TEST(Restore, ArchivesPastTheSizeOrEntryLimitAreRefusedWhole)
{
    TemporaryHome home;
    const QString archive = home.file("large.ztspx");
    ASSERT_TRUE(writeCraftedArchive(archive, {{"a/one.txt", QByteArray(600, 'x')},
                                              {"a/two.txt", QByteArray(600, 'y')},
                                              {"a/three.txt", "z"}}));
    // The three members unpack to 600 + 600 + 1 = 1201 bytes. The first row is short of bytes and
    // the second of entries, while the third allows exactly 1201 and 3, which shows that both
    // limits are inclusive.
    const struct {
        qint64 bytes, entries;
        bool restored;
        const char* message;
    } cases[] = {
        {1000, 100, false, "it unpacks to more than 1000 bytes"},
        {100000, 2, false, "it holds 3 members"},
        {1201, 3, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Clears what an earlier case may have restored, so that the checks below see only this
        // case's files.
        QDir(paths::desktop()).removeRecursively();
        RestoreLimits limits(c.bytes, c.entries);
        LogCapture log;
        EXPECT_EQ(UnzipArchiveBackup(archive), c.restored);
        EXPECT_EQ(QFileInfo::exists(paths::desktop() + "/a/three.txt"), c.restored);
        if (!c.restored) {
            // Even the folder must be missing: the limits have to be checked before the first
            // member is extracted.
            EXPECT_FALSE(QFileInfo::exists(paths::desktop() + "/a"));
            EXPECT_TRUE(log.contains(QStringLiteral("Error in UnzipArchiveBackup: refused %1: %2").arg(archive, c.message)))
                << log.lines().join('\n').toStdString();
        }
    }
}
