/*
 * Moves the calling thread to a real-time policy and back. RealtimeScheduler holds the on/off
 * state and the policy to return to, while a SchedulingBackend makes the system calls. Raising
 * reads the current policy, tries SCHED_DEADLINE, then SCHED_FIFO, and saves the old policy only
 * once one of them was accepted. Restoring applies that saved policy, so it must run on the thread
 * that was raised.
 */
#include "model/timing/RealtimeScheduling_p.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tp {

namespace {

// Below the kernel's interrupt threads (50), so a runaway run thread cannot starve the machine.
constexpr int kFifoPriority = 40;

// Child processes started during a run must not inherit real-time scheduling (and a SCHED_DEADLINE
// thread cannot fork without this flag): the kernel's SCHED_FLAG_RESET_ON_FORK.
constexpr std::uint64_t kRealtimeFlags = 0x01;

// The kernel's sched_attr (first version of the layout, which every kernel with sched_setattr takes);
// the kernel header cannot be included beside <sched.h>.
struct sched_attr {
    std::uint32_t size;
    std::uint32_t sched_policy;
    std::uint64_t sched_flags;
    std::int32_t sched_nice;
    std::uint32_t sched_priority;
    std::uint64_t sched_runtime;
    std::uint64_t sched_deadline;
    std::uint64_t sched_period;
};
// 4 + 4 + 8 + 4 + 4 + 3 * 8 = 48 bytes, without padding. The kernel reads the fields by offset, so
// their order matters too, though this check sees only the total size.
static_assert(sizeof(sched_attr) == 48);

int schedSetattr(const sched_attr& attributes)
{
    // The kernel tells the layout from the size field, so it is filled in here once for every
    // caller.
    sched_attr copy = attributes;
    copy.size = sizeof(copy);
    // Thread id 0 means the calling thread. syscall() returns -1 on failure and leaves the reason
    // in errno, which becomes the result.
    return syscall(SYS_sched_setattr, 0, &copy, 0) == 0 ? 0 : errno;
}

class LinuxSchedulingBackend final : public SchedulingBackend {
public:
    int currentPolicy(SchedulingPolicy& policy) override
    {
        sched_attr attributes{};
        if (syscall(SYS_sched_getattr, 0, &attributes, unsigned(sizeof(attributes)), 0) != 0)
            return errno;
        policy.policy = int(attributes.sched_policy);
        policy.flags = attributes.sched_flags;
        policy.nice = attributes.sched_nice;
        policy.priority = int(attributes.sched_priority);
        policy.runtime = attributes.sched_runtime;
        policy.deadline = attributes.sched_deadline;
        policy.period = attributes.sched_period;
        return 0;
    }

    // The kernel requires runtime <= deadline <= period and may still refuse when too little
    // processor time is left to reserve; raise() then falls back to setFifo().
    int setDeadline(std::uint64_t runtimeNs, std::uint64_t deadlineNs, std::uint64_t periodNs) override
    {
        sched_attr attributes{};
        attributes.sched_policy = SCHED_DEADLINE;
        attributes.sched_flags = kRealtimeFlags;
        attributes.sched_runtime = runtimeNs;
        attributes.sched_deadline = deadlineNs;
        attributes.sched_period = periodNs;
        return schedSetattr(attributes);
    }

    int setFifo() override
    {
        sched_attr attributes{};
        attributes.sched_policy = SCHED_FIFO;
        attributes.sched_flags = kRealtimeFlags;
        attributes.sched_priority = kFifoPriority;
        const int error = schedSetattr(attributes);
        // Only a missing permission can be cured by a lower priority; success and other errors go
        // straight back.
        if (error != EPERM)
            return error;
        // Without CAP_SYS_NICE an unprivileged user may still have a real-time allowance.
        rlimit limit{};
        if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0)
            return error;
        // An allowance of 10 gives priority 10, one of 99 gives 40. The minimum is taken in
        // rlim_t, before narrowing, so an unlimited allowance also gives 40.
        attributes.sched_priority = std::uint32_t(std::min<rlim_t>(limit.rlim_cur, kFifoPriority));
        return schedSetattr(attributes);
    }

