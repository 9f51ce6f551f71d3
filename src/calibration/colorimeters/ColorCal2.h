#pragma once
// The ColorCAL II driver over its command layer. The device measures raw XYZ itself and stores
// three correction matrices (CRT, CCFL-backlit LCD, LED-backlit LCD), which the driver reads for
// every measurement and applies by screen type. Firmware builds up to 876 need a zero calibration
// (sensor covered) after being plugged in; once done, or not needed, that lasts for the process
// until a forced test of the need asks again.

#include "calibration/colorimeters/ColorCal2Commands_p.h"
#include "calibration/colorimeters/Colorimeter_p.h"

namespace tp {

class ColorCal2 final : public Colorimeter {
public:
    // Frees the device from the kernel's serial driver, opens it, reads its information, zero
    // calibrates when due, turns the LED off and sets its function to 1.
    Dictionary init() override;
    // "ScreenType": "CRT" 0, "CCFL LCD" 1, "LED LCD" 2, anything else 0. Sends nothing.
    int setMode(const Dictionary& options) override;
    // The raw reading times the screen type's stored matrix. The time is not used: the device
    // sets its own integration.
    int startMeasurement(const QString& space, float* values, float seconds) override;
    QString error() override;
    // LED off (also when not running), then closes the device when running.
    void stop() override;
    // A zero calibration with the sensor covered, when running.
    bool selfCalibrate() override;
    bool needsCalibrate(signed char force) override;

    // When running: trigger threshold 100, then the raw data's "Trigger" into level (may be null).
    bool trigger(double* level);

    std::optional<Dictionary> command(const char* name, const Value& argument = {})
    {
        return commands.command(name, argument);
    }
    int lastError() const { return commands.lastError(); }
    bool isRunning() const { return commands.running; }
    bool isOpen() const { return commands.isOpen(); }

private:
    // A zero calibration; YES, and the flag set, when the device reported success.
    bool zeroCalibrate(bool logReply);

    ColorCal2Commands commands;
    int screenTypeIndex = 0;
    bool zeroCalibrated = false;
    int buildNumber = 0;
};

ColorCal2& colorCal2();

std::optional<Dictionary> commandColorCal2(const char* command, const Value& argument = {});
Dictionary initColorCal2();
int setmodeColorCal2(const Dictionary& options);
int startmeasurementColorCal2(const QString& space, float* values, float seconds);
QString errorColorCal2();
void stopColorCal2();
bool selfcalibrateColorCal2();
bool needsCalibrateZeroColorCal2(signed char force);
bool triggerColorCal2(double* level);

}  // namespace tp
