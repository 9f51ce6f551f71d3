#pragma once
// The analysis window's fitting thread: at most one fit at a time on a thread of the lowest
// priority, so that a run started meanwhile keeps its frames. The job works on a snapshot the main
// thread took and hands back what the main thread then applies; its progress reaches the main
// thread as queued, coalesced updates, and the stop button is an atomic flag the pipeline reads.
// Created, started, stopped and destroyed on the main thread, which never waits for the job except
// when the worker is destroyed.
//
// What crosses between the threads is ordered by means that a thread checker sees: the queued calls
// carry nothing but their name, and the main thread joins the thread before it takes the job's
// result.

#include "methods/fitting/FitPipeline.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

namespace tp {

// Answers the pipeline's progress and stop questions from the fitting thread.
class FittingMonitor final : public QObject, public FitMonitor {
    Q_OBJECT

public:

    void incrementBy(double delta) override;
    bool stopRequested() override { return !running.load(std::memory_order_relaxed); }

    void reset();
    void requestStop() { running.store(false, std::memory_order_relaxed); }
    // Steps completed so far (main thread).
    int steps() const { return int(completed.load(std::memory_order_relaxed)); }
    // Called on the main thread with the steps completed, at most once per pending update.
    std::function<void(int steps)> onProgress;

private:
    Q_INVOKABLE void showProgress();

    std::atomic<bool> running{true};
    std::atomic<double> completed{0.0};
    std::atomic<bool> updatePending{false};
};

class FittingWorker final : public QObject {
    Q_OBJECT

public:
    // A job runs on the fitting thread and returns what the main thread does with its result.
    using Job = std::function<std::function<void()>(FitMonitor& monitor)>;

    FittingWorker();
    ~FittingWorker() override;

    // Starts the job; false (and nothing started) while another job runs.
    bool start(Job job);
    bool isRunning() const { return thread.joinable(); }
    // The running job's pipeline abandons its fit at its next check.
    void requestStop() { monitor.requestStop(); }
    // As requestStop, and what the job hands back is dropped unapplied: its fit no longer belongs
    // to what the window shows. onFinished still follows.
    void abandon();
    // Whether the job running, or the last one, was abandoned.
    bool wasAbandoned() const { return abandoned; }
    FittingMonitor& progress() { return monitor; }

    // After the job's own continuation, on the main thread.
    std::function<void()> onFinished;

private:
    Q_INVOKABLE void finish();

    FittingMonitor monitor;
    std::thread thread;
    std::function<void()> apply;  // written by the job, read once the thread is joined
    bool abandoned = false;
};

}  // namespace tp
