/*
 * Writes the user's data folder, application support folder and preferences file into one zip
 * archive, unpacks such an archive into the Desktop, and finds archives that hold the experiments
 * store. A backup collects its members through ArchiveWriter, and libzip produces the archive when
 * zip_close runs at the end. A restore first checks the whole archive against the limits; then
 * each member is planned from its name and type, its folders are made, and its file is extracted.
 * One failed member makes the restore's result false without stopping the others, whereas a backup
 * stops at the first member it cannot add.
 */
#include "model/settings/Backups.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tp {

namespace {

const QString backupOperation = QStringLiteral("ZipArchiveBackup");
const QString restoreOperation = QStringLiteral("UnzipArchiveBackup");

// Closing through zip_discard drops pending changes, so an early return from a backup leaves
// whatever stood at the destination as it was. A successful backup must therefore release the
// handle and call zip_close itself.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDiscard>;

struct MemberClose {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};
using MemberHandle = std::unique_ptr<zip_file_t, MemberClose>;

// A failed zip_open gives no archive to ask for its error, only a code, so the text is built from
// the code through a temporary zip_error_t.
QString openErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

QString joinedName(const QString& prefix, const QString& relative)
{
    // The prefix is empty when the data folder is the home folder itself. Adding the slash anyway
    // would give names such as "/notes.txt", which planMember refuses as absolute.
    return prefix.isEmpty() ? relative : prefix + u'/' + relative;
}

// ---- Writing ----------------------------------------------------------------------------------

// One part of the backup: a folder or file here, and the name it carries in the archive.
struct BackupPart {
    QString path;
    QString archiveName;
};

QString archiveNameForDataFolder(const QString& folder)
{
    // With home "/home/ann", the folder "/home/ann/Desktop/Exp" becomes "Desktop/Exp", "/data/Exp"
    // becomes "data/Exp", and home itself becomes the empty name.
    const QString home = QDir::cleanPath(paths::home());
    if (folder == home)
        return QString();
    // The slash belongs to the comparison: without it "/home/anna/Exp" would count as lying inside
    // "/home/ann".
    if (folder.startsWith(home + u'/'))
        return folder.mid(home.size() + 1);
    QString name = folder;
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

// Backups are written under this name and backupsHoldingExperiments searches for it, so changing
// it would stop older archives from being found.
const QString supportArchiveName = QStringLiteral("Library/Application Support/Tessaphorine");

std::vector<BackupPart> backupParts()
{
    const QString dataFolder = QDir::cleanPath(paths::resolve(appServices().getDefaultDirectory()));
    return {
        {dataFolder, archiveNameForDataFolder(dataFolder)},
        {QDir::cleanPath(paths::applicationSupport()), supportArchiveName},
        {paths::userDefaultsFile(),
         QStringLiteral("Library/Preferences/com.morrowfield.Tessaphorine.plist")},
    };
}

// Adds parts to an archive it borrows and does not close; the caller keeps the handle alive and
// commits or discards it. After a false result, error() holds the reason.
class ArchiveWriter {
public:
    ArchiveWriter(zip_t* archive, QString skippedFile)
        : archive(archive), skippedFile(std::move(skippedFile))
    {
    }

    bool addPart(const BackupPart& part);
    int memberCount() const { return members; }
    const QString& error() const { return failure; }

private:
    bool addFolder(const QString& name);
    bool addFile(const QString& path, const QString& name);
    bool fail(const QString& what);

    zip_t* archive;
    QString skippedFile;  // the archive itself, when it lies inside a backed-up folder
    QString failure;
    // Counts successful additions, not distinct names: a file that overwrites a member of the same
    // name counts again, while a folder already present does not. The backup uses it to tell
    // whether anything was added.
    int members = 0;
};

bool ArchiveWriter::fail(const QString& what)
{
    failure = what + ": " + archiveErrorText(archive);
    return false;
}

bool ArchiveWriter::addFolder(const QString& name)
{
    // The empty name stands for the archive's root, which needs no entry of its own.
    if (name.isEmpty())
        return true;
    if (zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) {
        // Parts can overlap, for instance when the data folder contains the application support
        // folder. Meeting the same folder twice is therefore a success.
        if (zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_EXISTS)
            return true;
        return fail("cannot add the folder " + name);
    }
    ++members;
    return true;
}

bool ArchiveWriter::addFile(const QString& path, const QString& name)
{
    // Canonical paths are compared so that the archive is recognised even when the walk reaches it
    // through a link. The emptiness test matters because canonicalFilePath gives an empty text for
    // a file that does not exist, which would otherwise equal an empty skippedFile.
    if (!skippedFile.isEmpty() && QFileInfo(path).canonicalFilePath() == skippedFile)
        return true;
    // Offset 0 and length 0 take the whole file. libzip reads the contents when the archive is
    // closed, so a file that vanishes after this point makes zip_close fail rather than this call.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, 0);
    if (!source)
        return fail("cannot read " + path);
    if (zip_file_add(archive, name.toUtf8().constData(), source,
                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it still
        // belongs to this method and must be freed here.
        zip_source_free(source);
        return fail("cannot add " + path);
    }
    ++members;
    return true;
}

bool ArchiveWriter::addPart(const BackupPart& part)
{
    // A missing part is a warning and not a failure, so a user without a preferences file, for
    // example, still gets a backup. False means that libzip refused an addition.
    const QFileInfo info(part.path);
    if (!info.exists()) {
        logWarning(backupOperation, "cannot find " + part.path + "; it is left out of the backup");
        return true;
    }
    if (!info.isDir())
        return addFile(part.path, part.archiveName);
    if (!addFolder(part.archiveName))
        return false;
    const QDir root(part.path);
    // Links are followed, so linked files and folders are stored as ordinary ones, which
    // typeRefusal lets through on restoring. Folders are listed as well as files so that empty
    // ones survive the backup.
    QDirIterator entries(part.path, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = joinedName(part.archiveName, root.relativeFilePath(path));
        const bool added = entries.fileInfo().isDir() ? addFolder(name) : addFile(path, name);
        if (!added)
            return false;
    }
    return true;
}

// ---- Restoring --------------------------------------------------------------------------------

struct MemberPlan {
    QStringList folders;  // folders below the destination, outermost first
    QString fileName;     // empty for a folder member
    QString refusal;      // why the member is not restored; empty when it is safe
    // A skipped member is not written but counts as restored, unlike a refused one.
    bool skipped = false;
};

// Custom-icon files of the original platform are never restored.
bool isIconFile(const QString& name)
{
    return name == QLatin1String("Icon") || name == QLatin1String("Icon\r");
}

// Returns an empty text when the member's type is no obstacle. The upper 16 bits of the attributes
// hold the Unix mode: 0xA1FF0000 shifts to 0xA1FF, and masking with S_IFMT leaves 0xA000, which is
// S_IFLNK.
QString typeRefusal(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Members recorded by another system carry no Unix mode in these bits, so their type is not
    // judged.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0
        || system != ZIP_OPSYS_UNIX)
        return QString();
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (type == S_IFLNK)
        return QStringLiteral("it is a link");
    // Type 0 means the archive recorded permissions without a file type; such a member is treated
    // as ordinary.
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return QStringLiteral("it is a special file");
    return QString();
}

// Decides from the name and attributes alone and touches nothing on disk. "Desktop/Exp/a.txt"
// gives the folders Desktop and Exp and the file a.txt; "Desktop/Exp/" gives the same folders and
// no file name.
MemberPlan planMember(zip_t* archive, zip_uint64_t index, const QString& name)
{
    MemberPlan plan;
    if (name.startsWith(u'/')) {
        plan.refusal = QStringLiteral("its path is absolute");
        return plan;
    }
    // Empty and "." parts are dropped, so "a//./b" is planned as "a/b". A ".." part is refused
    // rather than resolved, even where the path would end up inside the destination.
    QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.contains(QStringLiteral(".."))) {
        plan.refusal = QStringLiteral("its path leads out of the destination");
        return plan;
    }
    // Names such as "./" leave no parts. Returning here also keeps takeLast below from running on
    // an empty list.
    if (parts.isEmpty()) {
        plan.refusal = QStringLiteral("its name is empty");
        return plan;
    }
    plan.refusal = typeRefusal(archive, index);
    if (!plan.refusal.isEmpty())
        return plan;
    if (!name.endsWith(u'/')) {
        plan.fileName = parts.takeLast();
        plan.skipped = isIconFile(plan.fileName);
    }
    plan.folders = parts;
    return plan;
}

// Creates the folders one level at a time, refusing to pass through a link, so nothing is made
// outside the destination.
std::optional<QString> makeFoldersInside(const QString& destination, const QStringList& folders,
                                         QString* error)
{
    QString path = destination;
    for (const QString& folder : folders) {
        path += u'/' + folder;
        const QFileInfo info(path);
        // The link test must come first: exists() and isDir() follow links, so a link to a folder
        // elsewhere would pass as a folder, and a dangling link would look absent.
        if (info.isSymLink()) {
            *error = path + " is a link";
            return std::nullopt;
        }
        if (info.exists()) {
            if (!info.isDir()) {
                *error = path + " is not a folder";
                return std::nullopt;
            }
            continue;
        }
        if (!QDir().mkdir(path)) {
            *error = "cannot create the folder " + path;
            return std::nullopt;
        }
    }
    return path;
}

// Writes the member, no longer than the size its archive declares: the bound on the whole restore
// is checked against the declared sizes before anything is written.
bool extractMember(zip_t* archive, zip_uint64_t index, zip_uint64_t declaredSize, const QString& target,
                   QString* error)
{
    MemberHandle member(zip_fopen_index(archive, index, 0));
    if (!member) {
        *error = archiveErrorText(archive);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or
    // oversized extraction leaves an existing file as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    std::vector<char> buffer(1 << 16);
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t count = zip_fread(member.get(), buffer.data(), buffer.size());
        if (count < 0) {
            *error = QString::fromUtf8(zip_file_strerror(member.get()));
            out.cancelWriting();
            return false;
        }
        if (count == 0)
            break;
        written += zip_uint64_t(count);
        // Tested before the chunk is written, so the output never holds more than the declared
        // size. With 10 bytes declared, a first read of 12 ends the extraction with nothing
        // written.
        if (written > declaredSize) {
            *error = QStringLiteral("the member unpacks to more than the %1 bytes it declares").arg(declaredSize);
            out.cancelWriting();
            return false;
        }
        if (out.write(buffer.data(), count) != count) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

void setModificationTime(const QString& path, time_t time)
{
    // The first entry, the access time, is left alone; the second sets the modification time.
    // restoreMember compares that time, and a restored file stamped with the present would look
    // newer than a later version held in another archive.
    const timespec times[2] = {{0, UTIME_OMIT}, {time, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Restores one member; false when it was refused or could not be written.
bool restoreMember(zip_t* archive, zip_uint64_t index, const QString& destination)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
        logWarning(restoreOperation, QStringLiteral("cannot read member %1: %2")
                                         .arg(index)
                                         .arg(archiveErrorText(archive)));
        return false;
    }
    const QString name = QString::fromUtf8(stat.name);
    const MemberPlan plan = planMember(archive, index, name);
    if (!plan.refusal.isEmpty()) {
        logWarning(restoreOperation, QStringLiteral("refused \"%1\": %2").arg(name, plan.refusal));
        return false;
    }
    // Returning before the folders are made means that an icon file alone does not create its
    // folder.
    if (plan.skipped)
        return true;

    QString error;
    const std::optional<QString> folder = makeFoldersInside(destination, plan.folders, &error);
    if (!folder) {
        logWarning(restoreOperation, QStringLiteral("refused \"%1\": %2").arg(name, error));
        return false;
    }
    if (plan.fileName.isEmpty())
        return true;

    const QString target = *folder + u'/' + plan.fileName;
    const QFileInfo existing(target);
    // Checked before extraction because QSaveFile writes through a link to the file it points at,
    // which may lie outside the destination.
    if (existing.isSymLink() || existing.isDir()) {
        logWarning(restoreOperation,
                   QStringLiteral("refused \"%1\": %2 is not a plain file").arg(name, target));
        return false;
    }
    const bool hasTime = stat.valid & ZIP_STAT_MTIME;
    // Compared in whole seconds, with equality keeping the file here: one modified at 1000.7 s
    // counts as 1000 and is kept against an archived 1000. When the archive gives no time, an
    // existing file is replaced.
    if (existing.exists() && hasTime
        && existing.lastModified().toSecsSinceEpoch() >= qint64(stat.mtime))
        return true;  // the file here is as new as the archived one

    // Without a declared size the bound is 0, so the first byte unpacked refuses the member. That
    // is why withinRestoreLimits can leave such members out of its total.
    const zip_uint64_t declaredSize = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    if (!extractMember(archive, index, declaredSize, target, &error)) {
        logWarning(restoreOperation, QStringLiteral("cannot write %1: %2").arg(target, error));
        return false;
    }
    if (hasTime)
        setModificationTime(target, stat.mtime);
    return true;
}

// Refuses, before anything is written, an archive that would unpack past the limits of the
// settings.
bool withinRestoreLimits(zip_t* archive, zip_int64_t count, const QString& archivePath)
{
    const qint64 sizeLimit = appServices().getRestoreSizeLimit();
    const qint64 entryLimit = appServices().getRestoreEntryLimit();
    auto refuse = [&](const QString& what) {
        logError(restoreOperation, QStringLiteral("refused %1: %2; a restore unpacks at most %3 bytes in %4 members")
                                       .arg(archivePath, what)
                                       .arg(sizeLimit)
                                       .arg(entryLimit));
        return false;
    };
    if (count > entryLimit)
        return refuse(QStringLiteral("it holds %1 members").arg(count));
    quint64 total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;  // such a member is refused on its own when it is restored
        // Each size is capped at one more than the limit, so the sum cannot wrap round and slip
        // under it. With a limit of 100, sizes of 60 and 5000 add up to 60 + 101 = 161, which is
        // refused.
        total += std::min<quint64>(stat.size, quint64(sizeLimit) + 1);
        if (total > quint64(sizeLimit))
            return refuse(QStringLiteral("it unpacks to more than %1 bytes").arg(sizeLimit));
    }
    return true;
}

// Empty, or starting as a zip archive does: what libzip's temporary holds at any moment.
bool isPartialZip(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.isEmpty() || head == QByteArrayLiteral("PK\x03\x04");
}

// libzip writes an archive beside its destination as "<name>.XXXXXX" and renames it into place
// when it is complete. A backup killed meanwhile leaves that file, often hundreds of megabytes,
// behind for good; the next backup into the folder removes those of backup archives.
void removeStaleTemporaries(const QString& archivePath)
{
    const QFileInfo archive(archivePath);
    // The archive being written may lack the ".ztspx" ending, so its own name is matched too,
    // escaped because its dots and brackets would otherwise act as pattern characters.
    const QString ownName = QRegularExpression::escape(archive.fileName());
    const QRegularExpression temporary(
        QStringLiteral(R"(^(.+\.ztspx|%1)\.[0-9A-Za-z]{6}$)").arg(ownName));
    const QFileInfoList entries =
        archive.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // Both name and content must fit before a file is deleted: "Mon.ztspx.a1B2c3" matches by
        // name, but is kept when it cannot be read or begins differently.
        if (!temporary.match(entry.fileName()).hasMatch() || !isPartialZip(entry.absoluteFilePath()))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            logWarning(backupOperation, "removed " + entry.absoluteFilePath() + ", left by an unfinished backup");
    }
}

}  // namespace

bool ZipArchiveBackup(const QString& archivePath)
{
    appLog("Starting Zip Backup to: " + archivePath);
    // Must run before this backup makes its own temporary file, which would match the same
    // pattern.
    removeStaleTemporaries(archivePath);
    int code = 0;
    ArchiveHandle archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        logError(backupOperation, "cannot create " + archivePath + ": " + openErrorText(code));
        return false;
    }
    // zip_open has not created the file yet, so this path is non-empty only when an earlier
    // archive stands there. That is the case in which the folder walk could meet it.
    ArchiveWriter writer(archive.get(), QFileInfo(archivePath).canonicalFilePath());
    for (const BackupPart& part : backupParts()) {
        if (!writer.addPart(part)) {
            logError(backupOperation, "cannot write " + archivePath + ": " + writer.error());
            return false;
        }
    }
    // libzip removes the destination when it closes an archive without members, so stopping here
    // also preserves an earlier backup at that path.
    if (writer.memberCount() == 0) {
        logError(backupOperation, "nothing to back up; " + archivePath + " was not written");
        return false;
    }
    // zip_close frees the archive on success, so the handle must give it up first or it would be
    // freed twice. On failure the archive stays allocated: its error is read, and then it is
    // discarded by hand.
    zip_t* closing = archive.release();
    if (zip_close(closing) != 0) {
        logError(backupOperation, "cannot write " + archivePath + ": " + archiveErrorText(closing));
        zip_discard(closing);
        return false;
    }
    appLog(QStringLiteral("Zip Backup Done!"));
    return true;
}

