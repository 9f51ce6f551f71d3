#include "data/results/FittingWorker.h"

#include "model/numerics/VectorState.h"

#include <QThread>

namespace tp {

void FittingMonitor::incrementBy(double delta)
{
    completed.fetch_add(delta, std::memory_order_relaxed);
    // One update in flight at a time: the bar shows the count when the main thread gets to it.
    if (updatePending.exchange(true, std::memory_order_acq_rel))
        return;
    QMetaObject::invokeMethod(
        &context,
        [this] {
            updatePending.store(false, std::memory_order_release);
            if (onProgress)
                onProgress(steps());
        },
        Qt::QueuedConnection);
}

void FittingMonitor::reset()
{
    running.store(true, std::memory_order_relaxed);
    completed.store(0.0, std::memory_order_relaxed);
}

FittingWorker::FittingWorker() : monitor(*this) {}

FittingWorker::~FittingWorker()
{
    if (!thread)
        return;
    monitor.requestStop();
    thread->wait();
    delete thread;
}

bool FittingWorker::start(Job job)
{
    if (thread)
        return false;
    monitor.reset();
    abandoned = false;
    thread = QThread::create([this, job = std::move(job)] {
        clearUpperVectorState();
        apply = job(monitor);
    });
    // Emitted by the thread as it ends, and so queued: the result is applied on this thread.
    connect(thread, &QThread::finished, this, &FittingWorker::finish, Qt::QueuedConnection);
    thread->start(QThread::IdlePriority);
    return true;
}

void FittingWorker::abandon()
{
    if (!thread)
        return;
    abandoned = true;
    monitor.requestStop();
}

void FittingWorker::finish()
{
    thread->wait();
    delete thread;
    thread = nullptr;
    const std::function<void()> result = std::move(apply);
    apply = nullptr;
    if (result && !abandoned)
        result();
    if (onFinished)
        onFinished();
}

}  // namespace tp
