#pragma once
// The contract every colorimeter driver answers. Each driver is a set of free functions over
// process-wide state (initColorCal2, setmodeColorCal2, ...); behind them one object per device
// answers this interface, through which the calibration runs and the shutdown reach a driver by
// its device name (ColorimeterChoice).
//
// Results of set mode and measurement: 0 success; -1 the Spyder 2 could not tell the display's
// refresh rate; -2 the device's calibration could not be selected; -3 the device could not
// measure; -4 the colour space is not supported; the Eye-One answers 11 for an unknown measuring
// mode and otherwise its library's own codes. A failed measurement leaves the values as they were.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

enum ColorimeterResult : int {
    kColorimeterSuccess = 0,
    kColorimeterNoRefreshRate = -1,
    kColorimeterNoCalibration = -2,
    kColorimeterNotMeasured = -3,
    kColorimeterUnknownSpace = -4,
};

class Colorimeter {
public:
    virtual ~Colorimeter() = default;

    // Starts the device (stopping it first when it runs) and describes it: "DeviceName",
    // "DeviceManufacturer", "DeviceType" "Colorimeter", "DeviceURL", "DeviceImage",
    // "DeviceStatus" (YES when found and started) and, when started, "DeviceInfo".
    virtual Dictionary init() = 0;
    // Selects the device's calibration from the device options ("ScreenType", "MeasurementMode").
    virtual int setMode(const Dictionary& options) = 0;
    // Measures one value in "XYZ" or "xyY" (x, y, then Y) into three floats; a driver that is not
    // running is started first. The integration time is in seconds.
    virtual int startMeasurement(const QString& space, float* values, float seconds) = 0;
    // The device's last error as text.
    virtual QString error() = 0;
    // Shuts the device down when it runs; nothing for a device without a stop.
    virtual void stop() {}
    // The device's self-calibration; NO for a device that has none.
    virtual bool selfCalibrate() { return false; }
    // YES when a self-calibration is due before measuring (force asks again).
    virtual bool needsCalibrate(signed char force)
    {
        (void)force;
        return false;
    }
};

// A new device-information dictionary with the fixed keys of a device that is not (yet) found.
Dictionary colorimeterInformation(const char* name, const char* manufacturer, const char* url, const char* image);

// Writes a reading of X, Y, Z into values in the colour space: "XYZ" as it is, "xyY" as x, y and
// Y, where x and y of a reading whose X + Y + Z is 0 are 0 (a black patch). False, with values
// untouched, for any other space.
bool storeColorimeterReading(const QString& space, const double* xyz, float* values);

}  // namespace tp
