/*
 * Opens the input and output devices an experiment lists, closes them again and builds the trial
 * state for stimuli shown outside a procedure. openExperimentDevices() splits the entries by type:
 * HID types go straight to the window, the others are looked up in the application's device tables
 * and opened by their controllers, with their names kept in IODevicesList. closeIODevices() acts
 * on names in that list, so forgetOpenedDevices() has to come after it. The window must be open
 * before devices are, since they are added to it directly, whereas makeDefaultTrial() also works
 * without one.
 */
#include "runner/experiment/ExperimentDevices_p.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunCodes.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

// Must name a row of kDefaultResponses, because makeDefaultTrial() dereferences the row it finds
// for this type.
const QString kDefaultResponseType = QStringLiteral("Keyboard");
const QString kButtonBox = QStringLiteral("Button Box");
// Compared with the device name, not with the entry's type as kButtonBox is.
const QString kBitsSharp = QStringLiteral("Cambridge Research Systems Bits#");

// Chromatic mode codes as the display reports them. Modes 10 and 11 require the Bits# device; 2
// and 3 are the ones it accepts without a warning.
constexpr long kMonoBitsPlusPlus = 2;
constexpr long kColorBitsPlusPlus = 3;
constexpr long kMonoBitsSharp = 10;
constexpr long kColorBitsSharp = 11;

// Devices read through HID by the presentation engine; every other type has a device controller.
constexpr const char* kHIDTypes[] = {"Keyboard", "Mouse", "Keypad", "Gamepad", "Joystick"};

// The comparison is exact and case-sensitive, so a type spelled "keyboard" would be sent to the
// device controllers instead of the window.
bool isHIDType(const QString& type)
{
    for (const char* name : kHIDTypes)
        if (type == QLatin1String(name))
            return true;
    return false;
}

bool needsBitsSharp(long chromaticMode)
{
    return chromaticMode == kMonoBitsSharp || chromaticMode == kColorBitsSharp;
}

// What a stimulus presented outside a procedure answers to, by the type of the default device.
struct DefaultResponse {
    const char* type;
    int theDevice;  // 1 mouse, 2 keyboard or keypad, 3 button box, 4 game pad or joystick
    // A bit mask for the mouse, button box or gaming setter, chosen by theDevice; 0x1f, for
    // example, sets the five lowest bits. Rows answered by keys hold 0.
    int buttons;
    // Set for the rows with device 2, whose branch turns it into a KeyboardEvent; null in the rows
    // that use a button mask.
    const char* keys;
};
constexpr DefaultResponse kDefaultResponses[] = {
    {"Mouse", 1, 0x7, nullptr},     {"Keyboard", 2, 0, "SB"},          {"Keypad", 2, 0, "Enter_Keypad"},
    {"Button Box", 3, 0x1f, nullptr}, {"Gamepad", 4, 0xffff, nullptr}, {"Joystick", 4, 0xffff, nullptr},
};

// Null for a type without a row, which makeDefaultTrial() uses to pass over devices that cannot
// give a default response.
const DefaultResponse* defaultResponseFor(const QString& type)
{
    for (const DefaultResponse& response : kDefaultResponses)
        if (type == QLatin1String(response.type))
            return &response;
    return nullptr;
}

// The device name of a "Devices" entry: its "Name" after the first ": " (the part before is a
// label).
QString deviceNameOf(const Dictionary& entry)
{
    const QString name = entry.stringValue(QStringLiteral("Name"));
    // Only the first separator counts: "Box: Lab: A" gives "Lab: A", and a name without a
    // separator is returned whole.
    const qsizetype separator = name.indexOf(QLatin1String(": "));
    return separator < 0 ? name : name.mid(separator + 2);
}

// A controller with its device properties, as the application's device tables hold them.
struct DeviceLookUp {
    IODeviceController* controller = nullptr;
    std::optional<Dictionary> properties;

    // Without properties both this and isMissing() are false, so a device absent from the tables
    // is reported as not enabled rather than as missing.
    bool hasBeenEnabled() const { return properties && properties->boolValue(QStringLiteral("DeviceDefault")); }
    bool isMissing() const { return properties && properties->intValue(QStringLiteral("DeviceStatus")) == -1; }
    // Usable: a controller exists, the device has been enabled on this computer and is not missing.
    bool isUsable() const { return controller && hasBeenEnabled() && !isMissing(); }
};

// Asked anew for opening and for closing, so a device that became unusable during the run is
// passed over by closeIODevices().
DeviceLookUp lookUpDevice(const QString& deviceName)
{
    return {appServices().getControllerForDevice(deviceName), appServices().getPropertiesForDevice(deviceName)};
}


}  // namespace

