#pragma once
// Saves the experiments store shortly after the tree changes (DelayedSave), so that a crash, a power
// cut or a killed process loses at most the last moment of editing. Main thread only.

#include "model/files/DelayedSave.h"
#include "model/services/ConnectionScope.h"

#include <QObject>

#include <functional>

class QAbstractItemModel;

namespace tp {

class ExperimentsAutosave : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = DelayedSave::defaultIntervalMs;

    // Watches the model's every change of data or shape; save writes the store whole.
    ExperimentsAutosave(const QAbstractItemModel& tree, std::function<bool()> save,
                        int intervalMs = defaultIntervalMs, QObject* parent = nullptr);

    // Something in the tree changed: a write is due within the interval.
    void noteChange() { delayed.noteChange(); }
    bool isWritePending() const { return delayed.isWritePending(); }

private:
    DelayedSave delayed;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
