/*
 * Runs the delayed and repeating steps of device tests on Qt timers. One context object ties them
 * together: single shots are bound to it and repeating timers are its children, so destroying it
 * cancels both. Repeating timers are reached through integer handles.
 */
#include "devices/tables/DeviceTestTimers.h"

#include <QObject>
#include <QTimer>

#include <cmath>
#include <map>

namespace tp {

namespace {

int milliseconds(double seconds)
{
    // Rounds rather than truncates, so a product just under a whole number does not lose a
    // millisecond; 0.1 seconds gives 100.
    return int(std::lround(seconds * 1000.0));
}

class MainLoopTimers final : public DeviceTestTimers {
public:
    void performAfter(double seconds, std::function<void()> action) override
    {
        // The context object cancels the perform when these timers go.
        QTimer::singleShot(milliseconds(seconds), &context, std::move(action));
    }
    int scheduledTimer(double interval, std::function<void()> action) override
    {
        auto* timer = new QTimer(&context);
        QObject::connect(timer, &QTimer::timeout, &context, std::move(action));
        timer->start(milliseconds(interval));
        timers.emplace(next, timer);
        return next++;
    }
    void invalidate(int handle) override
    {
        const auto found = timers.find(handle);
        if (found == timers.end())
            return;
        found->second->stop();
        // Deleted later because a timer may be invalidated from its own timeout action, when
        // deleting it directly would destroy the sender in mid-signal.
        found->second->deleteLater();
        timers.erase(found);
    }

private:
    QObject context;
    std::map<int, QTimer*> timers;  // owned by the context
    // Handles count up from 0 and are not reused, so a stale handle cannot stop a newer timer, and
    // -1 matches none.
    int next = 0;
};

}  // namespace

std::unique_ptr<DeviceTestTimers> mainLoopDeviceTestTimers()
{
    return std::make_unique<MainLoopTimers>();
}

}  // namespace tp
