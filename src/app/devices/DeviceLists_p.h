#pragma once
// The workstation's response and trigger devices as the designer offers them: the registered HID
// response devices of the input-device table, and the I/O devices of the serial, USB and network
// tables. Every response and trigger menu is built from these lists, and the runner finds a named
// device's controller and entry through them. Main thread only.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class DeviceTable;
class DeviceTables;
class IODeviceController;
class InputDeviceTable;

class DeviceLists {
public:
    // The type every button box is listed under.
    static inline const QString buttonBoxType = QStringLiteral("Button Box");

    // Neither is owned; the device tables may be null (then no I/O device is offered).
    DeviceLists(InputDeviceTable& inputDevices, DeviceTables* ioDevices);

    // The "DeviceType" of every enabled HID device in table order (once per device), then "Button
    // Box" when it is not listed yet.
    QStringList getValidInputDevicesList() const;
    // The list above followed by "USB", "Serial" and "Network".
    QStringList getValidIODevicesList() const;
    // The device choices of one type: {"devName": "#index: product", "default": flag}. The five
    // response types list their enabled HID devices ("default" their default flag); "Serial",
    // "USB" and "Network" the checked entries of their table ("default" any non-zero status); any
    // other type the checked serial, then USB, entries of that use.
    Array getValidInputDevicesListforType(const QString& type) const;
    // Appends a choice for every checked entry of a table list whose "DeviceUse" is the use.
    static void AddGenericDevice(const Array& deviceList, const QString& use, Array& target);
    // {"Name": product, "IsEnabled": checked} of every USB, then serial, then network entry.
    Array getAllEnabledIODdevices() const;
    // From the network, then USB, then serial table; null or none when no table knows the name.
    IODeviceController* getControllerForDevice(const QString& deviceName) const;
    std::optional<Dictionary> getPropertiesForDevice(const QString& deviceName) const;

    // The name under which experiments store a device: "#index: product".
    static QString deviceName(const Dictionary& entry);
    // The five HID response types.
    static bool isResponseType(const QString& type);

    InputDeviceTable& inputDeviceTable() const { return inputs; }

private:
    Array tableList(const QString& type) const;

    InputDeviceTable& inputs;
    DeviceTables* tables;
};

}  // namespace tp
