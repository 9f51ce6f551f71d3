#pragma once
// The second contract of the USB devices: the messages of the boards with digital pins and of the
// button box's settings page. The USB devices table and the boards' pin pages call it beside
// IODeviceController; a device without pins (the button box) answers the pin messages with nothing.
//
// The widgets stay out of the devices: a page hands its controls over as plain states
// (DeviceSettingsControl, PinStates) or through the small PinBoardPanel it implements.

#include "model/values/PropertyList.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tp {

inline constexpr int kBoardPinCount = 16;
// One flag per pin, indexed by the pin's cell tag.
using PinStates = std::array<bool, kBoardPinCount>;

// The pins page of a board, as the read and write tests use it; the page implements it.
class PinBoardPanel {
public:
    virtual ~PinBoardPanel() = default;
    // The direction cells: true where the pin is an output.
    virtual PinStates pinDirections() const = 0;
    // The fields of pins 0-7 and 8-15 as typed: eight binary digits, first pin first.
    virtual QString lowPinsText() const = 0;
    virtual QString highPinsText() const = 0;
    // Shows levels read from the board in those fields.
    virtual void showPinLevels(const QString& lowPins, const QString& highPins) = 0;
};

// The control of a device page whose change asks the controller to update its settings: the
// control's name and the states of its cells by tag.
struct DeviceSettingsControl {
    QString name;
    std::vector<bool> cells;
};

class PinBoardController {
public:
    virtual ~PinBoardController() = default;

    // Writes the output levels held for every pin.
    virtual void updatePins() = 0;
    // Writes level 0 to every pin.
    virtual void turnOffAllPins() = 0;
    // Logs the message and gives the board up (pins to inputs, library or connection closed).
    virtual void bail(const QString& message) = 0;
    // The settings a new entry of this device starts with ("DeviceSettings"), or none.
    virtual std::optional<Dictionary> defaultSettings() = 0;
    // A control of the device's page changed; settings is the entry's "DeviceSettings", updated in
    // place.
    virtual void updateSettings(Dictionary settings, const DeviceSettingsControl& control) = 0;
    // The output level of one pin, written at once.
    virtual void setPinValue(int pin, bool high) = 0;
    // The direction of every pin (true: output).
    virtual void setPinsConfiguration(const PinStates& outputs) = 0;
    // The page's read test: one read shown in the fields.
    virtual void testPinsReadOld(PinBoardPanel& panel) = 0;
    // The read test that waits up to a second for a level to change, then shows the last read.
    virtual void testPinsRead(PinBoardPanel& panel) = 0;
    // The write test: the fields' digits written as the levels of pins 0-7 and 8-15.
    virtual void testPinsWrite(PinBoardPanel& panel) = 0;
    // The USB panel's live output test, run once a second while the test is on; a board without one
    // does nothing.
    virtual void testDeviceOutput() {}
};

}  // namespace tp
