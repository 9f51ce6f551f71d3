#pragma once
// HID devices through hidapi's hidraw backend (/dev/hidraw*; the user needs read and write access to
// the device node, which a udev rule grants).

#include "devices/usb/HIDTransport.h"

namespace tp {

class HidapiTransport final : public HIDTransport {
public:
    int attachedDevices(std::vector<HIDDeviceInfo>& devices) override;
    std::unique_ptr<HIDDevice> open(const HIDDeviceInfo& device) override;
};

}  // namespace tp
