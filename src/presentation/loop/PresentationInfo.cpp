/*
 * Translates the text properties of an event and the settings of a trial into the plain numeric
 * records that the presentation loops read, and writes those settings to the log. The event path
 * starts at setControlSettingsInfo, which reads blending and drawing values first, then the
 * termination rule, then the device that rule needs, and last the trigger. The trial path starts
 * at setPresentationInfo, which fills the response and timing records and then takes the rest from
 * the stimulus window if there is one. No state is kept between calls: results go into records the
 * caller owns, and unusable settings are logged while the filling goes on.
 */
#include "presentation/loop/PresentationInfo.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/EventContext.h"
#include "model/services/RunServices.h"
#include "model/values/ValueStrings.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/window/GLWindow.h"

namespace tp {

namespace {

// OpenGL blending factors, written out: the records hold plain numbers.
constexpr std::uint32_t kOne = 1, kZero = 0, kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303,
                        kDstAlpha = 0x0304, kOneMinusDstAlpha = 0x0305;

// Ties a render mode name to its pair of blending factors. The names are compared exactly,
// including case.
struct RenderModeFactors {
    const char* name;
    std::uint32_t src;
    std::uint32_t dst;
};
constexpr RenderModeFactors renderModes[] = {
    {"Replace", kOne, kZero},
    {"Add", kOne, kOne},
    {"Transparent", kSrcAlpha, kOneMinusSrcAlpha},
    {"Masked", kDstAlpha, kOneMinusDstAlpha},
};

// The codes stored here are tested as bare numbers further down: 0 ends on time, 1 on a response,
// 2 on whichever comes first. Changing one means changing those tests too.
struct NamedTermination {
    const char* name;
    int terminate;
};
constexpr NamedTermination terminations[] = {
    {"Duration", 0}, {"Subject Input", 1}, {"First that occurs", 2}};

// Buttons are single bits, so a choice can be a mask: 31 is 1+2+4+8+16, which accepts five buttons
// at once.
struct NamedButtons {
    const char* name;
    int bits;
};
constexpr NamedButtons mouseButtons[] = {
    {"Left Button", 1}, {"Right Button", 2}, {"Middle Button", 4}, {"Any Button", 31}};

struct PressLine {
    int bits;
    const char* line;
};
constexpr PressLine mousePressLines[] = {{1, "\tBy pressing Left Button"},
                                         {2, "\tBy pressing Right Button"},
                                         {4, "\tBy pressing Middle Button"},
                                         {31, "\tBy pressing Any Button"}};
constexpr PressLine boxPressLines[] = {{1, "\tBy pressing Left Button"},   {2, "\tBy pressing Right Button"},
                                       {4, "\tBy pressing Middle Button"}, {8, "\tBy pressing Top Button"},
                                       {16, "\tBy pressing Bottom Button"}, {31, "\tBy pressing Any Button"}};

// Compares the whole mask, not single bits: 4 logs the middle button, 31 logs the "Any" line, and
// a combination such as 3 has no entry and logs nothing.
template <std::size_t N>
void logPressLine(const PressLine (&lines)[N], int bits)
{
    for (const PressLine& entry : lines)
        if (entry.bits == bits)
            appLog(QString::fromLatin1(entry.line));
}

using namespace ResponseDevice;

// Starts from the factors of "Replace", so a mode name that is not in the table draws opaquely.
// "Custom" bypasses the table and takes both factors from their own properties.
void readBlending(ControlSettingsInfo& settings, const Dictionary& properties)
{
    const QString mode = properties.stringValue("RenderMode");
    settings.SrcMode = kOne;
    settings.DstMode = kZero;
    if (mode == "Custom") {
        settings.SrcMode = BlendingMode(properties.stringValue("SrcMode"));
        settings.DstMode = BlendingMode(properties.stringValue("DstMode"));
        return;
    }
    for (const RenderModeFactors& entry : renderModes)
        if (mode == QLatin1String(entry.name)) {
            settings.SrcMode = entry.src;
            settings.DstMode = entry.dst;
        }
}

// A termination name that is not in the table counts as "Duration". The codes 1 and 2 switch
// response collection on, since both need an input to end the event.
void readTermination(ControlSettingsInfo& settings, const Dictionary& properties)
{
    const QString termination = properties.stringValue("Termination");
    settings.terminate = 0;
    for (const NamedTermination& entry : terminations)
        if (termination == QLatin1String(entry.name))
            settings.terminate = entry.terminate;
    // Looping is on unless the property is exactly "NO". For codes 0 and 2 the field is not
    // written and keeps what the record held before.
    if (settings.terminate == 1)
        settings.loopwhilewaiting = properties.stringValue("Loop") != "NO";
    if (settings.terminate == 0) {
        settings.collection = 0;
    } else {
        settings.collection = 1;
        settings.waitRelease = properties.boolValue("TerminationWaitRelease");
    }
}

// Stores the device code and the one field that belongs to that device; the fields of the other
// devices stay as they were. A mouse button name that matches no entry also leaves theMouseEvent
// unchanged.
void readTerminationDevice(ControlSettingsInfo& settings, const Dictionary& properties)
{
    const QString device = properties.stringValue("TerminationDevice");
    if (device == "Mouse") {
        settings.theDevice = Mouse;
        const QString button = properties.stringValue("TerminationMouse");
        for (const NamedButtons& entry : mouseButtons)
            if (button == QLatin1String(entry.name))
                settings.theMouseEvent = entry.bits;
    } else if (device == "Keyboard" || device == "Keypad") {
        settings.theDevice = Keyboard;
        settings.theElements = properties.stringValue("TerminationKeys");
        settings.keysEvent = KeyboardEvent::createKeyboardEvent(settings.theElements);
        // A failed conversion is reported but does not stop the set-up: the device stays Keyboard
        // with a null keysEvent, so later users have to test the pointer.
        if (!settings.keysEvent)
            appLog(QStringLiteral("Error in createKeyboardEvent from setControlSettingsInfo: enable to convert "
                                  "Keystrokes '%1'")
                       .arg(settings.theElements));
    } else if (device == "Button Box") {
        settings.theDevice = ButtonBox;
        settings.theBBoxEvent = int(ConvertButtonsStringToBits(properties.stringValue("TerminationBBox")));
    } else if (device == "Gamepad" || device == "Joystick") {
        settings.theDevice = Gaming;
        settings.theGamingEvent = int(ConvertButtonsStringToBits(properties.stringValue("TerminationGaming")));
    } else {
        // theDevice is not written here, so it still holds its earlier value after an unknown
        // name.
        appLog(QStringLiteral("Device '%1' not valid in setControlSettingsInfo").arg(device));
    }
}

// The trigger settings are kept only for a device the application has and the experiment enables;
// the trigger step finds its controller again by "Device".
void readTrigger(EventContext& event, ControlSettingsInfo& settings, const Dictionary& properties)
{
    // Cleared before anything is checked, so each way out that does not accept the trigger leaves
    // the record without one.
    settings.TriggerInfo.reset();
    if (!properties.contains("TriggerDevice") || !properties.contains("TriggerProperties"))
        return;
    const QString device = properties.stringValue("TriggerDevice");
    const Dictionary trigger = properties.dictionaryValue("TriggerProperties");
    RunServices* run = event.runContext();
    // Three conditions must hold together: the application has a controller for the device, there
    // is a current run, and that run lists the device. An event outside a run therefore gets no
    // trigger.
    if (appServices().getControllerForDevice(device) && run && run->getIODevicesList().contains(device)) {
        // "Device" is added to a deep copy, which keeps the extra key out of the event's own
        // properties.
        Dictionary info = trigger.deepMutableCopy();
        info.setValue("Device", device);
        settings.TriggerInfo = info;
        return;
    }
    const QString warning = QStringLiteral("Trigger information for event '%1' will not be sent to device '%2' "
                                           "because it has not been enabled on this setup or for this "
                                           "experiment.")
                                .arg(event.getEventName(), device);
    // The warning goes to the run's log when there is a run, else to the application log. The
    // dropped settings themselves go to the application log in both cases.
    if (run)
        run->LogWarning(warning);
    else
        appLog(warning);
    appLog(QStringLiteral("The following trigger information will not be sent: %1").arg(describe(trigger)));
}

}  // namespace

// Fills the response record from the trial even without a window; the window's share of timing and
// fixation is then left as the caller passed it. The trial's key description may be null and is
// passed on as it is.
void setPresentationInfo(const TrialPresentationSettings& trial, WaitGenericInputEvent& input,
                         TimingInfo& timing, FixationInfo& fixation, signed char rtFlag)
{
    const GLWindow* window = trial.window;
    input.theDevice = trial.theDevice;
    input.inputHID = window ? window->GetIOAtIndex(unsigned(trial.ioIndex)) : nullptr;
    // The button devices share whichButton while the keyboard uses whichKeys, so a reader must
    // look at theDevice before deciding which member has meaning.
    switch (trial.theDevice) {
    case Mouse:
        input.Event.whichButton = trial.theMouseEvent;
        break;
    case Keyboard:
        input.Event.whichKeys = trial.keysEvent;
        if (trial.keysEvent)
            trial.keysEvent->NSLog();
        break;
    case ButtonBox:
        input.Event.whichButton = trial.theBBoxEvent;
        break;
    case Gaming:
        input.Event.whichButton = trial.theGamingEvent;
        break;
    default:
        appLog(QStringLiteral("Input Device %1 not valid in setPresentationInfo!").arg(trial.theDevice));
        break;
    }
    input.collection = trial.collection;
    input.terminate = trial.terminate;
    input.waitRelease = trial.waitRelease;
    // These fields get neutral values so that a reused record carries nothing over from an earlier
    // presentation. The duration is a placeholder: the single-frame loops set it anew before each
    // poll.
    input.multiple = 0;
    input.duration = 0.0;
    input.RT = rtFlag != 0;
    input.timelimited = -1.0;
    input.trialalarmperiod = 0.0;
    input.isi = 0.0;

    // The trial holds floats, and widening does not restore lost digits: 0.1f becomes about
    // 0.1000000015. Loops should therefore round a frame count, not truncate it.
    timing.frameDuration = double(trial.FrameDuration);
    timing.tempDuration = double(trial.TempDuration);
    timing.tempModType = trial.TempModType;
    timing.tempSigma = double(trial.TempSigma);
    if (!window)
        return;
    windowTimingInfo(*window, timing);
    windowFixationInfo(*window, fixation);
}

void windowTimingInfo(const GLWindow& window, TimingInfo& timing)
{
    timing.realTimePriority = window.getRealTimePriority() != 0;
    timing.relativeIOTiming = window.getRelativeIOTiming();
    timing.precisionFrameDuration = window.getPrecisionFrameDuration();
}

void windowFixationInfo(const GLWindow& window, FixationInfo& fixation)
{
    fixation.fixationMark = window.getFixationMark();
    fixation.secondFixationMark = window.getSecondFixationMark();
    fixation.postFixationMark = window.getPostFixationMark();
    fixation.fixationXPos = window.getFixationXPos();
    fixation.fixationYPos = window.getFixationYPos();
    fixation.fixationDuration = window.getFixationDuration();
    fixation.fixationProbability = window.getFixationProbability();
}

// The order matters in one place: readTermination must run before the device is read, because its
// code decides whether a device is needed at all.
void setControlSettingsInfo(EventContext& event, ControlSettingsInfo& settings, const Dictionary& properties)
{
    readBlending(settings, properties);
    // Alpha is given in percent, so 50 becomes 0.5; an absent property means fully opaque, not
    // zero.
    settings.Alpha = properties.contains("Alpha") ? properties.floatValue("Alpha") / 100.0f : 1.0f;
    settings.TextMode = TextureMode(properties.stringValue("TextureMode"));
    settings.Orientation = properties.floatValue("TextureOrientation", 0.0f);
    settings.Scaling = properties.contains("TextureScaling") ? properties.floatValue("TextureScaling") : 1.0f;

    settings.ClearScreen = properties.stringValue("ClearScreen") == "YES";
    // The colour is dropped first and set again only for a cleared screen, so a colour from an
    // earlier filling cannot survive when clearing is off.
    settings.ClearColor.reset();
    if (settings.ClearScreen) {
        GLColor colour{};
        getRGBAGLfloatfromString(properties.stringValue("ClearColor"), colour.data());
        settings.ClearColor = colour;
    }
    settings.KeepAsFixation = properties.stringValue("KeepAsFixation") == "YES";
    settings.RemoveStandardFixation = properties.stringValue("RemoveStandardFixation") == "YES";

    readTermination(settings, properties);
    // The index and keys are reset even when the event ends on time. After this call ioIndex is
    // -1, so the caller has to put the real device index in before it is used.
    settings.ioIndex = -1;
    settings.keysEvent.reset();
    if (settings.terminate == 1 || settings.terminate == 2)
        readTerminationDevice(settings, properties);
    readTrigger(event, settings, properties);
}

void logControlSettingsInfo(const ControlSettingsInfo& settings, const GLWindow& window, float duration)
{
    appLog(QString::asprintf("\tAlpha:\t\t%f", double(settings.Alpha)));
    appLog(QString::asprintf("\tOrientation:\t\t%f", double(settings.Orientation)));
    // Both are tested because the colour is optional and is dereferenced in the block.
    if (settings.ClearScreen && settings.ClearColor) {
        const GLColor& c = *settings.ClearColor;
        appLog(QString::asprintf("\tBackground RGBA:\t\t[%0.1f,%0.1f,%0.1f,%0.1f]", double(c[0]), double(c[1]),
                                 double(c[2]), double(c[3])));
    }
    const QString device = window.GetIONameAtIndex(unsigned(settings.ioIndex));
    switch (settings.terminate) {
    case 0:
        appLog(QString::asprintf("\tAutoterminate after:\t%f seconds", double(duration)));
        break;
    case 1:
        appLog(QString::fromLatin1(settings.loopwhilewaiting ? "\tTerminate on %1 (io #%2) and loop while waiting"
                                                            : "\tTerminate on %1 (io #%2)")
                   .arg(device)
                   .arg(settings.ioIndex));
        break;
    case 2:
        // The first call fills %1 and %2 together, which leaves %3 as the next marker for the
        // index.
        appLog(QStringLiteral("\tAutoterminate after %1 seconds or Terminate on %2 (io #%3)")
                   .arg(QString::asprintf("%f", double(duration)), device)
                   .arg(settings.ioIndex));
        break;
    default:
        appLog("\tUndefined Termination");
        break;
    }
    // theDevice and its fields mean something only when a response can end the event, so code 0
    // logs no button or key.
    if (settings.terminate == 1 || settings.terminate == 2) {
        switch (settings.theDevice) {
        case Mouse:
            logPressLine(mousePressLines, settings.theMouseEvent);
            break;
        case Keyboard:
            appLog(QStringLiteral("\tBy pressing keystrokes: %1").arg(settings.theElements));
            break;
        case ButtonBox:
            logPressLine(boxPressLines, settings.theBBoxEvent);
            break;
        case Gaming:
            appLog(QStringLiteral("\tBy pressing button #%1").arg(settings.theGamingEvent));
            break;
        default:
            break;
        }
    }
    if (settings.TriggerInfo)
        appLog(QStringLiteral("\tTrigger Information: %1").arg(describe(*settings.TriggerInfo)));
}

// Releases the two optional members and nothing else; keysEvent and the plain values stay until
// the record is filled again or destroyed.
void freeControlSettingsInfo(ControlSettingsInfo& settings)
{
    settings.ClearColor.reset();
    settings.TriggerInfo.reset();
}

}  // namespace tp
