#pragma once
// What the two USB digital I/O boards share: 16 pins with an output level each and the levels last
// read, and the pins page's tests (read once, read until a level changes, write the two fields). Each
// board reads, writes and handles its failures in its own way.

#include "devices/core/DeviceController_p.h"
#include "devices/core/DeviceViewMakers.h"
#include "devices/core/PinBoardController_p.h"

#include <array>
#include <cstdint>

namespace tp {

// One level (0 or 1) per pin, indexed by the pin's cell tag.
using PinLevels = std::array<std::uint8_t, kBoardPinCount>;

// The eight digits of the levels of pins first to first + 7 ("%d%d%d%d%d%d%d%d").
QString pinLevelsText(const PinLevels& levels, int first);
// A field read as a base-2 number (its leading binary digits; its last eight count) whose eight
// digits, most significant first, become the levels of pins first to first + 7.
void pinLevelsFromText(const QString& text, PinLevels& levels, int first);

class PinBoard : public DeviceController, public PinBoardController {
public:
    // A board's settings are its pins: no "DeviceSettings", and no settings control.
    std::optional<Dictionary> defaultSettings() override { return std::nullopt; }
    // The pins view, made once and kept; null without the editors.
    DevicePropertiesView* getPropertiesView() override { return keptView(deviceViewMakers().pins, *this); }
    void updateSettings(Dictionary, const DeviceSettingsControl&) override {}

    // The pin's output level, written at once with every other pin's.
    void setPinValue(int pin, bool high) override;
    void testPinsReadOld(PinBoardPanel& panel) override;
    void testPinsRead(PinBoardPanel& panel) override;
    void testPinsWrite(PinBoardPanel& panel) override;

    const PinLevels& outputLevels() const { return pinValues; }
    const PinLevels& readLevels() const { return readValues; }

protected:
    explicit PinBoard(QString name);

    // Reads the 16 levels; false when the read failed (the board has handled it).
    virtual bool readPins(PinLevels& levels) = 0;
    // Writes pinValues for the write test, handling a failure.
    virtual void writeTestLevels() = 0;

    PinLevels pinValues{};
    PinLevels readValues{};

private:
    // Only with status 0: applies the page's directions; false when the board is not ready after it.
    bool configureForTest(const PinBoardPanel& panel);
    void showReadLevels(PinBoardPanel& panel) const;
};

}  // namespace tp
