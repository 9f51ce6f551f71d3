#include "app/shell/start/StoreLock_p.h"

#include "model/files/Paths.h"

#include <QAbstractButton>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>

namespace tp {

StoreLock::StoreLock() = default;

StoreLock::~StoreLock() = default;

QString StoreLock::lockPath()
{
    return paths::applicationSupport() + QStringLiteral("DefaultExperiments.etspx.lock");
}

StoreLock::Outcome StoreLock::acquire()
{
    const QString folder = paths::applicationSupport();
    QDir().mkpath(folder);
    // Looked at before the lock: in a folder that cannot be written, a lock left by a copy that died
    // could not be taken over and would pass for another copy's.
    if (std::optional<UnwritablePlace> place = findUnwritablePlace(PlaceKind::SupportFolder, folder)) {
        unwritable = *place;
        return Outcome::FolderNotWritable;
    }
    lock = std::make_unique<QLockFile>(lockPath());
    // A running copy may hold the store for days: only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return Outcome::Taken;
    const QLockFile::LockError error = lock->error();
    lock.reset();
    if (error == QLockFile::LockFailedError)
        return Outcome::HeldElsewhere;
    // The folder takes files, but not this one (something else in its place, a full disk).
    unwritable = {PlaceKind::SupportFolder, QDir::cleanPath(folder), lockPath(),
                  error == QLockFile::PermissionError ? QStringLiteral("the lock file cannot be made: permission denied")
                                                      : QStringLiteral("the lock file cannot be made")};
    return Outcome::FolderNotWritable;
}

void StoreLock::alertHeldElsewhere()
{
    QMessageBox alert(QMessageBox::Warning, QString::fromLatin1(paths::applicationName),
                      QStringLiteral("The experiments are open in another copy of %1.")
                          .arg(QString::fromLatin1(paths::applicationName)),
                      QMessageBox::Ok);
    alert.setInformativeText(QStringLiteral("Only one copy at a time can hold them: this copy quits without "
                                            "changing them. Use the copy that is open, or quit it first."));
    alert.button(QMessageBox::Ok)->setText(QStringLiteral("Quit"));
    alert.exec();
}

}  // namespace tp
