#pragma once
// The controller of the ActiveWire USB board (16 digital pins) through the board's library. It takes
// no part in a run (its open is refused); the USB devices panel tests it and its pins page reads and
// writes its pins.

#include "devices/boards/PinBoard.h"

namespace tp {

class ActiveWireController final : public PinBoard {
public:
    ActiveWireController();
    ~ActiveWireController() override;
    ActiveWireController(const ActiveWireController&) = delete;
    ActiveWireController& operator=(const ActiveWireController&) = delete;

    // Opens the library and the board, all pins outputs at level 0.
    bool resetDevice() override;
    // Pins 0-7 outputs, 8-15 inputs, the levels read and written back: 2, or -2.
    long testDevice() override;
    long openDevice(const Dictionary& entry) override;
    long closeDevice(const std::optional<Dictionary>& entry) override;

    void updatePins() override;
    void turnOffAllPins() override;
    // Logs the message, makes every pin an input and closes the library.
    void bail(const QString& message) override;
    // Only with status 0.
    void setPinsConfiguration(const PinStates& outputs) override;

protected:
    bool readPins(PinLevels& levels) override;
    void writeTestLevels() override;

private:
    // Fails the reset: gives the board up with the message and keeps the state code.
    bool failReset(const QString& message, long code);
};

}  // namespace tp
