#pragma once
// The timers of the device tables' live tests: a test starts and stops one second after its button
// (a delayed perform) and polls its device on a repeating timer, all on the main thread. The
// tables reach them through this interface, so their tests can run the steps one by one and check
// the delays.

#include <functional>
#include <memory>

namespace tp {

class DeviceTestTimers {
public:
    virtual ~DeviceTestTimers() = default;
    // Runs the action once, the given seconds from now.
    virtual void performAfter(double seconds, std::function<void()> action) = 0;
    // Runs the action every interval until the timer is invalidated; the timer's handle (>= 0).
    virtual int scheduledTimer(double interval, std::function<void()> action) = 0;
    // Stops a repeating timer; nothing for -1 or a timer already stopped.
    virtual void invalidate(int timer) = 0;
};

// Timers of the main thread's event loop. Destroying them cancels whatever has not run yet.
std::unique_ptr<DeviceTestTimers> mainLoopDeviceTestTimers();

}  // namespace tp
