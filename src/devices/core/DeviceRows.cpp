/*
 * Converts between live device rows and the list the preferences store, and offers a log
 * description and a lookup by name. Controllers are lost on the way through storage: storing takes
 * only the entries, and reading back leaves each controller null for the table to fill.
 */
#include "devices/core/DeviceRows_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/core/DeviceStatus_p.h"

#include <QStringList>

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

QString describeDeviceList(const Array& stored)
{
    QStringList described;
    for (const Value& element : stored) {
        const Dictionary entry = element.toDictionary();
        QStringList facts;
        if (entry.contains(deviceKey(DeviceKey::DeviceUse)))
            facts << entry.stringValue(deviceKey(DeviceKey::DeviceUse));
        if (entry.contains(deviceKey(DeviceKey::DeviceStatus)))
            facts << deviceStatusWords(entry.intValue(deviceKey(DeviceKey::DeviceStatus)));
        // Always added, unlike use and status, so the parentheses are never empty even for an
        // entry with neither.
        facts << (entry.boolValue(deviceKey(DeviceKey::DeviceDefault)) ? QStringLiteral("used")
                                                                        : QStringLiteral("not used"));
        described << QStringLiteral("#%1 '%2' (%3)")
                         .arg(entry.stringValue(deviceKey(DeviceKey::DeviceIndex)),
                              entry.stringValue(deviceKey(DeviceKey::DeviceProduct)), facts.join(QStringLiteral(", ")));
    }
    return described.isEmpty() ? QStringLiteral("none") : described.join(QStringLiteral("; "));
}

// Gives a pointer into the caller's vector, so it holds only until rows are added or removed. With
// duplicate names the earliest row is found.
DeviceRow* findDeviceRow(std::vector<DeviceRow>& rows, const QString& deviceName)
{
    const QString& product = deviceKey(DeviceKey::DeviceProduct);
    for (DeviceRow& row : rows)
        if (row.entry.stringValue(product) == deviceName)
            return &row;
    return nullptr;
}

}  // namespace tp
