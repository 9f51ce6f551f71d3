#include "app/shell/start/StoreLock_p.h"

#include "model/files/Log.h"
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

bool StoreLock::acquire()
{
    QDir().mkpath(paths::applicationSupport());
    lock = std::make_unique<QLockFile>(lockPath());
    // A running copy may hold the store for days: only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return true;
    if (lock->error() != QLockFile::LockFailedError)
        logError(QStringLiteral("StoreLock"), QStringLiteral("cannot make the lock file %1").arg(lockPath()));
    lock.reset();
    return false;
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
