#include "data/fitting/FittingWorker.h"

#include "model/numerics/VectorState.h"

#include <pthread.h>
#include <sched.h>

namespace tp {

namespace {

// The lowest priority there is: a run started meanwhile keeps every core it needs.
void yieldToEveryOtherThread()
{
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
}

}  // namespace

void FittingMonitor::incrementBy(double delta)
{
    completed.fetch_add(delta, std::memory_order_relaxed);
    // One update in flight at a time: the bar shows the count when the main thread gets to it.
    if (updatePending.exchange(true, std::memory_order_acq_rel))
        return;
    QMetaObject::invokeMethod(this, "showProgress", Qt::QueuedConnection);
}

void FittingMonitor::showProgress()
{
    updatePending.store(false, std::memory_order_release);
    if (onProgress)
        onProgress(steps());
}

void FittingMonitor::reset()
{
    running.store(true, std::memory_order_relaxed);
    completed.store(0.0, std::memory_order_relaxed);
}

FittingWorker::FittingWorker() = default;

FittingWorker::~FittingWorker()
{
    if (!thread.joinable())
        return;
    monitor.requestStop();
    thread.join();
}

bool FittingWorker::start(Job job)
{
    if (thread.joinable())
        return false;
    monitor.reset();
    abandoned = false;
    thread = std::thread([this, job = std::move(job)] {
        yieldToEveryOtherThread();
        clearUpperVectorState();
        apply = job(monitor);
        QMetaObject::invokeMethod(this, "finish", Qt::QueuedConnection);
    });
    return true;
}

void FittingWorker::abandon()
{
    if (!thread.joinable())
        return;
    abandoned = true;
    monitor.requestStop();
}

void FittingWorker::finish()
{
    thread.join();
    const std::function<void()> result = std::move(apply);
    apply = nullptr;
    if (result && !abandoned)
        result();
    if (onFinished)
        onFinished();
}

}  // namespace tp
