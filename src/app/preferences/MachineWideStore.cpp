/*
 * Reads and changes single values in property-list files that hold one dictionary each. An
 * identifier is first turned into a path, and an empty path ends the call; the file is then looked
 * at and parsed whole. A change edits that dictionary in memory, makes the folders, replaces the
 * file and only then settles the modes. Reading and writing share one reader, so a file that a
 * read calls unreadable is also one that a write refuses to replace.
 */
#include "app/preferences/MachineWideStore_p.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/values/PropertyListIO.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace tp {

namespace {

constexpr qsizetype maximumNameBytes = 1023;
constexpr mode_t fileMode = 0644;
constexpr mode_t folderMode = 0755;

QString identifierOf(const QString& identifier)
{
    return identifier == QLatin1String(currentApplicationIdentifier)
               ? QString::fromLatin1(paths::bundleIdentifier)
               : identifier;
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// What stands at a path: 0 when something is there, else the error number of the look-up.
int lookUp(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? 0 : errno;
}

// Makes every missing folder of the path, from the top, with the folder mode under the process's
// creation mask; false (with the reason) when one cannot be made.
bool makeFolders(const QString& folder, QString* error)
{
    // The path is built again from the root, so the folder must be absolute: "/a/b" tries "/a",
    // then "/a/b".
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += u'/' + part;
        // EEXIST covers folders already there and those another process makes meanwhile. It is
        // also the answer when a plain file has the name, which is why the whole path is looked at
        // after the loop.
        if (::mkdir(QFile::encodeName(path).constData(), folderMode) == 0 || errno == EEXIST)
            continue;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return false;
    }
    struct stat status {};
    if (lookUp(folder, status) != 0 || !S_ISDIR(status.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    return true;
}

// Puts a mode on a path unless it has it already; a failure is logged with its error number.
void setMode(const QString& path, mode_t mode)
{
    struct stat status {};
    int failure = lookUp(path, status);
    // A mode that is right is left alone, because chmod is refused to a process that neither owns
    // the path nor is privileged, even if it may write there.
    if (failure == 0 && (status.st_mode & 07777) != mode &&
        ::chmod(QFile::encodeName(path).constData(), mode) != 0)
        failure = errno;
    if (failure != 0)
        appLog(QStringLiteral("Cannot set permission (error #%1)").arg(failure));
}

// The dictionary of the store file: empty for a file that does not exist; nullopt (with the
// reason) for one that cannot be looked at, read or parsed, or whose root is no dictionary.
std::optional<Dictionary> readStore(const QString& file, QString* reason)
{
    struct stat status {};
    const int failure = lookUp(file, status);
    // Only ENOENT counts as an empty store. Any other failure must not, or a write would replace
    // contents it never saw.
    if (failure == ENOENT)
        return Dictionary();
    if (failure != 0) {
        *reason = systemError(failure);
        return std::nullopt;
    }
    // Refused before it is opened, since reading a pipe, for one, could block.
    if (!S_ISREG(status.st_mode)) {
        *reason = QStringLiteral("not a file");
        return std::nullopt;
    }
    const std::optional<Value> root = plist::readFile(file, reason);
    if (!root)
        return std::nullopt;
    if (!root->isDictionary()) {
        *reason = QStringLiteral("its root is not a dictionary");
        return std::nullopt;
    }
    return root->toDictionary();
}

}  // namespace

QString CFPreferences_CopyApplicationSupportCFURLRef(const QString& identifier)
{
    const QString name = identifierOf(identifier);
    // A separator could lead out of the store folder, and a null character would cut the path
    // short in system calls. The limit counts UTF-8 bytes, not characters, so "é" can take two.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.') || name.contains(QChar())
        || name.toUtf8().size() > maximumNameBytes)
        return {};
    const QString file = paths::machineWideStore() + name + QStringLiteral(".plist");
    if (QFile::encodeName(file).size() > maximumNameBytes)
        return {};
    return file;
}

bool CFPreferences_ApplicationSupportAppAvailable(const QString& identifier)
{
    // Looks at the folder alone; the store file itself need not exist.
    const QString folder = CFPreferences_ApplicationSupportAppFolder(identifier);
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString CFPreferences_ApplicationSupportAppFolder(const QString& identifier)
{
    const QString file = CFPreferences_CopyApplicationSupportCFURLRef(identifier);
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

std::optional<Value> CFProperty_CreateFromXMLFile(const QString& path)
{
    return plist::readFile(path);
}

bool CFPreferences_SetApplicationSupportAppValue(const QString& key, const Value& value,
                                                 const QString& identifier, QString* error)
{
    QString reason;
    const QString file = CFPreferences_CopyApplicationSupportCFURLRef(identifier);
    if (file.isEmpty()) {
        if (error)
            *error = QStringLiteral("no store file can be named for \"%1\"").arg(identifier);
        return false;
    }
    std::optional<Dictionary> store = readStore(file, &reason);
    if (!store) {
        if (error)
            *error = QStringLiteral("%1 cannot be read (%2); it is left as it is").arg(file, reason);
        return false;
    }
    // Removing a key that is not there still goes on to the write, so a missing store becomes a
    // file with an empty dictionary.
    if (value.isNull())
        store->remove(key);
    else
        store->setValue(key, value);
    const QString folder = QFileInfo(file).absolutePath();
    if (!makeFolders(folder, &reason) || !plist::replaceFileWhole(file, plist::toData(*store), &reason)) {
        if (error)
            *error = QStringLiteral("%1 cannot be written (%2)").arg(file, reason);
        return false;
    }
    // The creation mask cuts the mode given to mkdir: under 077, 0755 becomes 0700 and other users
    // are shut out. chmod ignores the mask. The value is stored by now, so a failure here is
    // logged and the call still succeeds.
    setMode(file, fileMode);
    setMode(folder, folderMode);
    return true;
}

Value CFPreferences_CopyApplicationSupportAppValue(const QString& key, const QString& identifier)
{
    const MachineWideValue read = readMachineWideValue(key, identifier);
    return read.status == MachineWideValue::Status::Found ? read.value : Value();
}

MachineWideValue readMachineWideValue(const QString& key, const QString& identifier)
{
    MachineWideValue read;
    read.file = CFPreferences_CopyApplicationSupportCFURLRef(identifier);
    if (read.file.isEmpty()) {
        read.status = MachineWideValue::Status::Unreadable;
        // The identifier takes the place of the path so that a message has something to name.
        read.file = identifier;
        read.reason = QStringLiteral("no store file can be named for it");
        return read;
    }
    const std::optional<Dictionary> store = readStore(read.file, &read.reason);
    if (!store) {
        read.status = MachineWideValue::Status::Unreadable;
        return read;
    }
    read.value = store->value(key);
    read.status = read.value.isNull() ? MachineWideValue::Status::Absent
                                      : MachineWideValue::Status::Found;
    return read;
}

}  // namespace tp
