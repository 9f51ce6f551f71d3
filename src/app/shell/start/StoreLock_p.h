#pragma once
// One copy of the application at a time holds the user's experiments: two copies that each save
// their own tree would overwrite each other's edits. The lock is a lock file beside the experiments
// store, held while the copy runs; a lock left by a copy that died is taken over.

#include <QString>

#include <memory>

class QLockFile;

namespace tp {

class StoreLock {
public:
    StoreLock();
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // The lock file beside the experiments store.
    static QString lockPath();

    // Takes the lock; false when another running copy holds it (or it cannot be made).
    bool acquire();
    // The alert of a copy that found the lock held, shown before it quits.
    static void alertHeldElsewhere();

private:
    std::unique_ptr<QLockFile> lock;
};

}  // namespace tp
