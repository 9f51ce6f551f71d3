#pragma once
// HID devices as the button box driver sees them: the attached devices with their vendor and product
// identifiers, each of which can be opened to write output reports and read input reports. The real
// devices are reached through hidapi's hidraw backend (HidapiTransport); tests register a fake.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tp {

struct HIDDeviceInfo {
    std::string path;  // what open takes
    int vendorID = 0;
    int productID = 0;
};

// One open device; destroying it closes it. Writes and reads may come from different threads (a
// reader thread reads while the caller writes commands).
class HIDDevice {
public:
    virtual ~HIDDevice() = default;
    // Sends one output report; the bytes written, or -1.
    virtual int writeOutputReport(std::uint8_t reportID, const std::uint8_t* data, std::size_t length) = 0;
    // Waits up to timeoutMs for one input report and copies it into buffer; the bytes read, 0 when
    // none came in time, -1 when the device can no longer be read.
    virtual int readInputReport(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
};

class HIDTransport {
public:
    virtual ~HIDTransport() = default;
    // Every attached HID device; 0, or -1 when the devices could not be listed.
    virtual int attachedDevices(std::vector<HIDDeviceInfo>& devices) = 0;
    // Opens a listed device; null when it cannot be opened.
    virtual std::unique_ptr<HIDDevice> open(const HIDDeviceInfo& device) = 0;
};

// The registered transport, or hidapi's when none is registered.
HIDTransport& hidTransport();
// Registers a transport (not owned); null restores hidapi's.
void setHIDTransport(HIDTransport* transport);

}  // namespace tp
