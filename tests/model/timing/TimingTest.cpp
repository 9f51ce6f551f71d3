/*
 * Checks the process start time, the deadline sleep, the interval statistics and the real-time
 * priority state machine. Clock tests bracket a call between two MonotonicClock readings, so they
 * rest on lower bounds and wide upper ones that a loaded machine still meets. Timer tests feed
 * fixed intervals through timerOf, then compare the fields, the figures from infoComputerTimer and
 * the logged lines. Scheduler tests drive RealtimeScheduler against a fake backend that records
 * the order of calls and returns chosen errno values. The start time is shared by the whole
 * process, which is why its unset state is examined in a child process.
 */
#include "model/files/Log.h"
#include "model/timing/RealtimeScheduling_p.h"
#include "model/timing/Timing.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>

using namespace tp;

namespace {

double secondsSince(MonotonicTime start)
{
    // A duration of double counts in seconds and keeps the fraction, so 20 ms comes out as 0.02
    // and not as 0.
    return std::chrono::duration<double>(MonotonicClock::now() - start).count();
}

}  // namespace

// A fresh process (the thread-safe death-test style re-runs the test binary), so no start time is set.
TEST(Timing, FirstReadingSetsTheStartTime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exit code leaves the child, so the checks are folded into two flags and 0 is
    // returned when both hold. The second GetStartTime() call shows that asking for the offset of
    // a date answers -1.0 without setting a start time, whereas GetSecsSinceStartTime() sets one
    // as a side effect.
    EXPECT_EXIT(
        {
            const bool unsetAtFirst = !GetStartTime() && GetSecsSinceStartTimeForDate(MonotonicClock::now()) == -1.0
                                      && !GetStartTime();
            const double first = GetSecsSinceStartTime();
            const bool setAfter = GetStartTime().has_value() && first >= 0.0 && first < 5.0;
            std::exit(unsetAtFirst && setAfter ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Timing, StartTimeIsTheOriginOfEveryTimeValue)
{
    LogCapture log;
    // Read before InitStartTime(), so the time elapsed since here is an upper bound for the time
    // elapsed since the start time.
    const MonotonicTime beforeStart = MonotonicClock::now();
    InitStartTime();
    // Fatal on failure, because first() below must not be called on an empty list.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^Starting Time = \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}$)")
                    .match(log.lines().first())
                    .hasMatch())
        << log.lines().first().toStdString();

    const MonotonicTime start = *GetStartTime();
    EXPECT_DOUBLE_EQ(GetSecsSinceStartTimeForDate(start + secondsToDuration(1.5)), 1.5);
    // Dates before the start time give negative seconds; they are not clamped to 0.
    EXPECT_DOUBLE_EQ(GetSecsSinceStartTimeForDate(start - secondsToDuration(2.0)), -2.0);
    const double now = GetSecsSinceStartTime();
    EXPECT_GE(now, 0.0);
    EXPECT_LE(now, secondsSince(beforeStart)) << "counted from the start time just set";
    // The clock has moved on from start by now, so an instant 3 s before it is at least 3 s ago.
    EXPECT_GE(GetSecsSince(start - secondsToDuration(3.0)), 3.0);

    // Moves the clock on, so that the strict comparison of the two start times below cannot fail
    // on equal readings.
    WaitSecs(0.01);
    const MonotonicTime beforeRestart = MonotonicClock::now();
    InitStartTime();
    EXPECT_GE(*GetStartTime(), beforeRestart) << "a new start time replaces the old one";
    EXPECT_GT(*GetStartTime(), start);
    // 1e9 ticks per second means that one tick is a nanosecond.
    EXPECT_EQ(GetMachAbsoluteTimeClockFrequency(), 1e9);
}

TEST(Timing, NbDaysForIntervalTruncatesTowardZero)
{
    // The negative rows tell truncation from flooring: -1.5 days gives -1 where flooring gives -2,
    // and -1 s gives 0 where flooring gives -1.
    const struct {
        double seconds;
        int days;
    } cases[] = {{86399.0, 0}, {86400.0, 1}, {172800.0, 2}, {-1.0, 0}, {-1.5 * 86400.0, -1}, {0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NbDaysForInterval(c.seconds), c.days) << c.seconds;
}

TEST(Timing, WaitSecsNeverReturnsEarly)
{
    for (const double wanted : {0.001, 0.005, 0.02, 0.05}) {
        const MonotonicTime before = MonotonicClock::now();
        const double reported = WaitSecs(wanted);
        const double measured = secondsSince(before);
        EXPECT_GE(reported, wanted);
        EXPECT_GE(measured, wanted);
        // WaitSecs takes its own measurement inside the two readings made here, so its figure
        // cannot exceed the outer one.
        EXPECT_LE(reported, measured);
        // However late a loaded machine wakes the thread.
        EXPECT_LT(measured, wanted + 10.0) << "a deadline sleep, not an unbounded one";
    }
}

TEST(Timing, WaitSecsReturnsAtOnceForNothingToWait)
{
    // NaN fails every ordered comparison, so a guard of the form "wanted <= 0" would let it
    // through to the sleep; it has to be caught as well.
    for (const double wanted : {0.0, -1.0, std::nan("")}) {
        const double reported = WaitSecs(wanted);
        EXPECT_GE(reported, 0.0);
        EXPECT_LT(reported, 5.0) << "no sleep at all, not one of an unbounded length";
    }
}

namespace {
// Atomic because the handler can interrupt the thread at any instruction, where updating a plain
// int would be undefined behaviour.
std::atomic<int> signalsSeen{0};
void countSignal(int)
{
    signalsSeen.fetch_add(1);
}
}  // namespace

TEST(Timing, WaitSecsResumesTowardTheSameDeadlineAfterASignal)
{
    // The empty braces zero the flags and the signal mask; only the handler is then filled in.
    struct sigaction action {};
    action.sa_handler = countSignal;  // no SA_RESTART: the sleep is interrupted
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    // Reset here because the counter is a global and would keep its count if the test were
    // repeated in one process.
    signalsSeen = 0;

    // Signals keep coming for as long as the wait lasts (at most 5 s): a wait that started over
    // after each one would last until they stop.
    const pthread_t waiter = pthread_self();
    // The thread holds a reference to this flag, so it must be joined before the flag goes out of
    // scope. For the same reason nothing between the start of the thread and join() may return
    // early: destroying a std::thread that is still joinable ends the process.
    std::atomic<bool> waiting{true};
    std::thread interrupter([waiter, &waiting] {
        const MonotonicTime stop = MonotonicClock::now() + std::chrono::seconds(5);
        while (waiting.load() && MonotonicClock::now() < stop) {
            // Aimed at the waiting thread itself; a signal sent to the process could be handled by
            // another thread and leave the sleep undisturbed.
            pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const MonotonicTime before = MonotonicClock::now();
    // With a signal about every 10 ms, a wait of 0.2 s is interrupted some 20 times. One that
    // started over each time would end only after the 5 s of signals, well past the limit of 4 s
    // checked below.
    const double reported = WaitSecs(0.2);
    const double measured = secondsSince(before);
    waiting = false;
    interrupter.join();
    // Restored only after the join, when no more signals are sent: the default action of SIGUSR1
    // is to end the process.
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_GE(signalsSeen.load(), 1);
    EXPECT_GE(reported, 0.2);
    EXPECT_GE(measured, 0.2);
    EXPECT_LT(measured, 4.0) << "interruptions must not lengthen the wait";
}

namespace {

// Intervals are fed in list order, which fixes the indexes the tests expect: the first one has
// index 1.
ComputeTimer timerOf(double threshold, std::initializer_list<double> intervals)
{
    ComputeTimer timer;
    initComputerTimer(timer, threshold);
    for (const double interval : intervals)
        updateComputerTimerWithInterval(timer, interval);
    return timer;
}

QStringList logOf(const ComputeTimer& timer, const QString& title)
{
    // The capture lasts for this call only, so the result holds the lines of one report and
    // nothing logged before it.
    LogCapture log;
    logComputerTimer(timer, title);
    return log.lines();
}

}  // namespace

TEST(ComputeTimer, StartsEmpty)
{
    ComputeTimer timer;
    initComputerTimer(timer, 0.017);
    // An infinite minimum lets the first finite interval become the minimum without a special
    // case. The maximum starts at 0, so only a positive interval raises it, and -1 stands for an
    // index not set yet.
    EXPECT_TRUE(std::isinf(timer.min) && timer.min > 0);
    EXPECT_EQ(timer.max, 0.0);
    EXPECT_EQ(timer.count, 0);
    EXPECT_EQ(timer.overThreshold, 0);
    EXPECT_EQ(timer.threshold, 0.017);
    EXPECT_EQ(timer.minIndex, -1);
    EXPECT_EQ(timer.maxIndex, -1);
}

TEST(ComputeTimer, OneIntervalOverTheThreshold)
{
    const ComputeTimer timer = timerOf(0.017, {0.02});
    EXPECT_EQ(timer.count, 1);
    EXPECT_EQ(timer.min, 0.02);
    EXPECT_EQ(timer.max, 0.02);
    EXPECT_EQ(timer.minIndex, 1);
    EXPECT_EQ(timer.maxIndex, 1);
    EXPECT_EQ(timer.overThreshold, 1);

    int count = 0, over = 0;
    // The deviation starts at -1, so the 0 expected below shows that it was really written.
    float min = 0, max = 0, mean = 0, deviation = -1;
    infoComputerTimer(timer, count, over, min, max, mean, deviation);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(over, 1);
    EXPECT_FLOAT_EQ(min, 0.02f);
    EXPECT_FLOAT_EQ(max, 0.02f);
    EXPECT_FLOAT_EQ(mean, 0.02f);
    EXPECT_EQ(deviation, 0.0f);

    const QStringList expected = {
        "Time for Frames",
        "\t# Samples = 1",
        QString::fromUtf8("\t[mean \u00B1 std] = 0.020000 \u00B1 0.000000"),
        "\t[min,max] = [0.020000,0.020000]",
        "\tMin-Max Index = 1-1",
        "\tSamples that exceed 0.017000 = 1 (100.00%)",
    };
    EXPECT_EQ(logOf(timer, "Frames"), expected);
}

TEST(ComputeTimer, StatisticsOfAFixedSample)
{
    // The sum is 0.1 and the mean 0.025. The squared distances are 2.25e-4, 0.25e-4, 0.25e-4 and
    // 2.25e-4, together 5e-4; divided by 4 this is 1.25e-4, whose root is 0.011180. Dividing by n
    // - 1 = 3 would give 0.012910.
    const ComputeTimer timer = timerOf(0.025, {0.010, 0.020, 0.030, 0.040});
    int count = 0, over = 0;
    float min = 0, max = 0, mean = 0, deviation = 0;
    infoComputerTimer(timer, count, over, min, max, mean, deviation);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(over, 2);  // strictly above: 0.030 and 0.040
    EXPECT_FLOAT_EQ(mean, 0.025f);
    EXPECT_NEAR(deviation, std::sqrt(1.25e-4), 1e-7);  // population deviation

    const QStringList expected = {
        "Time for Run",
        "\t# Samples = 4",
        QString::fromUtf8("\t[mean \u00B1 std] = 0.025000 \u00B1 0.011180"),
        "\t[min,max] = [0.010000,0.040000]",
        "\tMin-Max Index = 1-4",
        "\tSamples that exceed 0.025000 = 2 (50.00%)",
    };
    EXPECT_EQ(logOf(timer, "Run"), expected);
}

TEST(ComputeTimer, TiesKeepTheEarliestIndex)
{
    // An index moves only when an interval is strictly smaller or larger than the extreme so far.
    // In the second row 0.016 comes at 2 and 3 and 0.020 at 1 and 4, so the indexes stay at 2 and
    // 1.
    const struct {
        std::initializer_list<double> intervals;
        int minIndex;
        int maxIndex;
        double max;
    } cases[] = {
        {{0.016, 0.020, 0.020}, 1, 2, 0.020},
        {{0.020, 0.016, 0.016, 0.020}, 2, 1, 0.020},
        {{0.0}, 1, -1, 0.0},  // 0 does not raise the maximum
        {{0.02, 0.01, 0.03, 0.01}, 2, 3, 0.03},
    };
    for (const auto& c : cases) {
        const ComputeTimer timer = timerOf(1.0, c.intervals);
        EXPECT_EQ(timer.minIndex, c.minIndex);
        EXPECT_EQ(timer.maxIndex, c.maxIndex);
        EXPECT_EQ(timer.max, c.max);
    }
}

TEST(ComputeTimer, EqualIntervalsHaveNoDeviationAndAnEmptyTimerNoNaN)
{
    // 0.1 three times leaves sumsq/n - mean^2 a hair below zero.
    const QStringList equal = logOf(timerOf(0.2, {0.1, 0.1, 0.1}), "Equal");
    // The square root of that tiny negative variance would be NaN, so it has to count as 0 before
    // the root is taken.
    EXPECT_EQ(equal.at(2), QString::fromUtf8("\t[mean \u00B1 std] = 0.100000 \u00B1 0.000000"));

    // With no samples both the mean and the percentage would be 0 divided by 0; the report must
    // print zeros instead.
    const QStringList empty = logOf(timerOf(0.017, {}), "Empty");
    EXPECT_EQ(empty.at(2), QString::fromUtf8("\t[mean \u00B1 std] = 0.000000 \u00B1 0.000000"));
    EXPECT_EQ(empty.at(5), "\tSamples that exceed 0.017000 = 0 (0.00%)");
}

TEST(ComputeTimer, UpdateMeasuresFromAnInstantToNow)
{
    ComputeTimer timer;
    initComputerTimer(timer, 0.1);
    // The instant is given in seconds since the start time, the same scale on which the timer
    // reads the present moment.
    const double start = GetSecsSinceStartTime();
    WaitSecs(0.02);
    updateComputerTimer(timer, start);
    // Read after the update, so it bounds the interval that the timer recorded from above.
    const double measured = GetSecsSinceStartTime() - start;
    EXPECT_EQ(timer.count, 1);
    EXPECT_GE(timer.max, 0.02);
    EXPECT_LE(timer.max, measured);
}

namespace {

// Records what the state machine asks of the scheduler and answers as configured.
class FakeSchedulingBackend : public SchedulingBackend {
public:
    // The 5 is the nice value. It differs from the default of 0, so a restore that lost it would
    // be noticed.
    SchedulingPolicy current{SCHED_OTHER, 0, 5, 0, 0, 0, 0};
    // The four error fields follow the errno convention: 0 means success and any other value is
    // returned as the failure.
    int readError = 0;
    int deadlineError = 0;
    int fifoError = 0;
    int restoreError = 0;
    QStringList calls;
    std::uint64_t runtime = 0, deadline = 0, period = 0;
    SchedulingPolicy restored;

    int currentPolicy(SchedulingPolicy& policy) override
    {
        calls << "read";
        // The policy is filled in even when an error is returned, so the scheduler has to go by
        // the return value and not by the contents.
        policy = current;
        return readError;
    }
    int setDeadline(std::uint64_t runtimeNs, std::uint64_t deadlineNs, std::uint64_t periodNs) override
    {
        calls << "deadline";
        // The arguments are kept even when the request is then refused.
        runtime = runtimeNs;
        deadline = deadlineNs;
        period = periodNs;
        return deadlineError;
    }
    int setFifo() override
    {
        calls << "fifo";
        return fifoError;
    }
    int restorePolicy(const SchedulingPolicy& policy) override
    {
        calls << "restore";
        restored = policy;
        return restoreError;
    }
};

}  // namespace

TEST(RealtimeScheduler, RaisingFallsBackFromDeadlineToFifoToAWarning)
{
    // Each row follows one path. Deadline scheduling is tried first when there is a period, FIFO
    // comes next, and 0 with a warning is the result when both fail. If the current policy cannot
    // be read nothing is attempted, since there would be nothing to restore later.
    const struct {
        const char* name;
        int readError, deadlineError, fifoError;
        double period;
        signed char result;
        QStringList calls;
        bool warned;
    } cases[] = {
        {"deadline admitted", 0, 0, 0, 1.0 / 60, 1, {"read", "deadline"}, false},
        {"deadline refused, fifo allowed", 0, EPERM, 0, 1.0 / 60, 1, {"read", "deadline", "fifo"}, false},
        {"no period: fifo", 0, 0, 0, 0.0, 1, {"read", "fifo"}, false},
        {"both refused", 0, EBUSY, EPERM, 1.0 / 60, 0, {"read", "deadline", "fifo"}, true},
        {"policy unreadable", ESRCH, 0, 0, 1.0 / 60, 0, {"read"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSchedulingBackend backend;
        backend.readError = c.readError;
        backend.deadlineError = c.deadlineError;
        backend.fifoError = c.fifoError;
        RealtimeScheduler scheduler(backend);
        LogCapture log;

        EXPECT_EQ(scheduler.setRealtimePriority(1, c.period, 9), c.result);
        EXPECT_EQ(backend.calls, c.calls);
        EXPECT_EQ(scheduler.isOn(), c.result == 1);
        EXPECT_EQ(log.contains("Warning in setRealtimePriority"), c.warned);

        // Lowering restores the replaced policy only when one was replaced.
        backend.calls.clear();
        // Lowering succeeds even when the raise had failed: the thread is already in the requested
        // state, so no backend call is needed.
        EXPECT_EQ(scheduler.setRealtimePriority(0, 0.0, 1), 1);
        EXPECT_EQ(backend.calls, c.result == 1 ? QStringList{"restore"} : QStringList{});
        EXPECT_FALSE(scheduler.isOn());
    }
}

TEST(RealtimeScheduler, DeadlineParametersAreNinetyPercentOfThePeriod)
{
    FakeSchedulingBackend backend;
    RealtimeScheduler scheduler(backend);
    ASSERT_EQ(scheduler.setRealtimePriority(1, 1.0 / 60, 9), 1);
    // 1/60 s is 16666666.67 ns, rounded to the nearest nanosecond and not cut off. Nine tenths of
    // it is about 15000000 ns, with 2 ns allowed for rounding.
    EXPECT_EQ(backend.period, 16666667u);
    EXPECT_NEAR(double(backend.runtime), 15000000.0, 2.0);
    // The whole runtime must be delivered by the deadline, so equal values ask for it in one
    // stretch at the start of each period.
    EXPECT_EQ(backend.deadline, backend.runtime);

    ASSERT_EQ(scheduler.setRealtimePriority(0, 0.0, 1), 1);
    EXPECT_EQ(backend.restored.policy, SCHED_OTHER);
    EXPECT_EQ(backend.restored.nice, 5);
}

TEST(RealtimeScheduler, RepeatedRequestsChangeNothing)
{
    FakeSchedulingBackend backend;
    RealtimeScheduler scheduler(backend);
    // A new scheduler counts as off, so lowering it succeeds without even reading the policy.
    EXPECT_EQ(scheduler.setRealtimePriority(0, 0.0, 1), 1);
    EXPECT_TRUE(backend.calls.isEmpty());

    ASSERT_EQ(scheduler.setRealtimePriority(1, 0.01, 9), 1);
    backend.calls.clear();
    EXPECT_EQ(scheduler.setRealtimePriority(1, 0.01, 9), 1);
    EXPECT_EQ(scheduler.setRealtimePriority(2, 0.01, 9), 1) << "any non-zero request is the same state";
    EXPECT_TRUE(backend.calls.isEmpty());
}

TEST(RealtimeScheduler, AThreadAlreadyRealtimeIsLeftAlone)
{
    FakeSchedulingBackend backend;
    // The thread is real-time before the scheduler touches it. The scheduler reports on but
    // replaces nothing, so lowering has nothing to restore and the single "read" remains the only
    // call.
    backend.current.policy = SCHED_FIFO;
    RealtimeScheduler scheduler(backend);
    EXPECT_EQ(scheduler.setRealtimePriority(1, 0.01, 9), 1);
    EXPECT_TRUE(scheduler.isOn());
    EXPECT_EQ(scheduler.setRealtimePriority(0, 0.0, 1), 1);
    EXPECT_EQ(backend.calls, QStringList{"read"});
}

TEST(RealtimeScheduler, AFailedRestoreStaysOnAndRetries)
{
    FakeSchedulingBackend backend;
    RealtimeScheduler scheduler(backend);
    ASSERT_EQ(scheduler.setRealtimePriority(1, 0.01, 9), 1);
    // Set after the raise, so that only the way back fails.
    backend.restoreError = EPERM;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(scheduler.setRealtimePriority(0, 0.0, 1), 0);
    // The message is expected on standard output, exactly as written and without a line end.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error in setRealtimePriority: Could not restore priority!");
    EXPECT_TRUE(scheduler.isOn());

    // The retry works only if the failed attempt left the scheduler on; had it switched to off,
    // the second request would return 1 without calling restore.
    backend.restoreError = 0;
    EXPECT_EQ(scheduler.setRealtimePriority(0, 0.0, 1), 1);
    EXPECT_FALSE(scheduler.isOn());
    EXPECT_EQ(backend.calls.count("restore"), 2);
}

TEST(RealtimeScheduler, TheKernelBackendReadsTheCallingThread)
{
    SchedulingPolicy policy;
    // No valid policy is negative, so a value of 0 or more afterwards shows that the call filled
    // it in.
    policy.policy = -1;
    EXPECT_EQ(systemSchedulingBackend().currentPolicy(policy), 0);
    EXPECT_GE(policy.policy, 0);
}
