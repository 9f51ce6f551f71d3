#pragma once
// The three device tables of the preferences, held together for the application: it restores and
// stores their lists with the preferences and asks them for a device's controller and entry by the
// device's name. They answer in the order network, USB, serial: the first table that knows the
// name answers.

#include "devices/tables/NetworkDevicesDataSource.h"
#include "devices/tables/SerialDevicesDataSource.h"
#include "devices/tables/USBDevicesDataSource.h"

namespace tp {

class DeviceTables {
public:
    // The three tables on the main thread's timers, each loaded (scanned) once.
    DeviceTables();
    // Tables made by the caller (tests give them their own timers); they are loaded here.
    DeviceTables(std::unique_ptr<NetworkDevicesDataSource> network, std::unique_ptr<USBDevicesDataSource> usb,
                 std::unique_ptr<SerialDevicesDataSource> serial);
    ~DeviceTables();
    DeviceTables(const DeviceTables&) = delete;
    DeviceTables& operator=(const DeviceTables&) = delete;

    // The device's controller from the first table that has one, or null. Not owned.
    IODeviceController* getControllerForDevice(const QString& deviceName);
    // The device's entry from the first table that lists it, or none.
    std::optional<Dictionary> getPropertiesForDevice(const QString& deviceName) const;

    NetworkDevicesDataSource& network() { return *networkDevices; }
    USBDevicesDataSource& usb() { return *usbDevices; }
    SerialDevicesDataSource& serial() { return *serialDevices; }

private:
    // The tables in the order they are asked.
    std::array<DeviceTable*, 3> inOrder() const;

    std::unique_ptr<NetworkDevicesDataSource> networkDevices;
    std::unique_ptr<USBDevicesDataSource> usbDevices;
    std::unique_ptr<SerialDevicesDataSource> serialDevices;
};

}  // namespace tp
