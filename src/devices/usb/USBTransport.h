#pragma once
// The USB bus as the device layer sees it: the attached devices, each as an interface that can be
// opened, configured, freed of a kernel driver that holds it, and given control requests on its
// default pipe. The real bus speaks libusb-1.0 (LibusbTransport); tests register a fake bus.

#include <cstdint>
#include <memory>
#include <vector>

namespace tp {

// Results of the transport: 0 or a byte count for success, a negative code for failure (libusb's
// codes on the real bus).
enum USBResult : int {
    kUSBSuccess = 0,
    kUSBNoSession = -1000,  // the bus could not be reached at all
};

// One control request: request type, request code, value, index, length and the data to send or
// to fill (at least length bytes).
struct USBControlRequest {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
    unsigned char* data = nullptr;
};

// One attached device. Destroying the interface releases it, closing it first when it is open.
class USBDeviceInterface {
public:
    virtual ~USBDeviceInterface() = default;

    virtual int vendorID() const = 0;
    virtual int productID() const = 0;
    virtual int releaseNumber() const = 0;
    virtual int configurationCount() const = 0;

    virtual int open() = 0;
    virtual void close() = 0;
    // The configuration value of the configuration at index (0 first) through value.
    virtual int configurationValue(int index, int& value) = 0;
    virtual int setConfiguration(int value) = 0;
    // Frees every interface of the open device from the kernel driver that holds it; success when
    // no kernel driver holds one any more.
    virtual int detachKernelDrivers() = 0;
    // Sends one request on the default pipe of the open device; the bytes transferred or a code.
    virtual int controlTransfer(const USBControlRequest& request) = 0;
};

class USBTransport {
public:
    virtual ~USBTransport() = default;
    // Every attached device, in the bus's order; kUSBNoSession or another code when the devices
    // could not be listed.
    virtual int attachedDevices(std::vector<std::unique_ptr<USBDeviceInterface>>& devices) = 0;
};

// The registered bus, or libusb's when none is registered.
USBTransport& usbTransport();
// Registers a bus (not owned); null restores libusb's.
void setUSBTransport(USBTransport* transport);

}  // namespace tp