ExperimentDevices::ExperimentDevices(ExperimentLog& log, ExperimentDisplay& display) : log(log), display(display) {}

// Stops at the first entry that returns a code. A device that is merely unavailable gives a
// warning and 0, so the entries after it are still opened.
int ExperimentDevices::openExperimentDevices(const Array& devices)
{
    appLog(QStringLiteral("deviceArray = %1").arg(describe(devices)));
    // State of an earlier run is dropped first; a name left over here would make closeIODevices()
    // close a device this run never opened.
    IODevicesList.clear();
    bitsSharpPresent = false;
    for (qsizetype i = 0; i < devices.count(); ++i) {
        const Dictionary entry = devices.at(i).toDictionary();
        const QString type = entry.stringValue(QStringLiteral("Type"));
        const QString label = entry.stringValue(QStringLiteral("Name"));
        const QString deviceName = deviceNameOf(entry);
        appLog(QStringLiteral("Checking device #%1: '%2'").arg(i).arg(label));
        const int code = isHIDType(type) ? attachDevice(type, display.getGLWindow()->AddIO(type, deviceName, -1))
                                         : openOtherDevice(type, deviceName, label);
        if (code)
            return code;
    }
    // Checked after the loop because the Bits# entry may stand anywhere in the list. The error is
    // logged, but the return value stays 0.
    if (needsBitsSharp(display.getChromaticMode()) && !bitsSharpPresent)
        log.LogError(
            QStringLiteral("The selected chromatic mode (%1) requires a 'Cambridge Research Systems Bits#' (USB "
                           "device) specified in the Input/Output section of the Experiment's properties!")
                .arg(getChromaticModeForCode(int(display.getChromaticMode()))));
    return 0;
}

// Turns the index the window gave a new device into a run code: a negative index means that it was
// not added.
int ExperimentDevices::attachDevice(const QString& type, int windowIndex)
{
    if (windowIndex >= 0)
        return 0;
    log.LogError(QStringLiteral("Could not attach the device %1 to the experiment: it may have been disconnected or "
                                "disabled,\n\tcheck your connection and rescan the devices in the Response Devices "
                                "Preferences!")
                     .arg(type));
    return runcode::deviceNotOpened;
}

// Returns 0 both for an opened device and for one that is unavailable on this computer;
// deviceNotOpened is kept for a usable device whose opening or attaching fails.
int ExperimentDevices::openOtherDevice(const QString& type, const QString& deviceName, const QString& label)
{
    appLog(QStringLiteral("Open Device (other): %1 %2 (%3)").arg(type, deviceName, label));
    const DeviceLookUp device = lookUpDevice(deviceName);
    appLog(QStringLiteral("IO devcontroller = %1 \nDevice Properties: %2")
               .arg(device.controller ? QStringLiteral("present") : QStringLiteral("(null)"),
                    device.properties ? describe(*device.properties) : QStringLiteral("(null)")));
    if (!device.isUsable()) {
        appLog(QStringLiteral("Device not available because hasbeenenabled: %1 ismissing: %2")
                   .arg(int(device.hasBeenEnabled()))
                   .arg(int(device.isMissing())));
        if (device.isMissing())
            log.LogWarning(
                QStringLiteral("%1 Device %2 is enabled but is missing on this setup!").arg(type, deviceName));
        else
            log.LogWarning(
                QStringLiteral("%1 Device %2 is used by the experiment but has not been enabled on this setup!")
                    .arg(type, deviceName));
        return 0;
    }
    // Usable implies that the properties hold a value, so they can be dereferenced here. Only -2
    // counts as a failure; other results are taken as success.
    if (device.controller->openDevice(*device.properties) == -2) {
        log.LogError(
            QStringLiteral("Failed to open the device '%1': Check the %2 connection and settings for the device!")
                .arg(deviceName, type));
        return runcode::deviceNotOpened;
    }
    // Listed as soon as it is open, so that a failure from here on closes it.
    IODevicesList.append(deviceName);
    // A button box is read through the window as well, so besides its open controller it needs a
    // place in the window's device list.
    if (type == kButtonBox)
        if (const int code = attachDevice(type, display.getGLWindow()->AddNonHIDIO(type, device.controller, -1)))
            return code;
    appLog(QStringLiteral("%1 Device %2 opened successfully!").arg(type, deviceName));
    if (deviceName == kBitsSharp)
        checkBitsSharpMode();
    return 0;
}

