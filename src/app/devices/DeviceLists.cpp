/*
 * Turns device-table entries into the lists and choices the menus offer. HID entries come from the
 * input-device table and are filtered by "DeviceEnabled"; serial, USB and network entries come
 * from the device tables, where "DeviceDefault" is the check mark and "DeviceStatus" tells the
 * default. Nothing is cached: each call reads the tables again, so a change there shows at the
 * next call. Without device tables the I/O side yields empty results.
 */
#include "app/devices/DeviceLists_p.h"

#include "devices/tables/DeviceTables.h"
#include "presentation/input/InputDeviceTable.h"

namespace tp {

namespace {

constexpr const char* responseTypes[] = {"Mouse", "Keyboard", "Keypad", "Gamepad", "Joystick"};
// This order is the order of the menu entries and of getAllEnabledIODdevices.
constexpr const char* ioTypes[] = {"USB", "Serial", "Network"};
// The caller decides the flag, because HID entries and I/O entries take it from different keys.
Dictionary choice(const Dictionary& entry, bool isDefault)
{
    return Dictionary{{"devName", DeviceLists::deviceName(entry)}, {"default", isDefault}};
}

}  // namespace

DeviceLists::DeviceLists(InputDeviceTable& inputDevices, DeviceTables* ioDevices)
    : inputs(inputDevices), tables(ioDevices)
{
}

// Index 2 and product "Pad" give "#2: Pad". Both parts go in with a single arg call, so a product
// name that itself contains "%1" is kept as it is.
QString DeviceLists::deviceName(const Dictionary& entry)
{
    return QStringLiteral("#%1: %2").arg(entry.value(QStringLiteral("DeviceIndex")).toString(),
                                         entry.stringValue(QStringLiteral("DeviceProduct")));
}

bool DeviceLists::isResponseType(const QString& type)
{
    for (const char* name : responseTypes)
        if (type == QLatin1String(name))
            return true;
    return false;
}

// Types are not merged: two enabled keyboards give "Keyboard" twice.
QStringList DeviceLists::getValidInputDevicesList() const
{
    QStringList list;
    for (const Value& value : inputs.entries()) {
        const Dictionary entry = value.toDictionary();
        if (entry.boolValue(QStringLiteral("DeviceEnabled")))
            list << entry.stringValue(QStringLiteral("DeviceType"));
    }
    if (!list.contains(buttonBoxType))
        list << buttonBoxType;
    return list;
}

QStringList DeviceLists::getValidIODevicesList() const
{
    QStringList list = getValidInputDevicesList();
    for (const char* type : ioTypes)
        list << QLatin1String(type);
    return list;
}

// Any type other than the three I/O names gives an empty list, as does having no tables.
Array DeviceLists::tableList(const QString& type) const
{
    if (!tables)
        return {};
    if (type == QLatin1String("Serial"))
        return tables->serial().getDevicesList();
    if (type == QLatin1String("USB"))
        return tables->usb().getDevicesList();
    if (type == QLatin1String("Network"))
        return tables->network().getDevicesList();
    return {};
}

// Tries the type as a response type, then as an I/O table, and last as a use such as "Button Box".
// The first two return even when they found nothing, so "USB" without checked entries gives an
// empty list and is not looked up as a use.
Array DeviceLists::getValidInputDevicesListforType(const QString& type) const
{
    Array choices;
    if (isResponseType(type)) {
        for (const Value& value : inputs.entries()) {
            const Dictionary entry = value.toDictionary();
            if (entry.boolValue(QStringLiteral("DeviceEnabled"))
                && entry.stringValue(QStringLiteral("DeviceType")) == type)
                choices.append(choice(entry, entry.boolValue(QStringLiteral("DeviceDefault"))));
        }
        return choices;
    }
    for (const char* ioType : ioTypes) {
        if (type != QLatin1String(ioType))
            continue;
        for (const Value& value : tableList(type)) {
            const Dictionary entry = value.toDictionary();
            // An unchecked entry is left out. A checked one with status 0 is offered but not
            // marked as default; several may be marked at once.
            if (entry.boolValue(QStringLiteral("DeviceDefault")))
                choices.append(choice(entry, entry.intValue(QStringLiteral("DeviceStatus")) != 0));
        }
        return choices;
    }
    // A button box answers on a serial port or over USB, never over the network.
    AddGenericDevice(tableList(QStringLiteral("Serial")), type, choices);
    AddGenericDevice(tableList(QStringLiteral("USB")), type, choices);
    return choices;
}

// Appends to what the target already holds, which lets the serial and USB results build up in one
// array.
void DeviceLists::AddGenericDevice(const Array& deviceList, const QString& use, Array& target)
{
    for (const Value& value : deviceList) {
        const Dictionary entry = value.toDictionary();
        if (entry.boolValue(QStringLiteral("DeviceDefault"))
            && entry.stringValue(QStringLiteral("DeviceUse")) == use)
            target.append(choice(entry, entry.intValue(QStringLiteral("DeviceStatus")) != 0));
    }
}

// Unlike the choice lists, this one keeps unchecked entries and reports their state in
// "IsEnabled".
Array DeviceLists::getAllEnabledIODdevices() const
{
    Array list;
    for (const char* type : ioTypes) {
        for (const Value& value : tableList(QLatin1String(type))) {
            const Dictionary entry = value.toDictionary();
            list.append(Dictionary{{"Name", entry.stringValue(QStringLiteral("DeviceProduct"))},
                                   {"IsEnabled", entry.boolValue(QStringLiteral("DeviceDefault"))}});
        }
    }
    return list;
}

IODeviceController* DeviceLists::getControllerForDevice(const QString& deviceName) const
{
    return tables ? tables->getControllerForDevice(deviceName) : nullptr;
}

std::optional<Dictionary> DeviceLists::getPropertiesForDevice(const QString& deviceName) const
{
    return tables ? tables->getPropertiesForDevice(deviceName) : std::nullopt;
}

}  // namespace tp
