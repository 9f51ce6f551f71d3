#include "presentation/input/InputDeviceTable.h"

#include "model/files/Log.h"

namespace tp {

bool InputDeviceTable::getValidInputDeviceAtIndex(unsigned index, HIDDeviceRecord*& device) const
{
    if (index >= records.size() || !table.at(qsizetype(index)).toDictionary().boolValue("DeviceEnabled"))
        return false;
    device = records[index];
    return true;
}

bool InputDeviceTable::isDeviceDefaultAtIndex(unsigned index) const
{
    return index < records.size() && table.at(qsizetype(index)).toDictionary().boolValue("DeviceDefault");
}

bool InputDeviceTable::addInputDevice(const QString& type, const QString& productName,
                                      HIDDeviceRecord* device)
{
    if (records.size() >= std::size_t(kMaxDevices)) {
        logWarning("addInputDevice",
                   QStringLiteral("the table holds %1 devices already; '%2' is not registered")
                       .arg(kMaxDevices)
                       .arg(productName));
        return false;
    }
    const QString storedType = type == "GamePad" ? QStringLiteral("Gamepad") : type;
    const int index = int(records.size());
    bool enabled = true;
    bool isDefault = false;
    for (const Value& value : saved) {
        const Dictionary entry = value.toDictionary();
        if (entry.stringValue("DeviceType") == storedType
            && entry.stringValue("DeviceProduct") == productName
            && entry.intValue("DeviceIndex", -1) == index) {
            enabled = entry.boolValue("DeviceEnabled", true);
            isDefault = entry.boolValue("DeviceDefault");
            break;
        }
    }
    table.append(Dictionary{{"DeviceType", storedType},
                            {"DeviceProduct", productName},
                            {"DeviceIndex", index},
                            {"DeviceEnabled", enabled},
                            {"DeviceDefault", isDefault}});
    records.push_back(device);
    return true;
}

void InputDeviceTable::clear()
{
    table.clear();
    records.clear();
}

InputDeviceTable& inputDeviceTable()
{
    static InputDeviceTable table;
    return table;
}

}  // namespace tp
