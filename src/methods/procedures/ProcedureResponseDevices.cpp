// The response device of a procedure and the input of each response alternative: bound once from
// the properties, and read after a presentation to find which alternative the subject chose.

#include "methods/procedures/ProcedureEvent.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

// Several names may share one kind: "Keypad" is read as a keyboard, and "Gamepad" and "Joystick"
// are both read as gaming devices. The name must match exactly, including upper and lower case.
struct DeviceBinding {
    const char* text;  // the "ResponseDevice" property, also the device's name in the window's list
    int kind;
    const char* listName;  // how the short-list console line names the device
};

constexpr DeviceBinding kDeviceBindings[] = {
    {"Mouse", ResponseDevice::Mouse, "Mouse"},
    {"Keyboard", ResponseDevice::Keyboard, "Keyboard"},
    {"Keypad", ResponseDevice::Keyboard, "Keyboard"},
    {"Button Box", ResponseDevice::ButtonBox, "Button Box"},
    {"Gamepad", ResponseDevice::Gaming, "Button Box"},
    {"Joystick", ResponseDevice::Gaming, "Button Box"},
};

// The result points into the constant table, so it stays valid and is not to be freed. An unknown
// name gives null.
const DeviceBinding* deviceBinding(const QString& text)
{
    for (const DeviceBinding& binding : kDeviceBindings)
        if (text == QLatin1String(binding.text))
            return &binding;
    return nullptr;
}

// How a button device says whether, and which, of its buttons answered the last poll.
struct ButtonQuery {
    int kind;
    // Takes the mask of one alternative. The other pointer, which, gives the text of the button
    // and is asked after this one has said yes.
    bool (InputOutput::*was)(long);
    QString (InputOutput::*which)() const;
};

// The keyboard has no row because it is asked with a key set instead of a mask.
constexpr ButtonQuery kButtonQueries[] = {
    {ResponseDevice::Mouse, &InputOutput::wasMouseButtonPressed, &InputOutput::whichMouseButtonPressed},
    {ResponseDevice::ButtonBox, &InputOutput::wasBBoxButtonPressed, &InputOutput::whichBBoxButtonPressed},
    {ResponseDevice::Gaming, &InputOutput::wasGamingButtonPressed, &InputOutput::whichGamingButtonPressed},
};

const ButtonQuery* buttonQuery(int kind)
{
    for (const ButtonQuery& query : kButtonQueries)
        if (query.kind == kind)
            return &query;
    return nullptr;
}

// The trial holds a separate mask for each button device, so the kind decides which one is set.
// Any other kind, the keyboard included, changes nothing.
void setTrialButtons(stimulusTrial& trial, int kind, long mask)
{
    switch (kind) {
    case ResponseDevice::Mouse: trial.setTheMouseEvent(int(mask)); break;
    case ResponseDevice::ButtonBox: trial.setTheBBoxEvent(int(mask)); break;
    case ResponseDevice::Gaming: trial.setTheGamingEvent(int(mask)); break;
    default: break;
    }
}

}  // namespace

// Records the fatal error and logs it, then returns normally. It does not stop its caller, which
// has to break off or carry on by itself.
void ProcedureEvent::refuse(long code, const Value& info)
{
    setFatalError(code);
    runContext()->LogError(ConversionErrorMsgWithInfo(code, getEventName(), info));
}

// Sets the trial's device kind, its accepted input and its device index, and fills
// inputEventforInterval with one item per alternative. The bind methods append to that list
// without clearing it, so a second call would put its alternatives behind the first ones and shift
// their numbers.
void ProcedureEvent::setResponceDevice(const Dictionary& properties, unsigned nbRelations, const QString& relationType)
{
    const QString deviceText = properties.stringValue(QStringLiteral("ResponseDevice"));
    const Array entries = properties.arrayValue(relationType);
    if (const DeviceBinding* binding = deviceBinding(deviceText)) {
        trial->setTheDevice(binding->kind);
        // Surplus entries are allowed and ignored: with two relations and three entries, the first
        // two are bound.
        if (entries.count() < qsizetype(nbRelations)) {
            appLog(QStringLiteral("Error in Procedure setResponceDevice: incorrect number of Input relationships "
                                  "for %1 input!")
                       .arg(QLatin1String(binding->listName)));
            // Alternatives without an input could never be answered: the procedure cannot run.
            refuse(InputUnknownEvent,
                   Dictionary{{QStringLiteral("Device"), deviceText},
                              {QStringLiteral("Event"),
                               QStringLiteral("%1 of %2 inputs").arg(entries.count()).arg(nbRelations)}});
            // Leaves the trial with no accepted input for this device, so nothing bound earlier
            // can answer for the refused procedure.
            if (binding->kind == ResponseDevice::Keyboard)
                trial->setKeysEvent(nullptr);
            else
                setTrialButtons(*trial, binding->kind, 0);
        } else if (binding->kind == ResponseDevice::Keyboard) {
            bindKeys(entries, nbRelations, deviceText);
        } else {
            bindButtons(entries, nbRelations, deviceText, binding->kind);
        }
    } else {
        appLog(QStringLiteral("Error in setResponceDevice: device '%1' is invalid!").arg(deviceText));
    }

    // Looked up by the full name and not by the kind, so "Keypad" and "Keyboard" can lead to
    // different devices although both are read as keyboards.
    const int index = services().getIOIndexForDeviceType(deviceText);
    if (index == -1)
        refuse(InputDeviceMissing, Value(deviceText));
    // A missing device stores -1, for which GetIOAtIndex gives null, and inputSelectedInterval
    // then reports no choice.
    trial->setIoIndex(index);
}

