#include "devices/usb/LibusbTransport_p.h"

#include <libusb.h>

namespace tp {

namespace {

// A generous bound for one control request: a colorimeter answers a measurement request only once
// its integration is over.
constexpr unsigned kControlTimeoutMs = 10000;

class LibusbDevice final : public USBDeviceInterface {
public:
    LibusbDevice(libusb_device* device, const libusb_device_descriptor& descriptor)
        : device(libusb_ref_device(device)), descriptor(descriptor)
    {
    }
    ~LibusbDevice() override
    {
        close();
        libusb_unref_device(device);
    }

    int vendorID() const override { return descriptor.idVendor; }
    int productID() const override { return descriptor.idProduct; }
    int releaseNumber() const override { return descriptor.bcdDevice; }
    int configurationCount() const override { return descriptor.bNumConfigurations; }

    int open() override { return handle ? kUSBSuccess : libusb_open(device, &handle); }
    void close() override
    {
        if (handle)
            libusb_close(handle);
        handle = nullptr;
    }

    int configurationValue(int index, int& value) override
    {
        libusb_config_descriptor* configuration = nullptr;
        const int result = libusb_get_config_descriptor(device, std::uint8_t(index), &configuration);
        if (result != LIBUSB_SUCCESS)
            return result;
        value = configuration->bConfigurationValue;
        libusb_free_config_descriptor(configuration);
        return kUSBSuccess;
    }

    int setConfiguration(int value) override
    {
        return handle ? libusb_set_configuration(handle, value) : LIBUSB_ERROR_INVALID_PARAM;
    }

    int detachKernelDrivers() override
    {
        if (!handle)
            return LIBUSB_ERROR_INVALID_PARAM;
        libusb_config_descriptor* configuration = nullptr;
        const int found = libusb_get_active_config_descriptor(device, &configuration);
        if (found == LIBUSB_ERROR_NOT_FOUND)
            return kUSBSuccess;  // unconfigured: no interface a driver could hold
        if (found != LIBUSB_SUCCESS)
            return found;
        int result = kUSBSuccess;
        for (int interface = 0; interface < configuration->bNumInterfaces && result == kUSBSuccess; ++interface) {
            const int active = libusb_kernel_driver_active(handle, interface);
            if (active == 1)
                result = libusb_detach_kernel_driver(handle, interface);
            else if (active < 0 && active != LIBUSB_ERROR_NOT_SUPPORTED)
                result = active;
        }
        libusb_free_config_descriptor(configuration);
        return result;
    }

    int controlTransfer(const USBControlRequest& request) override
    {
        if (!handle)
            return LIBUSB_ERROR_INVALID_PARAM;
        return libusb_control_transfer(handle, request.requestType, request.request, request.value,
                                       request.index, request.data, request.length, kControlTimeoutMs);
    }

private:
    libusb_device* device;
    libusb_device_descriptor descriptor;
    libusb_device_handle* handle = nullptr;
};

}  // namespace

int LibusbTransport::attachedDevices(std::vector<std::unique_ptr<USBDeviceInterface>>& devices)
{
    devices.clear();
    if (!context && libusb_init(&context) != LIBUSB_SUCCESS) {
        context = nullptr;
        return kUSBNoSession;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0)
        return int(count);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS)
            devices.push_back(std::make_unique<LibusbDevice>(list[i], descriptor));
    }
    libusb_free_device_list(list, 1);
    return kUSBSuccess;
}

}  // namespace tp
