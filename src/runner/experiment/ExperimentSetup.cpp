// The set-up of a run before its events are built: the run's clock, random generator and variables,
// the stimulus window, the devices the experiment lists, the keyboards watched for Escape, the
// default trial state and the feedback sounds. A set-up that fails leaves nothing behind: the
// devices it opened are closed and the displays are restored, so the next run starts clean.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/RunVariables.h"
#include "runner/trial/stimulusTrial.h"

#include <cstdlib>
#include <ctime>

namespace tp {
namespace {

const QString kKeyboard = QStringLiteral("Keyboard");
const QString kButtonBox = QStringLiteral("Button Box");
const QString kBitsSharp = QStringLiteral("Cambridge Research Systems Bits#");

// Values compared with getChromaticMode. The first two suit the Bits# device as it stands, the
// last two need the device's own modes; checkBitsSharpMode treats the pairs differently.
constexpr long kMonoBitsPlusPlus = 2;
constexpr long kColorBitsPlusPlus = 3;
constexpr long kMonoBitsSharp = 10;
constexpr long kColorBitsSharp = 11;

// Devices read through HID by the presentation engine; every other type has a device controller.
constexpr const char* kHIDTypes[] = {"Keyboard", "Mouse", "Keypad", "Gamepad", "Joystick"};

// The match is exact and case-sensitive. "Button Box" is not in the list, so it is opened through
// its controller even though it is also registered with the window.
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
    // A bit mask for the devices that answer with buttons: 0x7 has three bits set, 0x1f five and
    // 0xffff sixteen. It is 0 for keyboards and keypads, which use keys instead.
    int buttons;
    // Null for devices that answer with buttons; setDefaultTrial reads it only for device 2.
    const char* keys;
};
constexpr DefaultResponse kDefaultResponses[] = {
    {"Mouse", 1, 0x7, nullptr},     {"Keyboard", 2, 0, "SB"},          {"Keypad", 2, 0, "Enter_Keypad"},
    {"Button Box", 3, 0x1f, nullptr}, {"Gamepad", 4, 0xffff, nullptr}, {"Joystick", 4, 0xffff, nullptr},
};

// Returns a pointer into the constant table, so it stays valid, or null for a type that is not
// listed. Only types found here can become the default device.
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
    // Only the first separator counts: "Label: Box: 2" has it at position 5, so the text from
    // position 7 is taken, which is "Box: 2". A name without a separator is used whole.
    const QString name = entry.stringValue(QStringLiteral("Name"));
    const qsizetype separator = name.indexOf(QLatin1String(": "));
    return separator < 0 ? name : name.mid(separator + 2);
}

// A controller with its device properties, as the application's device tables hold them.
struct DeviceLookUp {
    IODeviceController* controller = nullptr;
    std::optional<Dictionary> properties;

    // A device without properties counts as not enabled.
    bool hasBeenEnabled() const { return properties && properties->boolValue(QStringLiteral("DeviceDefault")); }
    // A device without properties does not count as missing, so openOtherDevice reports it as not
    // enabled instead.
    bool isMissing() const { return properties && properties->intValue(QStringLiteral("DeviceStatus")) == -1; }
    // Usable: a controller exists, the device has been enabled on this computer and is not missing.
    bool isUsable() const { return controller && hasBeenEnabled() && !isMissing(); }
};

// Looks the device up afresh on every call, so the answer reflects the application's tables at
// that moment; opening and closing each do their own look-up.
DeviceLookUp lookUpDevice(const QString& deviceName)
{
    return {appServices().getControllerForDevice(deviceName), appServices().getPropertiesForDevice(deviceName)};
}


}  // namespace

// A null node or a node without data gives an empty dictionary, so callers can ask for keys
// without testing first.
Dictionary Experiment::experimentProperties(const ExperimentNode& node)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    return data ? data->properties() : Dictionary();
}

