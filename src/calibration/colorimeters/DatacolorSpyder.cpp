/*
 * Drives two Spyder models with one class over the maker's kit, a model record supplying the
 * names, product number and logged call texts that differ. init looks for the device on USB,
 * starts the kit and selects the calibration in index; setMode changes index and passes it to the
 * kit at once only while running is set. startMeasurement runs init first when the device is not
 * running, then has the kit's integer readings converted to the caller's colour space. Kit calls
 * that fail in these three are logged with the kit's detailed error.
 */
#include "calibration/colorimeters/DatacolorSpyder_p.h"

#include "calibration/colorimeters/SpyderLibraries_p.h"
#include "devices/usb/USBDevices.h"
#include "model/files/Log.h"
#include "platform/colorimeterkits/DatacolorKit.h"

namespace tp {

namespace {

constexpr int kVendor = 0x085C;
constexpr float kIntegrationRate = 60.0f;  // cycles per second
// Also the index selfCalibrate selects, so a change here alters both the fallback for unknown
// screen types and the self-calibration.
constexpr int kDefaultIndex = 2;

struct SpyderScreenType {
    const char* name;
    int index;
};
constexpr SpyderScreenType kSpyderScreenTypes[] = {
    {"CRT", 2},           {"LCD (TFT)", 2},     {"CCFL LCD", 3},  {"Wide-Gamut CCFL LCD", 4},
    {"White LED LCD", 5}, {"Wide-Gamut RGB LED LCD", 6}, {"CCFL2 LCD", 7},
};

int indexOf(const QString& screenType)
{
    for (const SpyderScreenType& entry : kSpyderScreenTypes)
        if (screenType == QLatin1String(entry.name))
            return entry.index;
    return kDefaultIndex;
}

// Logs the kit's detailed error for a failed call and returns its code.
std::uint32_t logFailure(const DatacolorSpyderModel& model, const QString& call)
{
    std::uint8_t kind = 0;
    const std::uint32_t code = DC_GetDetailedError(&kind);
    appLog(spyderFailure(QLatin1String(model.prefix) + call, code, kind));
    return code;
}

}  // namespace

const DatacolorSpyderModel spyder3Model{"Spyder 3",   "Spyder3.jpg", "No Spyder3.png", 0x0300, "Datacolor Spyder3: ",
                                        "S3_Startup", "S3_GetXYZ",   "S3_Shutdown",    false};
const DatacolorSpyderModel spyder4Model{"Spyder 4",   "Spyder4.png", "No Spyder4.png", 0x0400, "Datacolor Spyder4: ",
                                        "DC_Startup", "DC_GetXYZ",   "S4_Shutdown",    true};

Dictionary DatacolorSpyder::init()
{
    Dictionary info = colorimeterInformation(model.name, "DataColor", "https://www.datacolor.com/", model.image);
    SpyderStartupInfo startup;
    bool found = usbDeviceConnected(kVendor, model.product);
    if (!found) {
        appLog(QStringLiteral("No %1 connected!").arg(QLatin1String(model.name)));
    } else {
        // stop also clears running, so a start that fails below leaves the driver marked as
        // stopped.
        if (running)
            stop();
        appLog(QLatin1String(model.startupCall));
        found = DC_Startup(&startup, model.product) == 1;
        if (!found) {
            logFailure(model, QLatin1String(model.startupCall));
        } else {
            appLog(QStringLiteral("DC_UseCalibration"));
            // index may come from a setMode made before the device ran: after "CCFL LCD" this
            // selects 3, and without a setMode it selects 2.
            found = DC_UseCalibration(index) == 1;
            if (!found) {
                logFailure(model, QStringLiteral("DC_UseCalibration"));
                DC_Shutdown();  // the kit started: leave it as it was found
            }
        }
    }
    if (!found) {
        info.setValue("DeviceStatus", false);
        info.setValue("DeviceImage", model.missingImage);
        return info;
    }
    info.setValue("DeviceStatus", true);
    info.setValue("DeviceInfo", spyderDeviceInfo(startup));
    appLog(QStringLiteral("%1 SN: %2").arg(QLatin1String(model.name), spyderSerialNumber(startup)));
    running = true;
    return info;
}

int DatacolorSpyder::setMode(const Dictionary& options)
{
    // Stored before the running check and kept even when the kit refuses it, so the next init
    // tries the same index.
    index = indexOf(options.stringValue(QStringLiteral("ScreenType")));
    if (!running)
        return kColorimeterSuccess;
    appLog(QStringLiteral("DC_UseCalibration"));
    if (DC_UseCalibration(index) != 1) {
        logFailure(model, QStringLiteral("DC_UseCalibration(%1)").arg(index));
        return kColorimeterNoCalibration;
    }
    return kColorimeterSuccess;
}

int DatacolorSpyder::startMeasurement(const QString& space, float* values, float seconds)
{
    if (!running)
        init();
    appLog(QLatin1String(model.readingCall));
    std::int32_t x = 0, y = 0, z = 0;
    // An integration time of 2 seconds asks for 2 x 60 = 120 cycles.
    const int result = DC_GetXYZ(spyderCycles(seconds, kIntegrationRate), &x, &y, &z);
    appLog(QStringLiteral("DC_GetXYZ Readings: (%1,%2,%3)").arg(x).arg(y).arg(z));
    // A result other than 1 ends the measurement only when the detailed error is non-zero; with
    // error code 0 the readings are still converted.
    if (result != 1 && logFailure(model, QLatin1String(model.readingCall)) != 0)
        return kColorimeterNotMeasured;
    if (!storeSpyderReading(space, x, y, z, values)) {
        appLog(QStringLiteral("%1'%2' color space not supported!").arg(QLatin1String(model.prefix), space));
        return kColorimeterUnknownSpace;
    }
    return kColorimeterSuccess;
}

QString DatacolorSpyder::error()
{
    std::uint8_t kind = 0;
    const std::uint32_t code = DC_GetDetailedError(&kind);
    return spyderErrorText(code, kind, datacolorErrorTexts);
}

void DatacolorSpyder::stop()
{
    appLog(QLatin1String(model.shutdownCall));
    // The call name is logged either way, but a stop without a running device makes no kit call.
    if (running)
        DC_Shutdown();
    running = false;
}

bool DatacolorSpyder::selfCalibrate()
{
    if (!model.selfCalibration)
        return false;
    appLog(QStringLiteral("selfcalibrateSpyder4ColorVision starting"));
    if (!running)
        return false;
    appLog(QStringLiteral("DC_UseCalibration"));
    // The kit moves to index 2 while the index member keeps its value, which a later init selects
    // again.
    if (DC_UseCalibration(kDefaultIndex) != 1)
        return false;
    appLog(QStringLiteral("selfcalibrateSpyder4ColorVision ended"));
    return true;
}

}  // namespace tp
