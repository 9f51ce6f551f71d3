#pragma once
// The application's table of input devices: one entry per registered HID device with its type,
// product name, position and the user's enabled and default choices, beside the device record the
// response input binds. The application owns one table for the life of the process.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>
#include <vector>

namespace tp {

struct HIDDeviceRecord;

class InputDeviceTable {
public:
    // The saved preference list "inputDevices": entries with "DeviceType", "DeviceProduct",
    // "DeviceIndex", "DeviceEnabled" and "DeviceDefault" that new entries take their choices from.
    void setSavedDevices(const Array& inputDevices) { saved = inputDevices; }

    int getInputDeviceCount() const { return int(records.size()); }
    // True when index is inside the table and the entry is enabled; then device is set.
    bool getValidInputDeviceAtIndex(unsigned index, HIDDeviceRecord*& device) const;
    bool isDeviceDefaultAtIndex(unsigned index) const;
    // Appends an entry ("GamePad" is stored as "Gamepad") with the saved choices of the device; the
    // device record of entry i is kept at place i, however many devices there are.
    bool addInputDevice(const QString& type, const QString& productName, HIDDeviceRecord* device);
    void clear();

    // The saved choices of a device: those of the first saved entry with the same "DeviceType",
    // "DeviceProduct" and "DeviceIndex". A device never saved is enabled, and it is the default of its
    // type only when that type has no default yet (so a new account answers with its first keyboard).
    bool hasDeviceBeenEnabled(const Dictionary& entry) const;
    bool isDeviceDefault(const Dictionary& entry) const;

    // An edit of the preferences' table, by column: "DeviceEnabled" sets the flag (clearing the
    // default with it), "DeviceDefault" YES makes the row the one enabled default of its type, NO
    // clears it; any other column, or a row outside the table, is ignored. True when the edit applied.
    bool setObjectValue(const Value& value, const QString& column, int row);

    // The entries, in table order.
    const Array& entries() const { return table; }

private:
    std::optional<Dictionary> savedEntry(const Dictionary& entry) const;
    bool becomesTypeDefault(const Dictionary& entry) const;
    static bool typeHasDefault(const QString& type, const Array& entries);

    Array table;
    std::vector<HIDDeviceRecord*> records;
    Array saved;
};

// The application's table.
InputDeviceTable& inputDeviceTable();

}  // namespace tp
