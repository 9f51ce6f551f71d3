#pragma once
// The controller of the LabJack U3 (16 digital pins) through the maker's USB library and U3 support
// functions. It takes no part in a run (its open and close only succeed); the USB devices panel
// tests it by toggling every pin once a second, and its pins page reads and writes its pins.

#include "devices/boards/PinBoard.h"
#include "platform/boardkits/LabJackKit.h"

namespace tp {

class LabJackController final : public PinBoard {
public:
    // Named "U3-LabJack" when the user default "LabJack" is on; no device is touched.
    LabJackController();
    ~LabJackController() override;
    LabJackController(const LabJackController&) = delete;
    LabJackController& operator=(const LabJackController&) = delete;

    // Opens the first U3, reads its calibration and makes every pin a digital output at level 0.
    bool resetDevice() override;
    long testDevice() override;
    long openDevice(const Dictionary& entry) override;
    long closeDevice(const std::optional<Dictionary>& entry) override;

    // Writes one level to all 16 pins, the other one at the next call.
    void testDeviceOutput() override;
    void updatePins() override;
    void turnOffAllPins() override;
    // Logs the message and closes the connection.
    void bail(const QString& message) override;
    // Only with status 0: each pin whose direction changed is made a digital output or input.
    void setPinsConfiguration(const PinStates& outputs) override;
    void setPinAsDigitalOutput(int pin);
    void setPinAsDigitalInput(int pin);

    const U3_CALIBRATION_INFORMATION& calibrationInfo() const { return caliInfo; }

protected:
    bool readPins(PinLevels& levels) override;
    void writeTestLevels() override { updatePins(); }

private:
    void closeConnection();
    // Writes the levels without reconfiguring the pins; each failure sets state 5 and is logged.
    void writeLevels(const PinLevels& levels);
    void failDirection(const QString& message);

    U3Handle hDevice = nullptr;
    U3_CALIBRATION_INFORMATION caliInfo;
    // 1 output, 0 input.
    std::array<std::int8_t, kBoardPinCount> pinConfiguration{};
};

}  // namespace tp