// Returns 0 when the run is ready and otherwise the code of the step that failed, after failSetUp
// has undone the set-up. The display comes first because the devices are added to its window, and
// the default trial comes after the devices because it looks up one of them.
int Experiment::initExperiment(const ExperimentNode& node, bool withFullScreen)
{
    // Seeded with the time in whole seconds, so runs started in different seconds get different
    // seeds.
    srandom(unsigned(std::time(nullptr)));
    InitStartTime();
    variables->clearTags();
    if (!state.preview)
        LogTitle(QStringLiteral("SETUP SUMMARY"));
    const Dictionary properties = experimentProperties(node);
    const Value session = properties.value(QStringLiteral("Session"));
    initEventsReport(session);

    if (const int code = initDisplay(node, withFullScreen))
        return failSetUp(node, withFullScreen, code);

    setTrialWith(Value(0));
    setnFCIndexWith(Value(0));
    // These values come from the display, so they can be set only after initDisplay, and after
    // clearTags above, which would otherwise remove them again.
    setVariableWithFloatValue(QStringLiteral("[NYQ]"), getDisplayNyquist());
    setVariableWithFloatValue(QStringLiteral("[FRATE]"), float(getDisplayFrameRate()));
    setVariableWithFloatValue(QStringLiteral("[WFOV]"), getFOVWidthDeg());
    setVariableWithFloatValue(QStringLiteral("[HFOV]"), getFOVHeightDeg());

    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE I/O DEVICES"));
    appLog(QStringLiteral(" "));
    if (withFullScreen)
        ShowMessage("Checking I/O Devices...");
    // The listed devices are attached before the Escape keyboards are looked for, so that a
    // keyboard named by the experiment is found in the window and no default one is added.
    if (const int code = openExperimentDevices(properties.arrayValue(QStringLiteral("Devices"))))
        return failSetUp(node, withFullScreen, code);
    if (const int code = attachEscapeKeyboards())
        return failSetUp(node, withFullScreen, code);

    if (const int code = setControlSettings(node)) {
        LogError(QStringLiteral(
            "The Control Settings of the experiment have not been correctly set up: Select the Experiment and press "
            "Apple-I!"));
        return failSetUp(node, withFullScreen, code);
    }
    // Needs the window and its devices: the trial keeps a pointer to the window and the index of
    // the default response device in it.
    defaultTrial = setDefaultTrial(node);
    addSessionVariables(properties.value(QStringLiteral("Parameters")));
    // Parameters of the subject exist only in a recorded session; they are added after those of
    // the experiment.
    if (session.isDictionary())
        addSessionVariables(session.toDictionary()
                                .dictionaryValue(QStringLiteral("Subject"))
                                .value(QStringLiteral("Parameters")));
    // closeExperiment takes an empty list to mean that no data was produced, so results of a
    // previous run must not remain here.
    resultsList = Array();
    variables->clearDependentVariables();
    return 0;
}

// The shared way out of a failed set-up. It hands the code back so that a caller can clean up and
// return in one statement; the code must not be 0, which processExperiment reads as success.
int Experiment::failSetUp(const ExperimentNode& node, bool fullScreen, int code)
{
    closeIODevices(node);
    restoreDisplay(fullScreen);
    closeLiveEventsReport();
    return code;
}

// Goes through the entries in their order and stops at the first one that returns a code. Devices
// opened before that stay in IODevicesList, where closeIODevices finds them.
int Experiment::openExperimentDevices(const Array& devices)
{
    appLog(QStringLiteral("deviceArray = %1").arg(describe(devices)));
    // The list names what this run has to close, and the flag tells whether this run has opened
    // the Bits#, so both start afresh.
    IODevicesList.clear();
    bitsSharpPresent = false;
    for (qsizetype i = 0; i < devices.count(); ++i) {
        const Dictionary entry = devices.at(i).toDictionary();
        const QString type = entry.stringValue(QStringLiteral("Type"));
        const QString label = entry.stringValue(QStringLiteral("Name"));
        const QString deviceName = deviceNameOf(entry);
        appLog(QStringLiteral("Checking device #%1: '%2'").arg(i).arg(label));
        // Devices read through HID are added to the window by type and name, and the index
        // returned becomes a set-up code in attachDevice. All other types go through their
        // controller.
        const int code = isHIDType(type) ? attachDevice(type, getGLWindow()->AddIO(type, deviceName, -1))
                                         : openOtherDevice(type, deviceName, label);
        if (code)
            return code;
    }
    // The flag is set only once the device has been opened, so a Bits# that is listed but not
    // enabled or missing also ends here. The error does not stop the set-up, but it shows in the
    // result of processExperiment.
    if (needsBitsSharp(getChromaticMode()) && !bitsSharpPresent)
        LogError(QStringLiteral("The selected chromatic mode (%1) requires a 'Cambridge Research Systems Bits#' (USB "
                                "device) specified in the Input/Output section of the Experiment's properties!")
                     .arg(getChromaticModeForCode(int(getChromaticMode()))));
    return 0;
}

