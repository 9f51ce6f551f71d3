/*
 * Holds the program's choice of HID transport in an atomic pointer; while it is null, callers get
 * one hidapi transport, built on first use.
 */
#include "devices/usb/HIDTransport.h"

#include "devices/usb/HidapiTransport_p.h"

#include <atomic>

namespace tp {

namespace {
std::atomic<HIDTransport*> registered{nullptr};
}

HIDTransport& hidTransport()
{
    static HidapiTransport systemDevices;
    HIDTransport* transport = registered.load(std::memory_order_acquire);
    return transport ? *transport : systemDevices;
}

void setHIDTransport(HIDTransport* transport)
{
    registered.store(transport, std::memory_order_release);
}

}  // namespace tp
