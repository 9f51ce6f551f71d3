#pragma once
// Writes a file shortly after what it holds changed, so that a crash, a power cut or a killed
// process loses at most the last moment of work. Changes that follow each other closely are
// coalesced: while they go on, the file is written at most once per interval, the first change
// starting the wait and the write taking every change made until then. Main thread only.

#include <QObject>
#include <QTimer>

#include <functional>

namespace tp {

class DelayedSave : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = 1000;

    // save writes the file whole; it is called on the main thread once the interval has passed.
    explicit DelayedSave(std::function<bool()> save, int intervalMs = defaultIntervalMs, QObject* parent = nullptr);

    // Something changed: a write is due within the interval.
    void noteChange();
    bool isWritePending() const { return wait.isActive(); }

private:
    void write();

    std::function<bool()> save;
    QTimer wait;
};

}  // namespace tp
