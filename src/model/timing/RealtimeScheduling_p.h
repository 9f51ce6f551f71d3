#pragma once
// Real-time scheduling of the run thread. The state machine behind setRealtimePriority works over a
// backend that reads and applies policies, so every fallback can be exercised without privileges.
//
// The periodic time-constraint request (period, computation, constraint) maps onto SCHED_DEADLINE
// (runtime, deadline, period) where the kernel admits it, else onto SCHED_FIFO; when neither is
// allowed a warning is logged and the run goes on at its normal priority.

#include <cstdint>
#include <optional>

namespace tp {

// One thread's scheduling, as sched_getattr reports it.
struct SchedulingPolicy {
    int policy = 0;  // SCHED_OTHER, SCHED_BATCH, SCHED_IDLE, SCHED_FIFO, SCHED_RR, SCHED_DEADLINE
    std::uint64_t flags = 0;
    int nice = 0;
    int priority = 0;
    std::uint64_t runtime = 0;  // nanoseconds, SCHED_DEADLINE only
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

// True for the policies that already give the thread real-time service.
bool isRealtimePolicy(int policy);

// Reads and sets the scheduling of the calling thread. Each operation returns 0 or an errno value.
class SchedulingBackend {
public:
    virtual ~SchedulingBackend() = default;
    virtual int currentPolicy(SchedulingPolicy& policy) = 0;
    virtual int setDeadline(std::uint64_t runtimeNs, std::uint64_t deadlineNs, std::uint64_t periodNs) = 0;
    virtual int setFifo() = 0;
    virtual int restorePolicy(const SchedulingPolicy& policy) = 0;
};

// The kernel's scheduler (sched_getattr / sched_setattr on the calling thread).
SchedulingBackend& systemSchedulingBackend();

// The two states of the run thread's scheduling: off (initial) and on. Enabling while the thread is
// real-time already moves to on without saving anything; disabling restores only what was replaced.
class RealtimeScheduler {
public:
    explicit RealtimeScheduler(SchedulingBackend& backend);

    // enable non-zero raises, 0 restores; period in seconds; the computation time and the constraint
    // are computationTenths/10 of the period. 1 on success (or nothing to do), 0 on failure.
    signed char setRealtimePriority(signed char enable, double period, unsigned int computationTenths);

    bool isOn() const { return enabled != 0; }

private:
    signed char raise(double period, unsigned int computationTenths);
    signed char restore();

    SchedulingBackend& backend;
    signed char enabled = 0;
    bool oldModeWasStandard = false;
    std::optional<SchedulingPolicy> savedPolicy;
};

}  // namespace tp
