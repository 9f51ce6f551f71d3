#pragma once
// The USB bus through libusb-1.0: devices listed from one libusb context made on first use and kept
// for the life of the process (interfaces handed out may outlive any owner of the bus).

#include "devices/usb/USBTransport.h"

struct libusb_context;

namespace tp {

class LibusbTransport final : public USBTransport {
public:
    int attachedDevices(std::vector<std::unique_ptr<USBDeviceInterface>>& devices) override;

private:
    libusb_context* context = nullptr;
};

}  // namespace tp
