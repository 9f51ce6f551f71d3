#include "presentation/clock/HostClock.h"

namespace tp {

namespace {

class MonotonicHostClock final : public HostClock {
public:
    MonotonicTime now() override { return MonotonicClock::now(); }
    void sleep(double seconds) override { WaitSecs(seconds); }
};

MonotonicHostClock monotonicClock;
HostClock* installed = nullptr;

}  // namespace

HostClock& hostClock()
{
    return installed ? *installed : static_cast<HostClock&>(monotonicClock);
}

void setHostClock(HostClock* clock)
{
    installed = clock;
}

double hostSecsSinceStartTime()
{
    if (!GetStartTime())
        GetSecsSinceStartTime();
    return GetSecsSinceStartTimeForDate(hostClock().now());
}

double hostSecsSince(MonotonicTime date)
{
    return std::chrono::duration<double>(hostClock().now() - date).count();
}

}  // namespace tp