bool UnzipArchiveBackup(const QString& archivePath)
{
    int code = 0;
    ArchiveHandle archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        logError(restoreOperation, "cannot open " + archivePath + ": " + openErrorText(code));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (!withinRestoreLimits(archive.get(), count, archivePath))
        return false;
    const QString destination = QDir::cleanPath(paths::desktop());
    if (!QDir().mkpath(destination) || !QFileInfo(destination).isDir()) {
        logError(restoreOperation, "cannot create the folder " + destination);
        return false;
    }
    bool complete = true;
    // restoreMember stands before the && so that it still runs after an earlier member has failed;
    // the other order would skip the remaining members.
    for (zip_int64_t index = 0; index < count; ++index)
        complete = restoreMember(archive.get(), zip_uint64_t(index), destination) && complete;
    return complete;
}

QStringList backupsHoldingExperiments(const QString& folder)
{
    const QByteArray store = (supportArchiveName + QStringLiteral("/DefaultExperiments.etspx")).toUtf8();
    QStringList found;
    const QFileInfoList archives =
        QDir(folder).entryInfoList({QStringLiteral("*.ztspx")}, QDir::Files | QDir::Readable, QDir::Time);
    for (const QFileInfo& info : archives) {
        int code = 0;
        const ArchiveHandle archive(zip_open(QFile::encodeName(info.filePath()).constData(), ZIP_RDONLY, &code));
        // An archive that did not open is passed over without a log entry. The lookup needs the
        // store's full member name, so a file of that name in another folder does not count.
        if (archive && zip_name_locate(archive.get(), store.constData(), 0) >= 0)
            found.append(info.filePath());
    }
    return found;
}

}  // namespace tp
