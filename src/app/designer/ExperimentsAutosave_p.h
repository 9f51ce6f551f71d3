#pragma once
// Saves the experiments store shortly after the tree changes, so that a crash, a power cut or a
// killed process loses at most the last moment of editing. Edits that follow each other closely
// are coalesced: while they go on, the store is written at most once per interval, the first edit
// starting the wait and the write taking every edit made until then. Main thread only.

#include "model/services/ConnectionScope.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QAbstractItemModel;

namespace tp {

class ExperimentsAutosave : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = 1000;

    // Watches the model's every change of data or shape; save writes the store whole.
    ExperimentsAutosave(const QAbstractItemModel& tree, std::function<bool()> save,
                        int intervalMs = defaultIntervalMs, QObject* parent = nullptr);

    // Something in the tree changed: a write is due within the interval.
    void noteChange();
    bool isWritePending() const { return wait.isActive(); }

private:
    std::function<bool()> save;
    QTimer wait;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
