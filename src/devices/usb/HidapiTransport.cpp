/*
 * Implements the HID transport on hidapi: listed devices are copied into plain records, and a
 * record's path later opens the device. The opened handle belongs to one object, which closes it
 * when destroyed; copying is disabled so it is not closed twice.
 */
#include "devices/usb/HidapiTransport_p.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <array>

namespace tp {

namespace {

class HidapiDevice final : public HIDDevice {
public:
    explicit HidapiDevice(hid_device* device) : device(device) {}
    ~HidapiDevice() override { hid_close(device); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    int writeOutputReport(std::uint8_t reportID, const std::uint8_t* data, std::size_t length) override
    {
        // hidapi takes the report number as the first byte (0 for a device without numbered reports).
        std::array<unsigned char, 65> report{};
        // One byte is kept for the report number, so at most 64 data bytes go out. For 8 data
        // bytes, 9 are written, and the count returned includes the report number.
        length = std::min(length, report.size() - 1);
        report[0] = reportID;
        std::copy_n(data, length, report.begin() + 1);
        return hid_write(device, report.data(), length + 1);
    }

    int readInputReport(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        return hid_read_timeout(device, buffer, size, timeoutMs);
    }

private:
    hid_device* device;
};

}  // namespace

int HidapiTransport::attachedDevices(std::vector<HIDDeviceInfo>& devices)
{
    devices.clear();
    if (hid_init() != 0)
        return -1;
    hid_device_info* all = hid_enumerate(0, 0);
    for (const hid_device_info* info = all; info; info = info->next)
        devices.push_back({info->path ? info->path : "", info->vendor_id, info->product_id});
    // The records hold their own copies of the paths, so the list can be freed here.
    hid_free_enumeration(all);
    return 0;
}

std::unique_ptr<HIDDevice> HidapiTransport::open(const HIDDeviceInfo& device)
{
    if (hid_init() != 0)
        return nullptr;
    hid_device* opened = hid_open_path(device.path.c_str());
    if (!opened)
        return nullptr;
    return std::make_unique<HidapiDevice>(opened);
}

}  // namespace tp
