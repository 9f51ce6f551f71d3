/*
 * Keeps the registered input devices as two parallel sequences, the property-list entries and the
 * record pointers. Both grow in addInputDevice and are emptied in clear, so one index serves both.
 * New entries take their enabled and default flags from the saved preferences, which therefore
 * have to be set before devices are added.
 */
#include "presentation/input/InputDeviceTable.h"


namespace tp {

bool InputDeviceTable::getValidInputDeviceAtIndex(unsigned index, HIDDeviceRecord*& device) const
{
    // The bounds test comes first, so at() is not reached with an index past the end. On failure
    // device keeps the caller's value.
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
    const QString storedType = type == "GamePad" ? QStringLiteral("Gamepad") : type;
    // The index is taken before the append and counts devices of all types: a mouse added first
    // stores 0 and a keyboard added next stores 1.
    Dictionary entry{{"DeviceType", storedType},
                     {"DeviceProduct", productName},
                     {"DeviceIndex", int(records.size())}};
    entry.setValue(QStringLiteral("DeviceEnabled"), hasDeviceBeenEnabled(entry));
    // Worked out before the entry joins the table, so it is compared only with earlier devices.
    // With no saved keyboards, the first of two becomes the default and the second does not.
    entry.setValue(QStringLiteral("DeviceDefault"), isDeviceDefault(entry) || becomesTypeDefault(entry));
    table.append(entry);
    records.push_back(device);
    return true;
}

std::optional<Dictionary> InputDeviceTable::savedEntry(const Dictionary& entry) const
{
    for (const Value& value : saved) {
        const Dictionary candidate = value.toDictionary();
        // The differing fallbacks keep two entries that both lack an index from matching each
        // other.
        if (candidate.stringValue("DeviceType") == entry.stringValue("DeviceType")
            && candidate.stringValue("DeviceProduct") == entry.stringValue("DeviceProduct")
            && candidate.intValue("DeviceIndex", -1) == entry.intValue("DeviceIndex", -2))
            return candidate;
    }
    return std::nullopt;
}

bool InputDeviceTable::hasDeviceBeenEnabled(const Dictionary& entry) const
{
    const std::optional<Dictionary> stored = savedEntry(entry);
    return !stored || stored->boolValue("DeviceEnabled", true);
}

bool InputDeviceTable::isDeviceDefault(const Dictionary& entry) const
{
    const std::optional<Dictionary> stored = savedEntry(entry);
    return stored && stored->boolValue("DeviceDefault");
}

bool InputDeviceTable::typeHasDefault(const QString& type, const Array& entries)
{
    for (const Value& value : entries) {
        const Dictionary other = value.toDictionary();
        if (other.stringValue("DeviceType") == type && other.boolValue("DeviceDefault"))
            return true;
    }
    return false;
}

bool InputDeviceTable::becomesTypeDefault(const Dictionary& entry) const
{
    // Only a device the user has never been asked about: a saved choice, even "not default", stands.
    if (savedEntry(entry))
        return false;
    const QString type = entry.stringValue("DeviceType");
    // A default saved for the type counts even when that device is not attached now, so a new
    // device does not take its place.
    return !typeHasDefault(type, saved) && !typeHasDefault(type, table);
}

bool InputDeviceTable::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= table.count())
        return false;
    Dictionary entry = table.at(row).toDictionary();
    if (column == QLatin1String("DeviceEnabled")) {
        entry.setValue(column, value.toBool());
        if (!value.toBool())
            entry.setValue(QStringLiteral("DeviceDefault"), false);
        return true;
    }
    if (column != QLatin1String("DeviceDefault"))
        return false;
    if (value.toBool()) {
        // One default per type, and a default is always enabled.
        const QString type = entry.stringValue("DeviceType");
        for (const Value& other : table)
            if (other.toDictionary().stringValue("DeviceType") == type)
                other.toDictionary().setValue(column, false);
        entry.setValue(QStringLiteral("DeviceEnabled"), true);
    }
    entry.setValue(column, value.toBool());
    return true;
}

void InputDeviceTable::clear()
{
    // The saved choices are kept, so devices registered again after a refresh get them back.
    table.clear();
    records.clear();
}

InputDeviceTable& inputDeviceTable()
{
    static InputDeviceTable table;
    return table;
}

}  // namespace tp
