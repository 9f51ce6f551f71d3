#include "devices/core/DeviceRows_p.h"

#include "devices/core/DeviceKeys_p.h"

namespace tp {

Array storedDeviceList(const std::vector<DeviceRow>& rows)
{
    Array list;
    list.reserve(static_cast<qsizetype>(rows.size()));
    for (const DeviceRow& row : rows)
        list.append(row.entry);
    return list;
}

std::vector<DeviceRow> deviceRowsFromStoredList(const Array& stored)
{
    std::vector<DeviceRow> rows;
    for (const Value& element : stored)
        if (element.isDictionary())
            rows.push_back(DeviceRow{element.toDictionary().deepMutableCopy(), nullptr});
    return rows;
}

DeviceRow* findDeviceRow(std::vector<DeviceRow>& rows, const QString& deviceName)
{
    const QString& product = deviceKey(DeviceKey::DeviceProduct);
    for (DeviceRow& row : rows)
        if (row.entry.stringValue(product) == deviceName)
            return &row;
    return nullptr;
}

}  // namespace tp