// Turns a window index into a set-up code: 0 and above mean attached and give 0, a negative index
// such as -1 is logged and gives 5.
int Experiment::attachDevice(const QString& type, int windowIndex)
{
    if (windowIndex >= 0)
        return 0;
    LogError(QStringLiteral("Could not attach the device %1 to the experiment: it may have been disconnected or "
                            "disabled,\n\tcheck your connection and rescan the devices in the Response Devices "
                            "Preferences!")
                 .arg(type));
    return 5;
}

// There are three outcomes: a device that is not usable gives a warning and 0, so the run goes on
// without it; one that fails to open gives an error and 5; one that opens is put on the list for
// closing.
int Experiment::openOtherDevice(const QString& type, const QString& deviceName, const QString& label)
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
            LogWarning(QStringLiteral("%1 Device %2 is enabled but is missing on this setup!").arg(type, deviceName));
        else
            LogWarning(QStringLiteral("%1 Device %2 is used by the experiment but has not been enabled on this setup!")
                           .arg(type, deviceName));
        return 0;
    }
    // Only -2 is taken as a failure; with any other result the device counts as open.
    if (device.controller->openDevice(*device.properties) == -2) {
        LogError(QStringLiteral("Failed to open the device '%1': Check the %2 connection and settings for the device!")
                     .arg(deviceName, type));
        return 5;
    }
    // Listed as soon as it is open, so that a failure from here on closes it.
    IODevicesList.append(deviceName);
    // Only button boxes are also registered with the window, next to the HID devices. Other
    // controller devices are opened and need no window index.
    if (type == kButtonBox)
        if (const int code = attachDevice(type, getGLWindow()->AddNonHIDIO(type, device.controller, -1)))
            return code;
    appLog(QStringLiteral("%1 Device %2 opened successfully!").arg(type, deviceName));
    // The Bits# is recognised by its device name, not by its type.
    if (deviceName == kBitsSharp)
        checkBitsSharpMode();
    return 0;
}

// Modes 10 and 11 give an error, modes 2 and 3 pass without a message and every other mode gives a
// warning. The flag is set in all cases, which keeps openExperimentDevices from adding a second
// error about a device that is not specified.
void Experiment::checkBitsSharpMode()
{
    bitsSharpPresent = true;
    const QString mode = getChromaticModeForCode(int(getChromaticMode()));
    // No command switches the device into its own modes, so a run that needs one stops here.
    if (needsBitsSharp(getChromaticMode()))
        LogError(QStringLiteral("Failed to switch Bits# to '%1' chromatic mode!").arg(mode));
    else if (getChromaticMode() != kMonoBitsPlusPlus && getChromaticMode() != kColorBitsPlusPlus)
        LogWarning(QStringLiteral("Attempt to use a chromatic mode (%1) not optimized for the Bits# device: 'Mono "
                                  "Bits++' and 'Color Bits++' are the recommended modes")
                       .arg(mode));
}

