/*
 * Drives a Spyder 2 through the CV_ calls of its library, with one shared SpyderColorVision behind
 * the free functions. init looks for the USB device, starts the library and reports the outcome in
 * a dictionary. setMode then obtains the display's refresh rate and selects the calibration, and
 * startMeasurement turns seconds and that rate into a cycle count and reads XYZ. setMode has to
 * come first, since the rate is 0 until then.
 */
#include "calibration/colorimeters/SpyderColorVision.h"

#include "calibration/colorimeters/SpyderLibraries_p.h"
#include "devices/usb/USBDevices.h"
#include "model/files/Log.h"
#include "platform/colorimeterkits/SpyderKit.h"

#include <algorithm>

namespace tp {

namespace {

constexpr int kVendor = 0x085C;
constexpr int kProduct = 0x0200;

// Failures of the library after which its outputs are still used.
constexpr std::uint32_t toleratedRefreshRateErrors[] = {0x20004, 0x20002, 0};
constexpr std::uint32_t toleratedReadingErrors[] = {0x20002, 0};

// N is deduced from the array, so the two lists can differ in length without a separate count.
template <std::size_t N>
bool tolerated(const std::uint32_t (&codes)[N], std::uint32_t code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Logs the library's detailed error for a failed call and returns its code.
std::uint32_t logFailure(const QString& call)
{
    std::uint8_t kind = 0;
    const std::uint32_t code = CV_GetDetailedError(&kind);
    appLog(spyderFailure(QStringLiteral("SpyderColorVision: ") + call, code, kind));
    return code;
}

}  // namespace

Dictionary SpyderColorVision::init()
{
    appLog(QStringLiteral("CV_Startup"));
    Dictionary info = colorimeterInformation("Spyder 2", "ColorVision", "https://www.datacolor.com/", "Spyder2.jpg");
    SpyderStartupInfo startup;
    bool found = usbDeviceConnected(kVendor, kProduct);
    if (!found) {
        appLog(QStringLiteral("Spyder 2 driver not compatible with Spyder 3 device!!!"));
    } else {
        appLog(QStringLiteral("usbSpyderColorVision passed..."));
        // Ends an earlier session first: the library has an error of its own (0x20001) for being
        // initialized twice.
        if (running)
            stop();
        running = false;
        found = CV_Startup(&startup) == 1;
        if (!found)
            logFailure(QStringLiteral("CV_Startup"));
    }
    if (!found) {
        info.setValue("DeviceStatus", false);
        info.setValue("DeviceImage", "No Spyder2.png");
        return info;
    }
    info.setValue("DeviceStatus", true);
    info.setValue("DeviceInfo", spyderDeviceInfo(startup));
    appLog(QStringLiteral("Spyder 2 SN: %1").arg(spyderSerialNumber(startup)));
    running = true;
    return info;
}

int SpyderColorVision::setMode(const Dictionary& options)
{
    calibrationMode = options.stringValue(QStringLiteral("ScreenType")) == QLatin1String("CRT") ? 1 : 2;
    appLog(QStringLiteral("CV_GetRefreshRate"));
    int millihertz = 0;
    // logFailure runs only when the call did not return 1, and its code decides whether to go on.
    // 0x20004, for instance, is logged and the mode is still set.
    if (CV_GetRefreshRate(&millihertz) != 1 &&
        !tolerated(toleratedRefreshRateErrors, logFailure(QStringLiteral("CV_GetRefreshRate"))))
        return kColorimeterNoRefreshRate;
    // 60000 millihertz becomes 60.0 Hz. After a tolerated failure this uses whatever the call left
    // in millihertz, which is 0 if it wrote nothing.
    refreshRate = float(millihertz) / 1000.0f;
    appLog(QStringLiteral("CV_UseCalibration"));
    if (CV_UseCalibration(calibrationMode) != 1) {
        logFailure(QStringLiteral("CV_UseCalibration(%1)").arg(calibrationMode));
        return kColorimeterNoCalibration;
    }
    return kColorimeterSuccess;
}

int SpyderColorVision::startMeasurement(const QString& space, float* values, float seconds)
{
    if (!running)
        init();
    appLog(QStringLiteral("CV_GetXYZ"));
    std::int32_t x = 0, y = 0, z = 0;
    // At 60 Hz, 2 seconds ask for 120 cycles. After a tolerated failure the values left in x, y
    // and z are still stored, zeros if the library did not write them.
    if (CV_GetXYZ(spyderCycles(seconds, refreshRate), &x, &y, &z) != 1 &&
        !tolerated(toleratedReadingErrors, logFailure(QStringLiteral("CV_GetXYZ"))))
        return kColorimeterNotMeasured;
    if (!storeSpyderReading(space, x, y, z, values)) {
        appLog(QStringLiteral("SpyderColorVision: '%1' color space not supported!").arg(space));
        return kColorimeterUnknownSpace;
    }
    return kColorimeterSuccess;
}

QString SpyderColorVision::error()
{
    std::uint8_t kind = 0;
    const std::uint32_t code = CV_GetDetailedError(&kind);
    return spyderErrorText(code, kind, spyder2ErrorTexts);
}

void SpyderColorVision::stop()
{
    appLog(QStringLiteral("CV_Shutdown"));
    // The flag keeps CV_Shutdown from running without a successful CV_Startup, so stop can be
    // called repeatedly.
    if (running)
        CV_Shutdown();
    running = false;
}

SpyderColorVision& spyderColorVision()
{
    static SpyderColorVision driver;
    return driver;
}

Dictionary initSpyderColorVision()
{
    return spyderColorVision().init();
}

int setmodeSpyderColorVision(const Dictionary& options)
{
    return spyderColorVision().setMode(options);
}

int startmeasurementSpyderColorVision(const QString& space, float* values, float seconds)
{
    return spyderColorVision().startMeasurement(space, values, seconds);
}

QString errorSpyderColorVision()
{
    return spyderColorVision().error();
}

void stopSpyderColorVision()
{
    spyderColorVision().stop();
}

}  // namespace tp
