#include "devices/usb/USBDevices.h"

#include "model/files/Log.h"

namespace tp {

namespace {

using DeviceList = std::vector<std::unique_ptr<USBDeviceInterface>>;

QString ids(long vendor, long product)
{
    return QStringLiteral("(%1/%2)").arg(vendor, 0, 16).arg(product, 0, 16);
}

QString code(int error)
{
    return QStringLiteral("%1").arg(unsigned(error), 8, 16, QLatin1Char('0'));
}

}  // namespace

bool usbDeviceConnected(int vendor, int product)
{
    DeviceList devices;
    if (usbTransport().attachedDevices(devices) != kUSBSuccess) {
        appLog(QStringLiteral("Can't obtain an IO iterator"));
        return false;
    }
    for (const auto& device : devices)
        if (device->vendorID() == vendor && device->productID() == product)
            return true;
    return false;
}

bool usbOpenDevice(long vendor, long product, std::unique_ptr<USBDeviceInterface>& device)
{
    DeviceList devices;
    const int listed = usbTransport().attachedDevices(devices);
    if (listed == kUSBNoSession) {
        appLog(QStringLiteral("Couldn't create a master I/O Kit port for USB device %1").arg(ids(vendor, product)));
        return false;
    }
    if (listed != kUSBSuccess) {
        appLog(QStringLiteral("Couldn't get matching services for USB device %1").arg(ids(vendor, product)));
        return false;
    }
    for (auto& candidate : devices) {
        if (candidate->vendorID() != vendor)
            continue;
        if (candidate->productID() != product) {
            appLog(QStringLiteral("Found unwanted device (vendor = %1, product = %2)")
                       .arg(candidate->vendorID())
                       .arg(candidate->productID()));
            candidate.reset();
            continue;
        }
        if (candidate->open() != kUSBSuccess) {
            candidate.reset();
            appLog(QStringLiteral("Unable to open device for USB device %1").arg(ids(vendor, product)));
            return false;
        }
        if (ConfigureDevice(*candidate) != 0) {
            candidate->close();
            candidate.reset();
            appLog(QStringLiteral("Unable to configure device for USB device %1").arg(ids(vendor, product)));
            return false;
        }
        device = std::move(candidate);
        return true;
    }
    return false;
}

int ConfigureDevice(USBDeviceInterface& device)
{
    if (device.configurationCount() <= 0)
        return -1;
    int value = 0;
    if (const int error = device.configurationValue(0, value); error != kUSBSuccess) {
        appLog(QStringLiteral("Couldn't get configuration descriptor for index %1 (err = %2)").arg(0).arg(code(error)));
        return -1;
    }
    if (const int error = device.setConfiguration(value); error != kUSBSuccess) {
        appLog(QStringLiteral("Couldn't set configuration to value %1 (err = %2)").arg(value).arg(code(error)));
        return -1;
    }
    return 0;
}

void usbCloseDevice(std::unique_ptr<USBDeviceInterface>& device)
{
    if (!device)
        return;
    device->close();
    device.reset();
}

bool unloadAppleUSBCDCDriver(long vendor, long product)
{
    DeviceList devices;
    if (usbTransport().attachedDevices(devices) != kUSBSuccess)
        return true;  // nothing that could be listed can be held; the search for the device says more
    bool free = true;
    for (const auto& device : devices) {
        if (device->vendorID() != vendor || device->productID() != product)
            continue;
        free = free && device->open() == kUSBSuccess && device->detachKernelDrivers() == kUSBSuccess;
        device->close();
    }
    return free;
}

}  // namespace tp