// Finds the keyboards that are watched for Escape. If the run can open a keyboard object of its
// own, escapeHID points to that one and inputHID to the window's keyboard; otherwise escapeHID is
// the window's keyboard and inputHID stays null. No keyboard in the window at all is a failed
// set-up.
int Experiment::attachEscapeKeyboards()
{
    // Cleared first because escapeHID may still point to the old escapeKeyboard, which is replaced
    // two lines down, and because the early return below must not leave pointers from a previous
    // run.
    escapeHID = nullptr;
    inputHID = nullptr;
    escapeKeyboard = InputOutput::initWith(kKeyboard, QString(), -1);
    int keyboard = getGLWindow()->getIOIndexForDeviceType(kKeyboard);
    // The experiment has not listed a keyboard, so a default one is added. A real run says so with
    // a warning, a preview does it silently.
    if (keyboard < 0) {
        keyboard = getGLWindow()->AddIO(kKeyboard, QString(), -1);
        if (keyboard < 0) {
            LogError(QStringLiteral("No Keyboard device found (Mandatory for Escape): it may have been disconnected or "
                                    "disabled,\n\tcheck your connection and go to the Keyboard/Mouse Preferences!"));
            return 5;
        }
        if (!state.preview)
            LogWarning(QStringLiteral("Keyboard device '%1' set as default (Mandatory for Escape) because none has "
                                      "been specified!")
                           .arg(getGLWindow()->GetIOProductAtIndex(unsigned(keyboard))));
    }
    if (!escapeKeyboard) {
        // The window's device is only borrowed here, which is why forgetWindowDevices has to clear
        // it.
        escapeHID = getGLWindow()->GetIOAtIndex(unsigned(keyboard));
    } else {
        escapeHID = escapeKeyboard.get();
        inputHID = getGLWindow()->GetIOAtIndex(unsigned(keyboard));
        appLog(QStringLiteral("Keyboard inputHID for ESC: %1").arg(inputHID ? inputHID->getDeviceProduct() : "(null)"));
    }
    appLog(QStringLiteral("Keyboard escapeHID for ESC: %1").arg(escapeHID->getDeviceProduct()));
    return 0;
}

// Walks the experiment's device entries again and closes those that are on IODevicesList. A device
// that fails to close is logged and the loop goes on, so one failure does not keep the others
// open.
void Experiment::closeIODevices(const ExperimentNode& node)
{
    const Array devices = experimentProperties(node).arrayValue(QStringLiteral("Devices"));
    for (const Value& value : devices) {
        const Dictionary entry = value.toDictionary();
        const QString type = entry.stringValue(QStringLiteral("Type"));
        const QString deviceName = deviceNameOf(entry);
        // A device this run never opened has nothing to close.
        if (isHIDType(type) || !IODevicesList.contains(deviceName))
            continue;
        const DeviceLookUp device = lookUpDevice(deviceName);
        // The application's tables may have changed since the device was opened, so its state is
        // tested again.
        if (!device.isUsable())
            continue;
        if (device.controller->closeDevice(device.properties) == -2)
            LogError(QStringLiteral("Failed to close the %1 device '%2'!").arg(type, deviceName));
        else
            appLog(QStringLiteral("%1 Device %2 closed successfully!!!").arg(type, deviceName));
    }
}

// Drops the pointers to the window and to devices that belong to it, so that none of them is used
// once the window is gone.
void Experiment::forgetWindowDevices()
{
    // The run's own keyboard does not depend on the window and is kept. If there is none,
    // escapeKeyboard holds null, so a window device in escapeHID differs from it and is cleared.
    if (escapeHID != escapeKeyboard.get())
        escapeHID = nullptr;
    inputHID = nullptr;
    NextTrialHID = nullptr;
    NextTrialInputEvent.inputHID = nullptr;
    if (defaultTrial)
        defaultTrial->setWindow(nullptr);
}

