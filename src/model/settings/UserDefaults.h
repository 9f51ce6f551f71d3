#pragma once
// The user defaults: one XML property list of typed values (flags, numbers, texts, dates, data,
// lists, dictionaries) under string keys, kept in memory and written whole and atomically soon after
// each change, or at once by synchronize(). Main thread only.
//
// A file that cannot be read, or whose root is not a dictionary, is moved aside (the defaults then
// apply) so that no later write replaces what the user had; when it cannot be moved, nothing is
// written over it.

#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace tp {

class UserDefaults : public QObject {
    Q_OBJECT

public:
    // Reads the store at path (the application's user-defaults file by default).
    explicit UserDefaults(QString path = {}, QObject* parent = nullptr);
    // Writes pending changes.
    ~UserDefaults() override;

    const QString& path() const { return file; }
    // Where an unreadable file was moved at construction, or empty.
    const QString& setAsidePath() const { return asidePath; }

    bool contains(const QString& key) const;
    // A copy of the stored value (containers copied all the way down), or null when absent.
    Value objectForKey(const QString& key) const;
    // Stores a copy of the value; null removes the key. Schedules a write when something changed.
    void setObject(const Value& value, const QString& key);
    void removeObjectForKey(const QString& key);
    QStringList keys() const { return values.keys(); }

    // Writes the store now when it changed since the last write; false (logged, with the path)
    // when the write failed or the store may not be written. The previous file stays whole.
    bool synchronize();
    bool hasUnsavedChanges() const { return dirty; }

Q_SIGNALS:
    // A key was set, changed or removed through this object.
    void valueChanged(const QString& key);

private:
    void read();
    void setAside(const QString& reason);
    void changed(const QString& key);

    QString file;
    QString asidePath;
    Dictionary values;
    QTimer writeSoon;
    bool dirty = false;
    bool writable = true;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
