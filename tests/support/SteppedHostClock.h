#pragma once
// A host clock that stands still until it sleeps: each sleep advances it by exactly that long, so
// waits, reaction times and movie times are exact and a test's time costs no real time. Installed
// for the life of the object.

#include "presentation/clock/HostClock.h"

namespace tp::test {

class SteppedHostClock final : public HostClock {
public:
    // Starts at the real now, after the run's start time (set here when none is set yet).
    SteppedHostClock() : current((GetSecsSinceStartTime(), MonotonicClock::now())) { setHostClock(this); }
    ~SteppedHostClock() override { setHostClock(nullptr); }
    SteppedHostClock(const SteppedHostClock&) = delete;
    SteppedHostClock& operator=(const SteppedHostClock&) = delete;

    MonotonicTime now() override { return current; }
    void sleep(double seconds) override
    {
        if (seconds > 0.0)
            current += secondsToDuration(seconds);
    }

private:
    MonotonicTime current;
};

}  // namespace tp::test
