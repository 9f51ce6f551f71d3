/*
 * Turns raw colorimeter readings into XYZ or xyY values and tracks whether the device is running
 * and zero calibrated. init() takes the device from unknown to running; startMeasurement() calls
 * it when needed, then combines a raw reading with the matrix picked earlier by setMode(). Work
 * reaches the device through command(), and success is judged by lastError() as well as by the
 * returned dictionary. The free functions at the end forward to one shared instance, so its flags
 * and screen type are common to all callers.
 */
#include "calibration/colorimeters/ColorCal2.h"

#include "devices/usb/USBDevices.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"

namespace tp {

namespace {

// Builds after this one need no zero calibration.
constexpr int kLastBuildNeedingZeroCalibration = 876;
constexpr int kColorCal2TriggerThreshold = 100;

struct ColorCal2ScreenType {
    const char* name;
    int index;
};
// The index picks a block of nine numbers in the device's matrix list, so it must follow the order
// in which the device stores its matrices.
constexpr ColorCal2ScreenType kColorCal2ScreenTypes[] = {{"CRT", 0}, {"CCFL LCD", 1}, {"LED LCD", 2}};

}  // namespace

Dictionary ColorCal2::init()
{
    Dictionary info = colorimeterInformation("ColorCal 2", "Cambridge Research Systems", "https://www.crsltd.com/",
                                             "ColorCal2.png");
    // Every early exit goes through here, so the caller gets the maker's details with a false
    // status and the other picture instead of an empty dictionary.
    const auto notFound = [&info] {
        info.setValue("DeviceStatus", false);
        info.setValue("DeviceImage", "No ColorCal2.png");
        return info;
    };
    if (!unloadAppleUSBCDCDriver(kColorCal2Vendor, kColorCal2Product)) {
        appLog(QStringLiteral("ColorCal2 may be connected but failed to acquire the administrative right to call "
                              "unloadAppleUSBCDCDriver!"));
        return notFound();
    }
    if (!usbDeviceConnected(kColorCal2Vendor, kColorCal2Product)) {
        appLog(QStringLiteral("No ColorCal2 connected!"));
        return notFound();
    }
    if (isRunning())
        stop();
    appLog(QStringLiteral("ColorCal2_Startup"));
    command("Open");
    // "Open" gives no dictionary even when it works, so the last error is the only sign of
    // failure.
    if (lastError() != kColorCal2Success)
        return notFound();

    const std::optional<Dictionary> device = command("DeviceInfo");
    if (!device)
        return notFound();  // a device that does not describe itself is not started
    buildNumber = device->intValue(QStringLiteral("buildNumber"));
    const QString serialNumber = device->stringValue(QStringLiteral("serialNumber"));
    info.setValue("DeviceInfo", QStringLiteral("%1 / ROM: %2 / Build: %3")
                                    .arg(serialNumber, device->stringValue(QStringLiteral("romVersion")))
                                    .arg(buildNumber));
    appLog(QStringLiteral("ColorCal 2 SN: %1").arg(serialNumber));

    // Build 876 still has to calibrate; build 877 sets the flag without asking the device. Once
    // set, the flag skips this block on later starts.
    if (!zeroCalibrated) {
        zeroCalibrated = buildNumber > kLastBuildNeedingZeroCalibration;
        if (!zeroCalibrated && !zeroCalibrate(true)) {
            info.remove(QStringLiteral("DeviceInfo"));
            return notFound();
        }
    }

    info.setValue("DeviceStatus", true);
    // Set only after calibration has succeeded or proved unnecessary; the commands above need an
    // open device, not a running one.
    commands.running = true;
    command("LEDOff");
    command("SetLEDFunction", 1);
    return info;
}

bool ColorCal2::zeroCalibrate(bool logReply)
{
    appLog(QStringLiteral("ColorCal2_UseCalibration"));
    const std::optional<Dictionary> reply = command("ZeroCalibration");
    if (logReply)
        appLog(QStringLiteral("ZeroCalibration: %1").arg(describe(reply ? Value(*reply) : Value())));
    // A refusal by the device arrives as Value 0 with no error set, so the reply has to be checked
    // besides the error code. A failure leaves the flag as it was.
    if (!reply || lastError() != kColorCal2Success || !reply->boolValue(QStringLiteral("Value")))
        return false;
    zeroCalibrated = true;
    return true;
}

int ColorCal2::setMode(const Dictionary& options)
{
    const QString screenType = options.stringValue(QStringLiteral("ScreenType"));
    screenTypeIndex = 0;
    for (const ColorCal2ScreenType& entry : kColorCal2ScreenTypes)
        if (screenType == QLatin1String(entry.name))
            screenTypeIndex = entry.index;
    return kColorimeterSuccess;
}

int ColorCal2::startMeasurement(const QString& space, float* values, float seconds)
{
    (void)seconds;
    // The result of init() is not looked at: if the device is still not open, MeasureXYZ fails
    // with the not-opened error and the method returns kColorimeterNotMeasured.
    if (!isRunning())
        init();
    appLog(QStringLiteral("ColorCal2_GetXYZ"));
    const std::optional<Dictionary> reading = command("MeasureXYZ");
    if (!reading || lastError() != kColorCal2Success)
        return kColorimeterNotMeasured;
    const double raw[3] = {reading->doubleValue(QStringLiteral("X")), reading->doubleValue(QStringLiteral("Y")),
                           reading->doubleValue(QStringLiteral("Z"))};
    appLog(QString::asprintf("ColorCal2_MeasureXYZ Readings: (%f,%f,%f)", raw[0], raw[1], raw[2]));

    const std::optional<Dictionary> matrices = command("ReadColorMatrix");
    if (!matrices || lastError() != kColorCal2Success)
        return kColorimeterNotMeasured;
    const Array converted = matrices->arrayValue(QStringLiteral("ConvertedMatrix"));
    double matrix[9];
    // The matrices follow one another, nine numbers each: for "LED LCD", index 2, this reads
    // elements 18 to 26.
    for (int i = 0; i < 9; ++i)
        matrix[i] = converted.at(9 * screenTypeIndex + i).toDouble();
    double xyz[3];
    MulMat3toVect3(matrix, raw, xyz);

    if (!storeColorimeterReading(space, xyz, values)) {
        appLog(QStringLiteral("ColorCal2: '%1' color space not supported!").arg(space));
        return kColorimeterUnknownSpace;
    }
    if (space == QLatin1String("xyY"))
        appLog(QString::asprintf("xyY = (%f, %f, %f)", values[0], values[1], values[2]));
    return kColorimeterSuccess;
}

QString ColorCal2::error()
{
    return colorCal2ErrorText(lastError());
}

void ColorCal2::stop()
{
    // Every quit stops the colorimeters; one that was never opened has nothing to stop or report.
    if (!isOpen()) {
        commands.running = false;
        return;
    }
    // Needs the open device, so it comes before "Close".
    command("LEDOff");
    appLog(QStringLiteral("Stop ColorCal2"));
    if (isRunning())
        command("Close");
    commands.running = false;
}

bool ColorCal2::selfCalibrate()
{
    return isRunning() && zeroCalibrate(false);
}

bool ColorCal2::needsCalibrate(signed char force)
{
    if (!force && zeroCalibrated)
        return false;
    // A forced call, or one with the flag unset, decides from the build number alone: 876 clears
    // the flag and reports a need, 877 sets it. Until init() has read a build the number is 0,
    // which also counts as needing calibration.
    zeroCalibrated = buildNumber > kLastBuildNeedingZeroCalibration;
    return !zeroCalibrated;
}

bool ColorCal2::trigger(double* level)
{
    if (!isRunning())
        return false;
    command("SetTriggerThreshold", kColorCal2TriggerThreshold);
    appLog(QStringLiteral("ColorCal2_GetRawData"));
    const std::optional<Dictionary> raw = command("GetRawData");
    if (!raw || lastError() != kColorCal2Success)
        return false;
    // The level is written only on success, so a failed call leaves the caller's value alone.
    if (level)
        *level = raw->doubleValue(QStringLiteral("Trigger"));
    return true;
}

ColorCal2& colorCal2()
{
    // Built on first use and kept until the process ends, which lets the calibration flag outlive
    // a stop and restart.
    static ColorCal2 driver;
    return driver;
}

std::optional<Dictionary> commandColorCal2(const char* command, const Value& argument)
{
    return colorCal2().command(command, argument);
}

Dictionary initColorCal2()
{
    return colorCal2().init();
}

int setmodeColorCal2(const Dictionary& options)
{
    return colorCal2().setMode(options);
}

int startmeasurementColorCal2(const QString& space, float* values, float seconds)
{
    return colorCal2().startMeasurement(space, values, seconds);
}

QString errorColorCal2()
{
    return colorCal2().error();
}

void stopColorCal2()
{
    colorCal2().stop();
}

bool selfcalibrateColorCal2()
{
    return colorCal2().selfCalibrate();
}

bool needsCalibrateZeroColorCal2(signed char force)
{
    return colorCal2().needsCalibrate(force);
}

bool triggerColorCal2(double* level)
{
    return colorCal2().trigger(level);
}

}  // namespace tp
