#pragma once
// A USB bus of fake devices, registered as the program's bus while it lives. Each device says how
// it answers (refusals as negative codes, a kernel driver that holds it) and counts what was done
// to it; a peer answers its control requests.

#include "devices/usb/USBTransport.h"

#include <memory>
#include <vector>

namespace tp::test {

// The device end of the control requests.
class FakeUSBPeer {
public:
    virtual ~FakeUSBPeer() = default;
    // The bytes transferred, or a negative code.
    virtual int control(const USBControlRequest& request) = 0;
};

struct FakeUSBDevice {
    int vendor = 0;
    int product = 0;
    int release = 0x0100;
    int configurations = 1;
    int configurationValue = 1;
    // Steps that fail with these codes when they are not 0.
    int openResult = 0;
    int descriptorResult = 0;
    int setConfigurationResult = 0;
    int detachResult = 0;
    // A kernel driver holds an interface: the configuration cannot be set until it is detached.
    bool kernelDriverBound = false;
    FakeUSBPeer* peer = nullptr;  // not owned; null answers every request with success and no data

    // What was done: opens and closes of the device, interfaces alive, the configuration set.
    int opens = 0;
    int closes = 0;
    int liveInterfaces = 0;
    int activeConfiguration = 0;
};

class FakeUSBBus final : public USBTransport {
public:
    FakeUSBBus();
    ~FakeUSBBus() override;
    FakeUSBBus(const FakeUSBBus&) = delete;
    FakeUSBBus& operator=(const FakeUSBBus&) = delete;

    // Attaches a device at the end of the bus's order.
    FakeUSBDevice& attach(int vendor, int product);
    void detachAll() { devices.clear(); }

    // The result of listing the devices (kUSBNoSession, another code, or success).
    int listResult = kUSBSuccess;

    int attachedDevices(std::vector<std::unique_ptr<USBDeviceInterface>>& out) override;

private:
    std::vector<std::shared_ptr<FakeUSBDevice>> devices;
};

}  // namespace tp::test
