#pragma once
// The run's one time base, the blocking wait of every poll loop, interval statistics and the
// real-time scheduling of the run thread.
//
// All times are seconds (double) since one start time, measured on CLOCK_MONOTONIC so that a change
// of the system date during a run never shifts an onset or a reaction time. Wall-clock time is used
// only to log the start as a date.

#include <QString>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace tp {

// A std::chrono clock over CLOCK_MONOTONIC; its instants stand where the system takes a "date" to
// measure an interval from.
struct MonotonicClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};
using MonotonicTime = MonotonicClock::time_point;

// Seconds as a monotonic duration, for "start time plus t seconds".
MonotonicClock::duration secondsToDuration(double seconds);

// Replaces the start time by now and logs "Starting Time = <date>".
void InitStartTime();
// The start time; empty until InitStartTime or the first GetSecsSinceStartTime.
std::optional<MonotonicTime> GetStartTime();
// Seconds from the start time to now; sets the start time first when none is set.
double GetSecsSinceStartTime();
// Seconds from the start time to the given instant (negative when earlier); -1.0 without a start time.
double GetSecsSinceStartTimeForDate(MonotonicTime date);
// Seconds elapsed from the given instant to now.
double GetSecsSince(MonotonicTime date);
// Whole days in an interval of seconds, truncated toward zero.
int NbDaysForInterval(double seconds);

// Sleeps until the given seconds have passed (an absolute deadline, so interruptions never lengthen
// the wait); returns the seconds actually elapsed. Zero, negative or NaN return at once.
double WaitSecs(double seconds);

// Ticks per second of the clock that time stamps are read from.
double GetMachAbsoluteTimeClockFrequency();

// Running statistics of measured intervals (seconds). Sample numbers are 1-based.
struct ComputeTimer {
    double min = std::numeric_limits<double>::infinity();
    double max = 0.0;
    double sum = 0.0;
    double sumsq = 0.0;
    int count = 0;
    int overThreshold = 0;  // intervals strictly above threshold
    double threshold = 0.0;
    int maxIndex = -1;  // sample at which max was last raised
    int minIndex = -1;  // sample at which min was last lowered
};

void initComputerTimer(ComputeTimer& timer, double threshold);
// Adds the interval from start (seconds since the start time) to now.
void updateComputerTimer(ComputeTimer& timer, double start);
void updateComputerTimerWithInterval(ComputeTimer& timer, double interval);
// Writes the statistics to the application log under "Time for <title>".
void logComputerTimer(const ComputeTimer& timer, const QString& title);
void infoComputerTimer(const ComputeTimer& timer, int& count, int& overThreshold, float& min, float& max,
                       float& mean, float& standardDeviation);

// Gives the calling thread a periodic real-time policy (enable non-zero) with the given period in
// seconds and a computation time of computationTenths/10 of it, or restores the policy it had before
// (enable 0). Returns 1 on success, 0 on failure. Raise and lower on the same thread.
signed char setRealtimePriority(signed char enable, double period, unsigned int computationTenths);

}  // namespace tp
