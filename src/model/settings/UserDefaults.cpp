/*
 * Keeps one dictionary in memory as the working state and mirrors it to a property list. The
 * constructor loads it; setObject() and removeObjectForKey() edit it and pass through changed(),
 * which marks it dirty, starts the delayed write and emits the signal. The timer, the destructor
 * and outside callers share synchronize(), which clears the dirty flag only after a successful
 * write.
 */
#include "model/settings/UserDefaults.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/values/PropertyListIO.h"

#include <QFile>
#include <QFileInfo>

namespace tp {

namespace {

constexpr int writeDelayMs = 250;  // changes made together are written together

QString freeAsidePath(const QString& file)
{
    const QString base = file + QStringLiteral(".unreadable");
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

// Equal and of the same kind: a flag stored over the number 1 is a change.
bool sameValue(const Value& a, const Value& b)
{
    return a.type() == b.type() && a == b;
}

}  // namespace

UserDefaults::UserDefaults(QString path, QObject* parent)
    : QObject(parent), file(path.isEmpty() ? paths::userDefaultsFile() : std::move(path))
{
    writeSoon.setSingleShot(true);
    writeSoon.setInterval(writeDelayMs);
    connect(&writeSoon, &QTimer::timeout, &lambdaScope, [this] { synchronize(); });
    read();
}

UserDefaults::~UserDefaults()
{
    // The timer dies with the object, so a change made within the last delay would be lost without
    // this write.
    if (dirty)
        synchronize();
}

void UserDefaults::read()
{
    // A missing file is no error: the store starts empty and stays writable.
    if (!QFileInfo::exists(file))
        return;
    QString error;
    const std::optional<Value> root = plist::readFile(file, &error);
    if (!root)
        setAside(error);
    else if (!root->isDictionary())
        setAside(QStringLiteral("its root is not a dictionary"));
    else
        values = root->toDictionary();
}

void UserDefaults::setAside(const QString& reason)
{
    const QString aside = freeAsidePath(file);
    if (QFile::rename(file, aside)) {
        asidePath = aside;
        logError(QStringLiteral("UserDefaults"),
                 QStringLiteral("%1 cannot be read (%2); it was moved to %3 and the defaults apply")
                     .arg(file, reason, aside));
        return;
    }
    writable = false;
    logError(QStringLiteral("UserDefaults"),
             QStringLiteral("%1 cannot be read (%2) nor moved to %3; the defaults apply and nothing "
                            "will be written over it")
                 .arg(file, reason, aside));
}

bool UserDefaults::contains(const QString& key) const
{
    return values.contains(key);
}

Value UserDefaults::objectForKey(const QString& key) const
{
    // A caller that edits the returned container must not alter the store behind changed().
    return values.value(key).deepMutableCopy();
}

void UserDefaults::setObject(const Value& value, const QString& key)
{
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    if (values.contains(key) && sameValue(values.value(key), value))
        return;
    values.setValue(key, value.deepMutableCopy());
    changed(key);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    if (!values.contains(key))
        return;
    values.remove(key);
    changed(key);
}

void UserDefaults::changed(const QString& key)
{
    // Set before the signal, so a slot that calls synchronize() writes the new value.
    dirty = true;
    // Starting a running timer restarts it: changes at 0, 100 and 200 ms give one write at about
    // 450 ms.
    writeSoon.start();
    Q_EMIT valueChanged(key);
}

bool UserDefaults::synchronize()
{
    writeSoon.stop();
    if (!dirty)
        return true;
    if (!writable) {
        logError(QStringLiteral("UserDefaults"),
                 QStringLiteral("%1 is not written: the unreadable file there is kept").arg(file));
        return false;
    }
    QString error;
    // The defaults may hold a pass phrase: only their owner reads them.
    if (!plist::writeFile(file, values, plist::Format::Xml, &error, plist::Access::OwnerOnly)) {
        logError(QStringLiteral("UserDefaults"),
                 QStringLiteral("could not write %1: %2").arg(file, error));
        // The store stays dirty with the timer stopped; the next change, an explicit call or the
        // destructor tries again.
        return false;
    }
    dirty = false;
    return true;
}

}  // namespace tp