    int restorePolicy(const SchedulingPolicy& policy) override
    {
        sched_attr attributes{};
        attributes.sched_policy = std::uint32_t(policy.policy);
        attributes.sched_flags = policy.flags;
        attributes.sched_nice = policy.nice;
        attributes.sched_priority = std::uint32_t(policy.priority);
        attributes.sched_runtime = policy.runtime;
        attributes.sched_deadline = policy.deadline;
        attributes.sched_period = policy.period;
        return schedSetattr(attributes);
    }
};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

bool isRealtimePolicy(int policy)
{
    return policy == SCHED_FIFO || policy == SCHED_RR || policy == SCHED_DEADLINE;
}

SchedulingBackend& systemSchedulingBackend()
{
    static LinuxSchedulingBackend backend;
    return backend;
}

RealtimeScheduler::RealtimeScheduler(SchedulingBackend& backend) : backend(backend) {}

signed char RealtimeScheduler::setRealtimePriority(signed char enable, double period,
                                                    unsigned int computationTenths)
{
    // Any non-zero request means "on": a second raise must not overwrite the policy to restore.
    const signed char wanted = enable != 0 ? 1 : 0;
    // While on, a further request succeeds without applying its period or computation time; new
    // values need a restore first.
    if (wanted == enabled)
        return 1;
    // Recorded before the attempt; raise() and restore() put it back when they fail.
    enabled = wanted;
    return wanted ? raise(period, computationTenths) : restore();
}

signed char RealtimeScheduler::raise(double period, unsigned int computationTenths)
{
    SchedulingPolicy current;
    if (const int error = backend.currentPolicy(current); error != 0) {
        enabled = 0;
        logWarning("setRealtimePriority",
                   QStringLiteral("could not read the thread's scheduling (%1)").arg(errorText(error)));
        return 0;
    }
    oldModeWasStandard = !isRealtimePolicy(current.policy);
    // The thread keeps its own real-time policy. The state is on with nothing saved, so the later
    // restore() changes nothing.
    if (!oldModeWasStandard)
        return 1;

    const double ticksPerSecond = GetMachAbsoluteTimeClockFrequency();
    // A period of 0.01 s with 5 tenths gives 10,000,000 and 5,000,000 ticks. setDeadline() takes
    // nanoseconds, so this relies on the clock frequency being 1e9.
    const long periodTicks = std::lround(period * ticksPerSecond);
    const long computationTicks = std::lround((float(computationTenths) / 10.0f) * period * ticksPerSecond);

    // Stays as the reported error when the period or computation time rounds to zero or less and
    // SCHED_DEADLINE is not tried; SCHED_FIFO still is.
    int deadlineError = EINVAL;
    // The computation time is both runtime and deadline, so the thread asks for its whole share at
    // the start of each period.
    if (periodTicks > 0 && computationTicks > 0)
        deadlineError = backend.setDeadline(std::uint64_t(computationTicks), std::uint64_t(computationTicks),
                                            std::uint64_t(periodTicks));
    if (deadlineError == 0) {
        savedPolicy = current;
        return 1;
    }
    const int fifoError = backend.setFifo();
    if (fifoError == 0) {
        savedPolicy = current;
        return 1;
    }
    // Back to off, so the next enabling request tries again instead of returning early as already
    // on.
    enabled = 0;
    logWarning("setRealtimePriority",
               QStringLiteral("real-time scheduling refused (SCHED_DEADLINE: %1; SCHED_FIFO: %2); "
                              "going on at normal priority")
                   .arg(errorText(deadlineError), errorText(fifoError)));
    return 0;
}

signed char RealtimeScheduler::restore()
{
    if (oldModeWasStandard && savedPolicy) {
        // A failure returns before the reset below, which keeps the saved policy for the retry.
        if (backend.restorePolicy(*savedPolicy) != 0) {
            std::fputs("Error in setRealtimePriority: Could not restore priority!", stdout);
            std::fflush(nullptr);
            enabled = 1;  // a later call retries
            return 0;
        }
    }
    savedPolicy.reset();
    return 1;
}

}  // namespace tp