// Reached only once the device is open, so bitsSharpPresent stays false for one that is listed but
// unavailable, and openExperimentDevices() then reports it as absent.
void ExperimentDevices::checkBitsSharpMode()
{
    bitsSharpPresent = true;
    const QString mode = getChromaticModeForCode(int(display.getChromaticMode()));
    // No command switches the device into its own modes, so a run that needs one stops here.
    if (needsBitsSharp(display.getChromaticMode()))
        log.LogError(QStringLiteral("Failed to switch Bits# to '%1' chromatic mode!").arg(mode));
    else if (display.getChromaticMode() != kMonoBitsPlusPlus && display.getChromaticMode() != kColorBitsPlusPlus)
        log.LogWarning(QStringLiteral("Attempt to use a chromatic mode (%1) not optimized for the Bits# device: 'Mono "
                                      "Bits++' and 'Color Bits++' are the recommended modes")
                           .arg(mode));
}

// Walks the experiment's entries rather than IODevicesList, because the type is needed for the
// messages. The list is left unchanged, and a failed closing is logged without stopping the
// others.
void ExperimentDevices::closeIODevices(const Dictionary& properties)
{
    const Array devices = properties.arrayValue(QStringLiteral("Devices"));
    for (const Value& value : devices) {
        const Dictionary entry = value.toDictionary();
        const QString type = entry.stringValue(QStringLiteral("Type"));
        const QString deviceName = deviceNameOf(entry);
        // A device this run never opened has nothing to close.
        if (isHIDType(type) || !IODevicesList.contains(deviceName))
            continue;
        const DeviceLookUp device = lookUpDevice(deviceName);
        if (!device.isUsable())
            continue;
        if (device.controller->closeDevice(device.properties) == -2)
            log.LogError(QStringLiteral("Failed to close the %1 device '%2'!").arg(type, deviceName));
        else
            appLog(QStringLiteral("%1 Device %2 closed successfully!!!").arg(type, deviceName));
    }
}

// The frame duration is copied from the display, so the window should have its final duration
// before this is called; without a window it is 0.
std::unique_ptr<stimulusTrial> ExperimentDevices::makeDefaultTrial(const Dictionary& properties)
{
    GLWindow* window = display.getGLWindow();
    auto trial = std::make_unique<stimulusTrial>();
    trial->setPedestalName(QString());
    trial->setAuditoryInd(false);
    trial->setFixationMark(false);
    trial->setTempModType(1);
    trial->setTempSigma(0.0f);
    trial->setTempDuration(0.0f);
    trial->setTerminate(0);
    trial->setFrameDuration(float(display.getFrameDuration()));
    trial->setRefPoint(QPointF(0.0, 0.0));
    trial->setOnset(0.0f);

    QString type = kDefaultResponseType;
    for (const Value& value : properties.arrayValue(QStringLiteral("Devices"))) {
        const Dictionary entry = value.toDictionary();
        const QString entryType = entry.stringValue(QStringLiteral("Type"));
        // The first default entry with a known response wins. A default device of another type is
        // passed over, and the search goes on.
        if (defaultResponseFor(entryType) && entry.boolValue(QStringLiteral("IsDefault"))) {
            type = entryType;
            break;
        }
    }
    // Never null: the type is either the keyboard, which has a row, or one that passed the same
    // look-up in the loop.
    const DefaultResponse& response = *defaultResponseFor(type);
    trial->setTheDevice(response.theDevice);
    switch (response.theDevice) {
    case 1:
        trial->setTheMouseEvent(response.buttons);
        break;
    case 3:
        trial->setTheBBoxEvent(response.buttons);
        break;
    case 4:
        trial->setTheGamingEvent(response.buttons);
        break;
    default: {
        const QString keys = QString::fromLatin1(response.keys);
        auto keysEvent = KeyboardEvent::createKeyboardEvent(keys);
        if (!keysEvent)
            appLog(
                QStringLiteral("Error in createKeyboardEvent from setDefaultTrial: enable to convert Keystrokes '%1'")
                    .arg(keys));
        // The event may be null when the key names could not be converted; the trial is still
        // returned, with only a log entry to show for it.
        trial->setKeysEvent(std::move(keysEvent));
    }
    }
    // An index of -1 marks a response device the window does not hold. It is stored in the trial
    // as it is.
    const int index = window ? window->getIOIndexForDeviceType(type) : -1;
    if (index < 0)
        appLog(QStringLiteral("Error in setDefaultTrial: Enabled to retrieve default Keyboard/Mouse device!"));
    trial->setIoIndex(index);
    trial->setWindow(window);
    trial->setIsImageCombined(false);
    return trial;
}

}  // namespace tp
