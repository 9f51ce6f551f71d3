#pragma once
// The application's table of input devices: one entry per registered HID device with its type,
// product name, position and the user's enabled and default choices, beside the device record the
// response input binds. The application owns one table for the life of the process.

#include "model/values/PropertyList.h"

#include <QString>

#include <vector>

namespace tp {

struct HIDDeviceRecord;

class InputDeviceTable {
public:
    static constexpr int kMaxDevices = 20;

    // The saved preference list "inputDevices": entries with "DeviceType", "DeviceProduct",
    // "DeviceIndex", "DeviceEnabled" and "DeviceDefault" that new entries take their choices from.
    void setSavedDevices(const Array& inputDevices) { saved = inputDevices; }

    int getInputDeviceCount() const { return int(records.size()); }
    // True when index is inside the table and the entry is enabled; then device is set.
    bool getValidInputDeviceAtIndex(unsigned index, HIDDeviceRecord*& device) const;
    bool isDeviceDefaultAtIndex(unsigned index) const;
    // Appends an entry ("GamePad" is stored as "Gamepad"); false, with a warning, when the table is
    // full.
    bool addInputDevice(const QString& type, const QString& productName, HIDDeviceRecord* device);
    void clear();

    // The entries, in table order.
    const Array& entries() const { return table; }

private:
    Array table;
    std::vector<HIDDeviceRecord*> records;
    Array saved;
};

// The application's table.
InputDeviceTable& inputDeviceTable();

}  // namespace tp
