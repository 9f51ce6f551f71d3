/*
 * Asks the system whether a place can be written and turns a refusal into a log line and an alert.
 * findUnwritablePlace makes the path absolute, then checks either the database file itself or the
 * nearest existing folder, and returns a record of what blocks the program. The log line and the
 * alert are both worded from that record through one table looked up by kind, so the two agree on
 * the place and on how serious it is.
 */
#include "app/shell/start/WritablePlaces_p.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tp {

namespace {

// How each place is named, what is lost while it cannot be written and what the user does about it.
// %1 the folder or file to mend, %2 what the system said, %3 the application's name.
struct PlaceTexts {
    PlaceKind kind;
    const char* operation;
    const char* named;
    const char* informative;
    const char* button;
    // Chooses the wording and the alert's icon only; ending the program is left to the caller, as
    // startProgram does by returning 1.
    bool quits;
};

// Each kind needs a row here, since textsOf falls back to the first. The informative texts hold
// curly quotes and so must be read as UTF-8; the other columns are plain ASCII and are read as
// Latin-1.
constexpr PlaceTexts placeTexts[] = {
    {PlaceKind::SupportFolder, "StoreLock", "the support folder",
     "\u201c%1\u201d cannot be written (%2). Your experiments, subjects and settings are kept there, so this "
     "copy quits without changing anything. Make the folder writable for you (its permissions or its owner: "
     "chmod u+rwx in a terminal, or ask who looks after this computer), then start %3 again.",
     "Quit", true},
    {PlaceKind::DataFolder, "DataFolder", "the data folder",
     "\u201c%1\u201d cannot be written (%2), so the files of a session run now could not be kept. Make the "
     "folder writable for you (its permissions or its owner: chmod u+rwx in a terminal), or choose another "
     "data folder in the preferences, before you run an experiment.",
     "OK", false},
    {PlaceKind::Database, "SubjectDatabase", "the subject database",
     "\u201c%1\u201d cannot be written (%2), so new subjects, groups and sessions could not be recorded. Quit "
     "%3, make the file writable for you (its permissions or its owner: chmod u+rw in a terminal), then "
     "start %3 again.",
     "OK", false},
};

const PlaceTexts& textsOf(PlaceKind kind)
{
    for (const PlaceTexts& texts : placeTexts)
        if (texts.kind == kind)
            return texts;
    return placeTexts[0];
}

// 0 when the program may write there (and, in a folder, make and reach files) with the rights it
// writes with, else the system's error number.
int writeAccess(const QString& path, bool folder)
{
    // Making or reaching a file in a folder takes search permission (X_OK) as well as write
    // permission.
    const int mode = folder ? W_OK | X_OK : W_OK;
    // AT_EACCESS checks the effective user and group, which real writes use; without it the real
    // ones would be checked.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder itself, or the nearest folder above it that exists, which the program would make it in.
QString nearestExisting(const QString& folder)
{
    QString existing = folder;
    // Stops at the root, whose parent is itself. With only /home/u present, /home/u/a/b climbs
    // through /home/u/a to /home/u.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    return existing;
}

std::optional<UnwritablePlace> unwritableFolder(const QString& folder)
{
    const QString existing = nearestExisting(folder);
    // Tested before the permissions, because a writable file in the folder's way could pass the
    // access check though nothing can be made inside it.
    if (!QFileInfo(existing).isDir())
        return UnwritablePlace{PlaceKind::SupportFolder, folder, existing, QStringLiteral("it is a file, not a folder")};
    if (const int error = writeAccess(existing, true))
        return UnwritablePlace{PlaceKind::SupportFolder, folder, existing, systemReason(error)};
    return std::nullopt;
}

std::optional<UnwritablePlace> unwritableFile(const QString& file)
{
    // A missing database is no fault of its own, so only an existing file is checked.
    if (!QFileInfo::exists(file))
        return std::nullopt;
    if (const int error = writeAccess(file, false))
        return UnwritablePlace{PlaceKind::Database, file, file, systemReason(error)};
    return std::nullopt;
}

}  // namespace

std::optional<UnwritablePlace> findUnwritablePlace(PlaceKind kind, const QString& path)
{
    // The climb to an existing folder works on parent paths, so it starts from a clean absolute
    // one.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::optional<UnwritablePlace> found =
        kind == PlaceKind::Database ? unwritableFile(absolute) : unwritableFolder(absolute);
    // The folder check labels its result SupportFolder whatever was asked; the caller's kind is
    // put in here, or a data folder would be reported with the text that says the copy quits.
    if (found)
        found->kind = kind;
    return found;
}

QString unwritablePlaceLine(const UnwritablePlace& place)
{
    const PlaceTexts& texts = textsOf(place.kind);
    // All four values go into one arg call, so a "%1" inside a path is kept as it stands and not
    // filled in by a later value.
    const QString detail = QStringLiteral("%1 '%2' cannot be written (%3 at '%4')")
                               .arg(QLatin1String(texts.named), place.path, place.reason, place.toMend);
    return texts.quits ? QStringLiteral("Error in %1: %2; this copy quits").arg(QLatin1String(texts.operation), detail)
                       : QStringLiteral("Warning in %1: %2").arg(QLatin1String(texts.operation), detail);
}

void logUnwritablePlace(const UnwritablePlace& place)
{
    appLog(unwritablePlaceLine(place));
}

void alertUnwritablePlace(const UnwritablePlace& place, QWidget* parent)
{
    const PlaceTexts& texts = textsOf(place.kind);
    const QString name = QString::fromLatin1(paths::applicationName);
    QMessageBox alert(texts.quits ? QMessageBox::Critical : QMessageBox::Warning, name,
                      QStringLiteral("%1 cannot write into %2 \u201c%3\u201d.")
                          .arg(name, QLatin1String(texts.named), place.path),
                      QMessageBox::Ok, parent);
    alert.setInformativeText(QString::fromUtf8(texts.informative).arg(place.toMend, place.reason, name));
    alert.button(QMessageBox::Ok)->setText(QLatin1String(texts.button));
    alert.exec();
}

}  // namespace tp