// Builds the trial that the trial loop passes to stimuli and intervals standing outside a
// procedure. Such stimuli have no response settings of their own, so the device and its keys or
// buttons come from kDefaultResponses.
std::unique_ptr<stimulusTrial> Experiment::setDefaultTrial(const ExperimentNode& node)
{
    auto trial = std::make_unique<stimulusTrial>();
    trial->setPedestalName(QString());
    trial->setAuditoryInd(false);
    trial->setFixationMark(false);
    trial->setTempModType(1);
    trial->setTempSigma(0.0f);
    trial->setTempDuration(0.0f);
    trial->setTerminate(0);
    trial->setFrameDuration(float(getFrameDuration()));
    trial->setRefPoint(QPointF(0.0, 0.0));
    trial->setOnset(0.0f);

    // The keyboard is used when no entry qualifies, for example when the experiment lists no
    // devices or marks none as default.
    QString type = kKeyboard;
    for (const Value& value : experimentProperties(node).arrayValue(QStringLiteral("Devices"))) {
        const Dictionary entry = value.toDictionary();
        const QString entryType = entry.stringValue(QStringLiteral("Type"));
        // The first entry that is marked as default and has a type in the table wins. With a Mouse
        // that is not marked followed by a marked Button Box, the type is "Button Box", which
        // gives device 3 and the mask 0x1f.
        if (defaultResponseFor(entryType) && entry.boolValue(QStringLiteral("IsDefault"))) {
            type = entryType;
            break;
        }
    }
    // The look-up cannot give null: the type is either the keyboard or one that the loop has just
    // found in the table.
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
    // Only device 2 comes here, that is keyboards and keypads, and both table rows have keys.
    default: {
        const QString keys = QString::fromLatin1(response.keys);
        auto keysEvent = KeyboardEvent::createKeyboardEvent(keys);
        if (!keysEvent)
            appLog(
                QStringLiteral("Error in createKeyboardEvent from setDefaultTrial: enable to convert Keystrokes '%1'")
                    .arg(keys));
        trial->setKeysEvent(std::move(keysEvent));
    }
    }
    // Becomes -1 without a window. A negative index is logged and still stored in the trial; the
    // set-up does not fail because of it.
    const int index = getGLWindow() ? getGLWindow()->getIOIndexForDeviceType(type) : -1;
    if (index < 0)
        appLog(QStringLiteral("Error in setDefaultTrial: Enabled to retrieve default Keyboard/Mouse device!"));
    trial->setIoIndex(index);
    trial->setWindow(getGLWindow());
    trial->setIsImageCombined(false);
    return trial;
}

// Loads the feedback sounds anew. A sound that cannot be found or played is logged and left
// without a player, so it does not stop the run.
void Experiment::initSound(const Dictionary& properties)
{
    struct FeedbackSound {
        const char* property;
        const char* key;
    };
    static constexpr FeedbackSound kSounds[] = {
        {"SndCorrect", "right"}, {"SndIncorrect", "wrong"}, {"SndIndicator", "auditory"}};
    soundsList.clear();
    for (const FeedbackSound& sound : kSounds) {
        // The entry is made before anything can go wrong, so all three keys exist afterwards, some
        // perhaps with a null player.
        std::unique_ptr<SoundPlayer>& player = soundsList[QString::fromLatin1(sound.key)];
        const QString name = properties.stringValue(QString::fromLatin1(sound.property));
        // "None" is a valid choice and is passed over without a log entry. An empty name is not
        // treated like this and goes on to the file look-up.
        if (name == QLatin1String("None"))
            continue;
        const QString path = appServices().selectedMovie(name);
        SoundSamples samples;
        QString error;
        if (path.isEmpty() || !readSoundFile(path, samples, &error)) {
            appLog(QStringLiteral("Sound '%1' not found for %2 %3")
                       .arg(name, QString::fromLatin1(sound.property), error));
            continue;
        }
        player = SoundPlayer::open(std::move(samples), &error);
        if (!player)
            appLog(QStringLiteral("Sound '%1' cannot be played: %2").arg(name, error));
    }
}

// Returns null both for an unknown key and for a sound without a player. The player stays owned by
// soundsList, so the pointer is valid only until initSound runs again.
const SoundPlayer* Experiment::getSound(const QString& key) const
{
    const auto found = soundsList.find(key);
    return found == soundsList.end() ? nullptr : found->second.get();
}

// Does nothing for a key without a player, so callers need not know which sounds the experiment
// has chosen.
void Experiment::playSound(const QString& key)
{
    const auto found = soundsList.find(key);
    if (found == soundsList.end() || !found->second)
        return;
    SoundPlayer& sound = *found->second;
    // A finished sound stands at its end; feedback is heard on every trial, so it starts again.
    if (!sound.isPlaying() && sound.position() >= sound.duration())
        sound.setPosition(0.0);
    // A sound that is still playing, or stands before its end, has not been moved back above.
    sound.start();
}

}  // namespace tp
