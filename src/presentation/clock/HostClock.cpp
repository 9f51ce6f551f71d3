/*
 * Reads time and sleeps through whichever clock is installed at that moment, falling back to the
 * monotonic one, and measures elapsed seconds from it.
 */
#include "presentation/clock/HostClock.h"

#include "presentation/gl/PresentationState_p.h"

namespace tp {

namespace {

class MonotonicHostClock final : public HostClock {
public:
    MonotonicTime now() override { return MonotonicClock::now(); }
    void sleep(double seconds) override { WaitSecs(seconds); }
};

MonotonicHostClock monotonicClock;

}  // namespace

HostClock& hostClock()
{
    HostClock* installed = presentationState.clock.installed;
    return installed ? *installed : static_cast<HostClock&>(monotonicClock);
}

void setHostClock(HostClock* clock)
{
    // Only the pointer is kept, so the clock must outlive its use here.
    presentationState.clock.installed = clock;
}

double hostSecsSinceStartTime()
{
    // Called for its effect of setting the start time; its result is dropped.
    if (!GetStartTime())
        GetSecsSinceStartTime();
    return GetSecsSinceStartTimeForDate(hostClock().now());
}

double hostSecsSince(MonotonicTime date)
{
    return std::chrono::duration<double>(hostClock().now() - date).count();
}

}  // namespace tp