// The order of entries is the numbering of the alternatives: entry 0 becomes alternative 1. A bad
// entry ends the loop, so the list then holds just the alternatives before it.
void ProcedureEvent::bindKeys(const Array& entries, unsigned n, const QString& deviceText)
{
    for (unsigned i = 0; i < n; ++i) {
        const QString entry = entries.at(i).toString();
        std::shared_ptr<const KeyboardEvent> keys = KeyboardEvent::createKeyboardEvent(entry);
        // A text that names no key (empty, or a lone character that is no key) accepts nothing.
        if (!keys || keys->getkeysAccepted() == 0) {
            refuse(InputUnknownEvent,
                   Dictionary{{QStringLiteral("Device"), deviceText}, {QStringLiteral("Event"), entry}});
            break;
        }
        inputEventforInterval.push_back({std::move(keys), 0, entry});
        // Builds the joint text step by step: entries "a" and "b" give "a,b". The first entry
        // replaces any earlier text instead of extending it.
        theElements = i == 0 ? entry : QStringLiteral("%1,%2").arg(theElements, entry);
    }
    // One key set that accepts every alternative's keys, for the presentation's response wait.
    std::shared_ptr<const KeyboardEvent> joined = KeyboardEvent::createKeyboardEvent(theElements);
    if (!joined)
        appLog(QStringLiteral("Error in createKeyboardEvent from setResponceDevice: enable to convert Keystrokes '%1'")
                   .arg(theElements));
    trial->setKeysEvent(std::move(joined));
}

// The button counterpart of bindKeys: each alternative keeps its own mask, and the trial gets
// their union for the response wait.
void ProcedureEvent::bindButtons(const Array& entries, unsigned n, const QString& deviceText, int deviceKind)
{
    long all = 0;
    for (unsigned i = 0; i < n; ++i) {
        const QString entry = entries.at(i).toString();
        const long mask = ConvertButtonsStringToBits(entry);
        if (mask == 0) {
            refuse(InputUnknownEvent,
                   Dictionary{{QStringLiteral("Device"), deviceText}, {QStringLiteral("Event"), entry}});
            break;
        }
        inputEventforInterval.push_back({nullptr, mask, entry});
        // Masks 1 and 2 give 3, so a press of either button can end the wait. Which alternative it
        // was is found later from the separate masks.
        all |= mask;
    }
    setTrialButtons(*trial, deviceKind, all);
}

// Returns the 1-based number of the alternative that answered, or 0 for none. If the last poll
// matches several, the lowest number wins.
unsigned ProcedureEvent::inputSelectedInterval(unsigned n)
{
    // Cleared before the early returns, so that a call without a match cannot leave the previous
    // answer's text behind.
    lastIntervalInput = QString();
    InputOutput* device = services().GetIOAtIndex(trial->getIoIndex());
    if (!device)
        return 0;
    const int kind = trial->getTheDevice();
    // Null for the keyboard as well as for an unknown kind, which is why the next test looks at
    // the kind too.
    const ButtonQuery* buttons = buttonQuery(kind);
    if (kind != ResponseDevice::Keyboard && !buttons)
        return 0;
    // A refused binding can leave fewer alternatives than n, and reading past them would be out of
    // bounds.
    const unsigned count = std::min<unsigned>(n, unsigned(inputEventforInterval.size()));
    for (unsigned i = 0; i < count; ++i) {
        const AlternativeInput& input = inputEventforInterval[i];
        // Button alternatives store a null key set, so keys is tested before it is dereferenced.
        if (buttons ? (device->*buttons->was)(input.mask) : input.keys && device->wasKeyboardKeyPressed(*input.keys)) {
            lastIntervalInput = buttons ? (device->*buttons->which)() : device->whichKeyboardKeyPressed();
            return i + 1;
        }
    }
    return 0;
}

}  // namespace tp
