/*
 * Reads one monotonic clock in nanoseconds and hands times out as seconds from a shared start
 * time. The start is a single atomic that InitStartTime() fills and the GetSecs functions read,
 * with a marker value while it is unset. WaitSecs() sleeps on the same clock. The interval timers
 * keep their state in the caller's ComputeTimer: initialize it, add samples, then log or fetch the
 * results, which both come from statisticsOf().
 */
#include "model/timing/Timing.h"

#include "model/files/Log.h"
#include "model/timing/RealtimeScheduling_p.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace tp {

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// Marks "no start time". Zero would not do, since it is a possible clock instant.
constexpr std::int64_t kNoStartTime = std::numeric_limits<std::int64_t>::min();

// Read on every frame, so it is a lock-free atomic rather than a guarded date.
std::atomic<std::int64_t> startNanoseconds{kNoStartTime};

double secondsBetween(MonotonicTime from, MonotonicTime to)
{
    // Subtracting as integers first keeps the difference exact; large clock counts turned into
    // doubles could lose nanoseconds.
    return double((to - from).count()) / kNanosecondsPerSecond;
}

// The date as the system writes dates in its logs: "2024-05-01 14:03:22 +0200".
QString dateDescription(const QDateTime& date)
{
    // The sign is printed apart from the magnitude, so -210 minutes becomes "-0330" and -30
    // minutes keeps its minus as "-0030".
    const int offsetMinutes = date.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
           + QString::asprintf("%c%02d%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

struct IntervalStatistics {
    double mean = 0.0;
    double deviation = 0.0;
};

IntervalStatistics statisticsOf(const ComputeTimer& timer)
{
    if (timer.count <= 0)
        return {};
    IntervalStatistics result;
    // Deviation divides by the count, not the count less one: intervals 1 and 3 give sum 4, sumsq
    // 10, mean 2, variance 10/2 - 4 = 1 and deviation 1.
    result.mean = timer.sum / timer.count;
    if (timer.count > 1) {
        // Rounding can leave a hair below zero when all intervals are equal.
        const double variance = timer.sumsq / timer.count - result.mean * result.mean;
        result.deviation = std::sqrt(std::max(variance, 0.0));
    }
    return result;
}

}  // namespace

MonotonicClock::time_point MonotonicClock::now() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return time_point(duration(std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
}

MonotonicClock::duration secondsToDuration(double seconds)
{
    // Half the range, about 146 years, fits the integer after conversion and leaves room to add
    // the result to a clock instant.
    constexpr double limit = double(std::numeric_limits<std::int64_t>::max() / 2);
    const double nanoseconds = std::clamp(seconds * kNanosecondsPerSecond, -limit, limit);
    // Rounds up, so a positive wait is not cut short by a fraction of a nanosecond.
    return MonotonicClock::duration(std::int64_t(std::ceil(nanoseconds)));
}

void InitStartTime()
{
    // A second call moves the zero point: seconds obtained before it cannot be compared with later
    // ones.
    startNanoseconds.store(MonotonicClock::now().time_since_epoch().count());
    appLog(QStringLiteral("Starting Time = %1").arg(dateDescription(QDateTime::currentDateTime())));
}

std::optional<MonotonicTime> GetStartTime()
{
    const std::int64_t start = startNanoseconds.load(std::memory_order_relaxed);
    if (start == kNoStartTime)
        return std::nullopt;
    return MonotonicTime(MonotonicClock::duration(start));
}

double GetSecsSinceStartTime()
{
    if (startNanoseconds.load(std::memory_order_relaxed) == kNoStartTime)
        InitStartTime();
    return GetSecsSinceStartTimeForDate(MonotonicClock::now());
}

double GetSecsSinceStartTimeForDate(MonotonicTime date)
{
    const std::optional<MonotonicTime> start = GetStartTime();
    return start ? secondsBetween(*start, date) : -1.0;
}

double GetSecsSince(MonotonicTime date)
{
    return secondsBetween(date, MonotonicClock::now());
}

int NbDaysForInterval(double seconds)
{
    return int(seconds / 86400.0);
}

double WaitSecs(double seconds)
{
    const MonotonicTime start = MonotonicClock::now();
    // NaN fails this comparison, so it never reaches the conversion to an integer duration.
    if (seconds > 0.0) {
        // The distance to the last representable instant caps the wait, so the addition below
        // cannot overflow.
        const MonotonicClock::duration room = MonotonicClock::duration::max() - start.time_since_epoch();
        const MonotonicTime deadline = start + std::min(secondsToDuration(seconds), room);
        const std::int64_t deadlineNs = deadline.time_since_epoch().count();
        // tv_nsec must stay below one second: 2,500,000,000 ns splits into 2 s and 500,000,000 ns.
        const timespec until{time_t(deadlineNs / 1'000'000'000), long(deadlineNs % 1'000'000'000)};
        // Resume toward the same absolute deadline after a signal; any other error ends the wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    return GetSecsSince(start);
}

double GetMachAbsoluteTimeClockFrequency()
{
    // Time stamps are nanosecond counts of CLOCK_MONOTONIC.
    return kNanosecondsPerSecond;
}

void initComputerTimer(ComputeTimer& timer, double threshold)
{
    timer = ComputeTimer{};
    timer.threshold = threshold;
}

void updateComputerTimer(ComputeTimer& timer, double start)
{
    // start must come from the same start time; an InitStartTime() in between would falsify the
    // interval.
    updateComputerTimerWithInterval(timer, GetSecsSinceStartTime() - start);
}

void updateComputerTimerWithInterval(ComputeTimer& timer, double interval)
{
    // Counted first, because the count serves as the 1-based index of this sample.
    timer.count += 1;
    // Strict comparisons: on ties the earliest sample keeps the index.
    if (interval > timer.max) {
        timer.max = interval;
        timer.maxIndex = timer.count;
    }
    // min starts at infinity, so the first finite sample sets it. max starts at 0.0, so maxIndex
    // stays -1 until an interval above zero arrives.
    if (timer.min > interval) {
        timer.min = interval;
        timer.minIndex = timer.count;
    }
    if (interval > timer.threshold)
        timer.overThreshold += 1;
    timer.sum += interval;
    timer.sumsq += interval * interval;
}

void logComputerTimer(const ComputeTimer& timer, const QString& title)
{
    const IntervalStatistics statistics = statisticsOf(timer);
    const char* plusMinus = "\xC2\xB1";
    const float percentOver = timer.count > 0 ? 100.0f * float(timer.overThreshold) / float(timer.count) : 0.0f;
    appLog(QStringLiteral("Time for %1").arg(title));
    appLog(QString::asprintf("\t# Samples = %u", unsigned(timer.count)));
    appLog(QString::asprintf("\t[mean %s std] = %f %s %f", plusMinus, statistics.mean, plusMinus,
                             statistics.deviation));
    appLog(QString::asprintf("\t[min,max] = [%f,%f]", timer.min, timer.max));
    appLog(QString::asprintf("\tMin-Max Index = %d-%d", timer.minIndex, timer.maxIndex));
    appLog(QString::asprintf("\tSamples that exceed %f = %d (%.2f%%)", timer.threshold, timer.overThreshold,
                             double(percentOver)));
}

void infoComputerTimer(const ComputeTimer& timer, int& count, int& overThreshold, float& min, float& max,
                       float& mean, float& standardDeviation)
{
    const IntervalStatistics statistics = statisticsOf(timer);
    count = timer.count;
    overThreshold = timer.overThreshold;
    min = float(timer.min);
    max = float(timer.max);
    mean = float(statistics.mean);
    // Equal samples can leave a tiny positive variance through rounding; equal extremes therefore
    // report exactly zero.
    standardDeviation = timer.min == timer.max ? 0.0f : float(statistics.deviation);
}

signed char setRealtimePriority(signed char enable, double period, unsigned int computationTenths)
{
    // Static, because the restoring call needs the policy saved by an earlier raising call.
    static RealtimeScheduler scheduler(systemSchedulingBackend());
    return scheduler.setRealtimePriority(enable, period, computationTenths);
}

}  // namespace tp
