#pragma once
// The pins page of a digital I/O board as plain values: the direction of each of the 16 pins and the
// two eight-digit fields of pins 0-7 and 8-15. The page shows them and the board's read and write
// tests use them.

#include "devices/core/PinBoardController_p.h"

namespace tp {

class PinsPanelState final : public PinBoardPanel {
public:
    PinStates directions{};  // true where the pin is an output
    QString lowPins;         // pins 0-7, first pin first
    QString highPins;        // pins 8-15

    PinStates pinDirections() const override { return directions; }
    QString lowPinsText() const override { return lowPins; }
    QString highPinsText() const override { return highPins; }
    void showPinLevels(const QString& low, const QString& high) override
    {
        lowPins = low;
        highPins = high;
    }
};

}  // namespace tp
