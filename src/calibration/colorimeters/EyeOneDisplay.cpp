/*
 * Measures with an Eye-One head through the i1 library, which is steered by named string options.
 * init resets the library and looks for a head, setMode sets the screen type and measuring mode
 * and then calibrates, and startMeasurement triggers a reading and fetches it in the requested
 * colour space. The library's codes from calibrating and measuring are handed back unchanged, and
 * error returns its last error text. The free functions at the end forward to one shared driver
 * object.
 */
#include "calibration/colorimeters/EyeOneDisplay_p.h"

#include "model/files/Log.h"
#include "platform/colorimeterkits/EyeOneKit.h"

namespace tp {

namespace {

constexpr int kUnknownMeasurementMode = 11;

struct MeasurementMode {
    const char* name;
    const char* option;
    bool recognition;  // scanning modes recognise the patches themselves
};
constexpr MeasurementMode measurementModes[] = {
    {"Ambient Light", "SingleAmbientLight", false},
    {"Emission", "SingleEmission", false},
    {"Reflectance", "SingleReflectance", false},
    {"Ambient Light Scan", "ScanningAmbientLight", true},
    {"Reflectance Scan", "ScanningReflectance", true},
};

struct ColourSpace {
    const char* name;
    const char* option;
};
constexpr ColourSpace colourSpaces[] = {{"Lab", "CIELab"}, {"xyY", "CIExyY"}, {"XYZ", "CIEXYZ"}};

QString option(const char* key)
{
    return QString::fromUtf8(I1_GetOption(key));
}

// Sets the device type and tells whether such a head is attached.
bool headAttached(const char* deviceType)
{
    // The query depends on the type set just before it, and the type stays set afterwards, so the
    // last one tried is in force for later calls.
    I1_SetOption("DeviceType", deviceType);
    return I1_IsConnected() == kI1Success;
}

}  // namespace

Dictionary EyeOneDisplay::init()
{
    Dictionary info = colorimeterInformation("Eye-One", "GretagMacbeth/X-Rite", "https://www.xrite.com/",
                                             "Eye-One Display 2.jpg");
    bool found = false;
    if (I1_SetOption("Reset", "All") == kI1Success) {
        // The search ends at the first match, so the Pro wins when both types answer. The names
        // set here are compared exactly by colorimeterNamed and have to change together with it.
        if (headAttached("EyeOne")) {
            info.setValue("DeviceName", "Eye-One Pro");
            found = true;
        } else if (headAttached("EyeOneDisplay")) {
            info.setValue("DeviceName", "Eye-One Display 2");
            found = true;
        }
    }
    if (!found) {
        info.setValue("DeviceStatus", false);
        info.setValue("DeviceImage", "No Eye-One Display 2.jpg");
        return info;
    }
    const QString serialNumber = option("SerialNumber");
    info.setValue("DeviceStatus", true);
    info.setValue("DeviceInfo", QStringLiteral("%1 / Driver: %2").arg(serialNumber, option("Version")));
    appLog(QStringLiteral("Eye-One Display SN: %1").arg(serialNumber));
    return info;
}

int EyeOneDisplay::setMode(const Dictionary& options)
{
    const bool crt = options.stringValue(QStringLiteral("ScreenType")) == QLatin1String("CRT");
    // Set before the mode name is checked, so an unknown mode still leaves the new screen type in
    // the library.
    I1_SetOption("ScreenType", crt ? "CRT" : "LCD");

    const QString modeName = options.stringValue(QStringLiteral("MeasurementMode"));
    const MeasurementMode* mode = nullptr;
    for (const MeasurementMode& candidate : measurementModes)
        if (modeName == QLatin1String(candidate.name))
            mode = &candidate;
    if (!mode)
        return kUnknownMeasurementMode;
    if (const int result = I1_SetOption("MeasurementMode", mode->option); result != kI1Success)
        return result;
    if (mode->recognition)
        I1_SetOption("Recognition", "yes");

    // Comes after the options so that the device calibrates under the mode just chosen.
    const int result = I1_Calibrate();
    appLog(QStringLiteral("setmodeEyeOneDisplay for I1_Calibrate: error = %1").arg(result));
    if (result != kI1Success)
        appLog(QStringLiteral("I1_LAST_ERROR: %1").arg(option("LastError")));
    return result;
}

int EyeOneDisplay::startMeasurement(const QString& space, float* values, float seconds)
{
    (void)seconds;
    // The reading is taken first and the colour space set afterwards, in time for the fetch. A
    // failed trigger or a refused space returns before I1_GetTriStimulus, the one call given
    // values to fill.
    if (const int result = I1_TriggerMeasurement(); result != kI1Success)
        return result;
    for (const ColourSpace& candidate : colourSpaces) {
        if (space != QLatin1String(candidate.name))
            continue;
        if (const int result = I1_SetOption("ColorSpaceDescription.Type", candidate.option); result != kI1Success)
            return result;
    }
    return I1_GetTriStimulus(values, 0);
}

QString EyeOneDisplay::error()
{
    return option("LastError");
}

EyeOneDisplay& eyeOneDisplay()
{
    // Built on first use and kept for the process, so the four free functions below share one
    // object.
    static EyeOneDisplay driver;
    return driver;
}

Dictionary initEyeOneDisplay()
{
    return eyeOneDisplay().init();
}

int setmodeEyeOneDisplay(const Dictionary& options)
{
    return eyeOneDisplay().setMode(options);
}

int startmeasurementEyeOneDisplay(const QString& space, float* values)
{
    return eyeOneDisplay().startMeasurement(space, values, 0.0f);
}

QString errorEyeOneDisplay()
{
    return eyeOneDisplay().error();
}

}  // namespace tp
