/*
 * Owns the network, USB and serial tables and answers lookups by device name across them.
 * Construction loads each table once. Both lookups walk the same inOrder sequence and stop at the
 * first table with an answer, so that order decides between devices of the same name.
 */
#include "devices/tables/DeviceTables.h"

namespace tp {

DeviceTables::DeviceTables()
    : DeviceTables(std::make_unique<NetworkDevicesDataSource>(), std::make_unique<USBDevicesDataSource>(),
                   std::make_unique<SerialDevicesDataSource>())
{
}

DeviceTables::DeviceTables(std::unique_ptr<NetworkDevicesDataSource> network,
                           std::unique_ptr<USBDevicesDataSource> usb,
                           std::unique_ptr<SerialDevicesDataSource> serial)
    : networkDevices(std::move(network)), usbDevices(std::move(usb)), serialDevices(std::move(serial))
{
    // Loading calls virtual methods of the finished tables, so it happens here and not in their
    // constructors. The three pointers must not be null.
    for (DeviceTable* table : inOrder())
        table->awakeFromNib();
}

DeviceTables::~DeviceTables() = default;

std::array<DeviceTable*, 3> DeviceTables::inOrder() const
{
    return {networkDevices.get(), usbDevices.get(), serialDevices.get()};
}

IODeviceController* DeviceTables::getControllerForDevice(const QString& deviceName)
{
    // A table without a controller for the name passes the question on, even if it lists the
    // device. The entry lookup below goes by listed rows instead, so the two answers for one name
    // need not come from the same table.
    for (DeviceTable* table : inOrder())
        if (IODeviceController* controller = table->getControllerForDevice(deviceName))
            return controller;
    return nullptr;
}

std::optional<Dictionary> DeviceTables::getPropertiesForDevice(const QString& deviceName) const
{
    for (const DeviceTable* table : inOrder())
        if (std::optional<Dictionary> entry = table->getPropertiesForDevice(deviceName))
            return entry;
    return std::nullopt;
}

}  // namespace tp
