#pragma once
// The host time of a presentation apart from its frames: what the response waits read and sleep by,
// what a response device stamps a press with, and what a movie's play clock runs on. It is the
// monotonic clock of model/timing; a test may install a clock of its own, such as one whose sleeps
// advance it at once, so that waits, reaction times and movie times are exact whatever the load of
// the machine. The frames themselves are paced and stamped by the FrameClock. Main thread only.

#include "model/timing/Timing.h"

namespace tp {

class HostClock {
public:
    virtual ~HostClock() = default;
    virtual MonotonicTime now() = 0;
    // Lets the given seconds pass (zero, negative or NaN: at once).
    virtual void sleep(double seconds) = 0;
};

// The clock in use: the installed one, else the monotonic clock.
HostClock& hostClock();
// Installs a clock (not owned); null restores the monotonic clock.
void setHostClock(HostClock* clock);

// Seconds from the start time to now on the host clock (the start time is set first when none is).
double hostSecsSinceStartTime();
// Seconds from the given instant to now on the host clock.
double hostSecsSince(MonotonicTime date);

}  // namespace tp
