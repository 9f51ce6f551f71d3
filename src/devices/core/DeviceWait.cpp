#include "devices/core/DeviceWait.h"

#include "model/timing/Timing.h"

#include <atomic>

namespace tp {

namespace {
// Atomic because the button box's reader thread waits too.
std::atomic<DeviceWait*> registeredWait{nullptr};
}

double deviceWait(double seconds)
{
    DeviceWait* wait = registeredWait.load(std::memory_order_acquire);
    return wait ? wait->wait(seconds) : WaitSecs(seconds);
}

void setDeviceWait(DeviceWait* wait)
{
    registeredWait.store(wait, std::memory_order_release);
}

}  // namespace tp
