#pragma once
// One copy of the application at a time holds the user's experiments: two copies that each save
// their own tree would overwrite each other's edits. The lock is a lock file beside the experiments
// store, held while the copy runs; a lock left by a copy that died is taken over. A support folder
// the program cannot write is told apart from a lock held elsewhere: it is the user's to mend, and
// no other copy is to blame.

#include "app/shell/start/WritablePlaces_p.h"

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

    enum class Outcome { Taken, HeldElsewhere, FolderNotWritable };
    Outcome acquire();
    // After FolderNotWritable: the folder, the place to mend and why.
    const UnwritablePlace& unwritablePlace() const { return unwritable; }
    // The alert of a copy that found the lock held, shown before it quits.
    static void alertHeldElsewhere();

private:
    std::unique_ptr<QLockFile> lock;
    UnwritablePlace unwritable;
};

}  // namespace tp
