/*
 * Turns the readings of one HID device or response box into a pressed state, a response time and
 * the name of the input. initWith picks a device record and binds its elements, while initDevice
 * wraps a box controller. initInputTimer or flushInputEvents opens a response window, then the
 * status methods poll the device and store what they read in the status fields and RT. The
 * was...Pressed methods and GetDigitChar take presses only from those fields, so they have to
 * follow a poll that recorded. HID times come from the host clock, box times from the controller.
 */
#include "presentation/input/InputOutput.h"

#include "model/files/Log.h"
#include "model/parameters/PresentationRecords.h"
#include "model/services/IODeviceController.h"
#include "model/timing/Timing.h"
#include "presentation/clock/HostClock.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace tp {
namespace {

// One row of the lookup from a device name to its HID usage. No row has usage 0, which lets
// initWith use 0 for an unknown name.
struct KindUsage {
    const char* name;
    long usage;
};
constexpr KindUsage kinds[] = {
    {"Mouse", HIDUsage::Mouse},       {"Keyboard", HIDUsage::Keyboard},
    {"Keypad", HIDUsage::Keypad},     {"Gamepad", HIDUsage::GamePad},
    {"Joystick", HIDUsage::Joystick},
};

struct NamedBits {
    const char* name;
    long bits;
};
// ConvertButtonsStringToBits matches these names whole and case-sensitively before it tries the
// numbered forms.
constexpr NamedBits fixedInputNames[] = {
    {"Left Button", InputBits::LeftButton},     {"Right Button", InputBits::RightButton},
    {"Middle Button", InputBits::MiddleButton}, {"Top Button", InputBits::TopButton},
    {"Bottom Button", InputBits::BottomButton}, {"Any Button", InputBits::AnyButton},
    {"TTL", InputBits::TTL},                    {"TA", InputBits::TrialAlarm},
};

// Entry n names the button at bit n, so a pressed gamingbuttonsStatus[2] is reported as "Button
// 3".
constexpr const char* gamingButtonNames[16] = {"Button 1",  "Button 2",  "Button 3",  "Button 4",
                                               "Button 5",  "Button 6",  "Button 7",  "Button 8",
                                               "Button 9",  "Button 10", "Button 11", "Button 12",
                                               "Button 13", "Button 14", "Button 15", "Button 16"};
// In the order of HID usages 30 to 39, which puts 0 last; digitChars and bindElements rely on the
// same order.
constexpr const char* digitNames[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
// Entry i belongs to HID usage 88 + i: 88 is the keypad's Return, 89 to 97 are 1 to 9, 98 is 0 and
// 99 the point.
constexpr const char* keypadNames[12] = {"Keypad Return", "1", "2", "3", "4",       "5",
                                         "6",             "7", "8", "9", "0", "Keypad ."};
constexpr const char* arrowNames[4] = {"Right Arrow", "Left Arrow", "Down Arrow", "Up Arrow"};
// In the order of usages 224 to 231, the four left-hand modifiers before the four right-hand ones.
constexpr const char* modifierNames[8] = {"Left Control",  "Left Shift",  "Left Option",
                                          "Left Apple",    "Right Control", "Right Shift",
                                          "Right Option",  "Right Apple"};
constexpr char digitChars[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
// Parallel to keypadNames; 13 is the carriage return character, given for the keypad's Return key.
constexpr char keypadChars[12] = {13, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.'};

// The named inputs of each response-box model and the mask that stands for "any input".
struct BoxInput {
    // A single bit, whose position is also the input's index in buttonsStatus: 0x100 is index 8.
    long bit;
    const char* name;
};
constexpr BoxInput rb530Inputs[] = {{1, "Left Button"}, {2, "Right Button"}, {4, "Middle Button"},
                                    {8, "Top Button"},  {16, "Bottom Button"}};
constexpr BoxInput lsc400Inputs[] = {{1, "Key 1"}, {2, "Key 2"},   {4, "Key 3"},
                                     {8, "Key 4"}, {16, "Key 5"}, {0x100, "TTL"}};
constexpr BoxInput eightKeyInputs[] = {{1, "Key 1"},  {2, "Key 2"},  {4, "Key 3"},  {8, "Key 4"},
                                       {16, "Key 5"}, {32, "Key 6"}, {64, "Key 7"}, {128, "Key 8"}};
constexpr BoxInput ioLabInputs[] = {{1, "Key 1"},  {2, "Key 2"},  {4, "Key 3"},  {8, "Key 4"},
                                    {16, "Key 5"}, {32, "Key 6"}, {64, "Key 7"}, {128, "Key 8"},
                                    {0x200, "TA"}};
constexpr BoxInput bitsSharpInputs[] = {{1, "Key 1"},  {2, "Key 2"},  {4, "Key 3"},     {8, "Key 4"},
                                        {16, "Key 5"}, {32, "Key 6"}, {0x100, "TTL"}, {0x200, "TA"}};
}  // namespace

// Ties a model ID reported by the controller to its named inputs. The span owns nothing and points
// at the constant tables above.
struct ResponseBoxModel {
    const char* modelID;
    std::span<const BoxInput> inputs;
    // Compared for equality, not bit by bit; the RB-530's 31 is the sum of its five button bits.
    long any;
};

namespace {

constexpr ResponseBoxModel boxModels[] = {
    {"RB-530", rb530Inputs, 31},        {"LSC-400", lsc400Inputs, 0xFFFF},
    {"RB-730", eightKeyInputs, 0xFFFF}, {"RB-830", eightKeyInputs, 0xFFFF},
    {"RB-834", eightKeyInputs, 0xFFFF}, {"ioLabBox", ioLabInputs, 0xFFFF},
    {"Bits# CB6/CT6", bitsSharpInputs, 0xFFFF},
};

// Returns null for a bit the model has no name for, which wasBBoxButtonPressed then reports as
// nothing pressed.
const char* boxInputName(const ResponseBoxModel& model, long bit)
{
    for (const BoxInput& input : model.inputs)
        if (input.bit == bit)
            return input.name;
    return nullptr;
}

// Clearing the lowest set bit leaves 0 only when it was the sole one: 8 & 7 is 0, but 12 & 11 is
// 8. Zero and negative masks are rejected first.
bool isSingleBit(long bits)
{
    return bits > 0 && (bits & (bits - 1)) == 0;
}

// Counts the shifts that bring the bit down to 1, so 0x100 gives 8. Zero gives 0 just as 1 does,
// so isSingleBit has to be checked first.
int bitIndex(long bit)
{
    int i = 0;
    while (bit > 1) {
        bit >>= 1;
        ++i;
    }
    return i;
}

// Stops at the first pressed element; the states after it keep what an earlier poll stored.
// Elements are read directly and not through answerValue, so a key held since the window opened
// still counts here.
template <std::size_t N>
int readUntilPressed(const std::array<HIDElement, N>& elements, std::array<signed char, N>& states)
{
    for (std::size_t i = 0; i < N; ++i) {
        states[i] = static_cast<signed char>(elements[i].read());
        if (states[i])
            return states[i];
    }
    return 0;
}

// The lowest index wins when several accepted keys are down. The three arrays have to share one
// order; the compiler checks only that their lengths agree.
template <std::size_t N>
const char* firstAccepted(const std::array<signed char, N>& states, const std::array<char, N>& accepted,
                          const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (accepted[i] && states[i])
            return names[i];
    return nullptr;
}

}  // namespace

// Parses a comma-separated list by joining the bits of its items: "Button 3, Key 5" gives 4 | 16 =
// 20. Items that match no form add nothing and are not logged.
long ConvertButtonsStringToBits(const QString& names)
{
    long bits = 0;
    bool anyKey = false;
    for (const QString& part : names.split(',')) {
        const QString item = part.trimmed();
        if (item == "Any Key") {
            anyKey = true;
            continue;
        }
        bool named = false;
        for (const NamedBits& entry : fixedInputNames)
            if (item == QLatin1String(entry.name)) {
                bits |= entry.bits;
                named = true;
            }
        if (named)
            continue;
        // Numbers outside 1 to 16 for buttons or 1 to 8 for keys are dropped, which also keeps the
        // shift in range.
        for (const auto& [prefix, count] : {std::pair{QStringLiteral("Button "), 16},
                                            std::pair{QStringLiteral("Key "), 8}}) {
            if (!item.startsWith(prefix))
                continue;
            bool ok = false;
            const int n = item.mid(prefix.size()).toInt(&ok);
            if (ok && n >= 1 && n <= count)
                bits |= 1L << (n - 1);
        }
    }
    // "Any Key" replaces the bits of the other items instead of joining them.
    return anyKey ? InputBits::AnyKey : bits;
}

// Filters the device table by enabled flag, product name, table position and usage; a null
// description or an index of -1 switches that filter off. The first match is kept until a default
// one is met: with keyboards at 0 and 1 and the default at 1, the second is chosen, and without a
// default the first. An unknown name or no match is logged and gives null.
std::unique_ptr<InputOutput> InputOutput::initWith(const QString& deviceName, const QString& description,
                                                   int index)
{
    long usage = 0;
    for (const KindUsage& kind : kinds)
        if (deviceName == QLatin1String(kind.name))
            usage = kind.usage;
    if (!usage) {
        LogError(QStringLiteral("Error in InputOutput initWith: Unknown deviceName '%1'").arg(deviceName));
        return nullptr;
    }
    std::unique_ptr<InputOutput> device(new InputOutput);
    device->name = deviceName;

    const InputDeviceTable& table = inputDeviceTable();
    HIDDeviceRecord* chosen = nullptr;
    for (int i = 0; i < table.getInputDeviceCount(); ++i) {
        HIDDeviceRecord* candidate = nullptr;
        if (!table.getValidInputDeviceAtIndex(unsigned(i), candidate) || !candidate)
            continue;
        if (!description.isNull() && description != candidate->productName())
            continue;
        if (index != -1 && index != i)
            continue;
        // The corrected usage is compared, so a device that reports the wrong kind is still found
        // under its true one.
        if (GuessTrueDeviceUsage(*candidate) != usage)
            continue;
        const bool isDefault = table.isDeviceDefaultAtIndex(unsigned(i));
        if (!chosen || isDefault)
            chosen = candidate;
        if (isDefault)
            break;
    }
    if (!chosen) {
        LogError(QStringLiteral("Could not find requested device (%1)").arg(deviceName));
        return nullptr;
    }
    // The record belongs to the HID device list, so this object must not be polled after
    // UnregisterHID. bindElements needs both the record and the usage, so they are set before it
    // runs.
    device->pDevice = chosen;
    device->trueUsage = usage;
    device->bindElements();
    if (usage == HIDUsage::Mouse)
        x11input::updateMainDisplayBounds();
    return device;
}

// Accepts only "Button Box", whose polls, timing and flushing go to the controller instead of a
// HID record. The unnamed last argument is ignored, and a null controller gives null without a log
// entry.
std::unique_ptr<InputOutput> InputOutput::initDevice(const QString& deviceName,
                                                     IODeviceController* controller, int)
{
    if (deviceName != "Button Box") {
        LogError(QStringLiteral("Error in InputOutput initWith: Unknown deviceName '%1'").arg(deviceName));
        return nullptr;
    }
    if (!controller)
        return nullptr;
    std::unique_ptr<InputOutput> device(new InputOutput);
    device->name = deviceName;
    device->trueUsage = HIDUsage::ButtonBox;
    device->nonHIDController = controller;
    return device;
}

// Sorts the record's inputs into the element fields by usage page and usage, taking only the pages
// that suit the device kind. An element the device lacks stays default and reads as 0. When two
// inputs share a usage, the later one replaces the earlier.
void InputOutput::bindElements()
{
    const bool isMouse = trueUsage == HIDUsage::Mouse;
    const bool isGaming = trueUsage == HIDUsage::GamePad || trueUsage == HIDUsage::Joystick;
    const bool isKeys = trueUsage == HIDUsage::Keyboard || trueUsage == HIDUsage::Keypad;
    for (const HIDElementInfo& info : pDevice->inputs) {
        const HIDElement element = pDevice->element(info);
        const long u = info.usage;
        if (info.usagePage == HIDPage::GenericDesktop && (isMouse || isGaming)) {
            if (u == 0x30)
                xElement = element;
            else if (u == 0x31)
                yElement = element;
            else if (u == 0x36 && isMouse)
                wheelElement = element;
        } else if (info.usagePage == HIDPage::Button && isMouse) {
            if (u == 1)
                leftbuttonElement = element;
            else if (u == 2)
                rightbuttonElement = element;
            else if (u == 3)
                middlebuttonElement = element;
        } else if (info.usagePage == HIDPage::Button && isGaming) {
            if (u >= 1 && u <= 16)
                gamingbuttonsElement[std::size_t(u - 1)] = element;
            else
                LogError(QStringLiteral("Gamepad/Joystick button #%1 not supported").arg(u));
        } else if (info.usagePage == HIDPage::Keyboard && isKeys) {
            // Each range is shifted to start at 0: usage 4 is the letter a at index 0, usage 30
            // the digit 1 at index 0, and usage 99 the keypad point at index 11. The name tables
            // depend on these positions.
            if (u >= 4 && u <= 29)
                AZlettersElement[std::size_t(u - 4)] = element;
            else if (u >= 30 && u <= 39)
                digitsElement[std::size_t(u - 30)] = element;
            else if (u >= 88 && u <= 99)
                keypadElement[std::size_t(u - 88)] = element;
            else if (u >= 79 && u <= 82)
                arrowsElement[std::size_t(u - 79)] = element;
            else if (u >= 224 && u <= 231)
                modifiersElement[std::size_t(u - 224)] = element;
            else if (u == 40)
                returnElement = element;
            else if (u == 41)
                escapeElement = element;
            else if (u == 44)
                spacebarElement = element;
            else if (u == 42)
                deleteElement = element;
            else if (u == 55)
                periodElement = element;
        }
    }
    // This is only logged: the device is still returned, and its Escape reads as released.
    if (isKeys && !escapeElement.valid())
        LogError(QStringLiteral("Escape Key undefined for Keyboard device!!!"));
}

// Without a HID record the product is a null string.
QString InputOutput::getDeviceProduct() const
{
    return pDevice ? pDevice->product : QString();
}

// Gives the position stored by the last mouse poll that reset it, without reading the device; -1,
// -1 means that poll got no pointer position.
void InputOutput::statusMousePosition(float& x, float& y) const
{
    x = float(xPosition);
    y = float(yPosition);
}

// Searches the stored states in the order digit row, keypad, period, so with 3 on the row and 7 on
// the keypad both down it gives '3'. The keypad's Return gives character 13, and 0 means none was
// pressed.
char InputOutput::GetDigitChar() const
{
    for (std::size_t i = 0; i < digitsStatus.size(); ++i)
        if (digitsStatus[i])
            return digitChars[i];
    for (std::size_t i = 0; i < keypadStatus.size(); ++i)
        if (keypadStatus[i])
            return keypadChars[i];
    return periodStatus ? '.' : 0;
}

// Marks the inputs that are already down, so that answerValue can ignore them until they are
// released. Old marks are cleared first, even when there is no HID source to read. Escape is left
// out because the polls read it directly.
void InputOutput::openResponseWindow()
{
    heldAtWindowStart.reset();
    if (!pDevice || !pDevice->source)
        return;
    pDevice->source->refresh();
    const auto note = [this](const HIDElement& element) {
        // Marks are indexed by element code. A negative code becomes a huge unsigned number and
        // fails the range test, so such an element is not tracked.
        const auto code = std::size_t(element.code);
        if (element.valid() && code < heldAtWindowStart.size() && element.read())
            heldAtWindowStart.set(code);
    };
    const auto noteAll = [&note](const auto& elements) {
        for (const HIDElement& element : elements)
            note(element);
    };
    noteAll(gamingbuttonsElement);
    noteAll(AZlettersElement);
    noteAll(digitsElement);
    noteAll(keypadElement);
    noteAll(arrowsElement);
    noteAll(modifiersElement);
    for (const HIDElement* element : {&leftbuttonElement, &rightbuttonElement, &middlebuttonElement, &returnElement,
                                      &spacebarElement, &deleteElement, &periodElement})
        note(*element);
}

// Filters out presses that began before the window. For a key held at the start, readings of 1, 1,
// 0, 1 give 0, 0, 0, 1: the 0 clears the mark and the next press counts. Elements that are
// unmarked, unbound or outside the range of the marks pass straight through.
int InputOutput::answerValue(const HIDElement& element)
{
    const int value = element.read();
    const auto code = std::size_t(element.code);
    if (!element.valid() || code >= heldAtWindowStart.size() || !heldAtWindowStart.test(code))
        return value;
    if (value == 0)
        heldAtWindowStart.reset(code);
    return 0;
}

// Only the first press of a poll sets the time. RT has to be reset to exactly -1.0 beforehand,
// since that value stands for no time yet.
void InputOutput::stamp(int value)
{
    if (value && RT == -1.0)
        RT = hostSecsSinceStartTime();
}

// The loop shared by the mouse, gaming, box and accepted-key polls. Inputs not asked for are
// neither read nor stored, so their states remain from earlier polls, as do those after the first
// press when rule.stopAtFirst is set. Values are joined with OR, so one pressed input is enough
// for a non-zero result.
template <typename Asked, typename Read, typename StateOf>
int InputOutput::pollInputs(std::size_t count, Asked&& asked, Read&& read, StateOf&& stateOf, PollRule rule)
{
    int result = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!asked(i))
            continue;
        const int value = read(i);
        // Stamped straight after the reading, so that recording the state does not delay the time.
        if (rule.stamp)
            stamp(value);
        if (rule.record)
            stateOf(i) = state(value);
        result |= value;
        if (rule.stopAtFirst && value)
            break;
    }
    return result;
}

// Reads only the accepted keys and does not stop at a press, so accepted keys that are down
// together are all recorded.
template <std::size_t N>
int InputOutput::readKeys(const std::array<HIDElement, N>& elements, std::array<signed char, N>& states,
                          const std::array<char, N>& accepted, bool doKeyRecord)
{
    return pollInputs(
        N, [&](std::size_t i) { return accepted[i] != 0; }, [&](std::size_t i) { return answerValue(elements[i]); },
        [&](std::size_t i) -> signed char& { return states[i]; }, {doKeyRecord, false, true});
}

// With resetMouse the old position and button states are cleared first, so a button outside the
// mask cannot keep a press from an earlier poll.
signed char InputOutput::pollMouse(long mask, const ButtonPoll& poll)
{
    pDevice->source->refresh();
    if (poll.resetMouse) {
        xPosition = yPosition = -1;
        leftbuttonStatus = rightbuttonStatus = middlebuttonStatus = 0;
    }
    const struct {
        long bit;
        const HIDElement* element;
        signed char* status;
    } buttons[] = {
        {InputBits::LeftButton, &leftbuttonElement, &leftbuttonStatus},
        {InputBits::RightButton, &rightbuttonElement, &rightbuttonStatus},
        {InputBits::MiddleButton, &middlebuttonElement, &middlebuttonStatus},
    };
    // A button the mouse does not have is skipped even when the mask asks for it.
    const int result = pollInputs(
        std::size(buttons), [&](std::size_t i) { return (mask & buttons[i].bit) && buttons[i].element->valid(); },
        [&](std::size_t i) { return answerValue(*buttons[i].element); },
        [&](std::size_t i) -> signed char& { return *buttons[i].status; }, {poll.record, false, true});
    float x = 0.0f, y = 0.0f;
    // Without a pointer reading the position stays at -1, -1. Fractions are cut towards zero, so
    // 12.7 becomes 12.
    if (poll.resetMouse && pDevice->source->pointerLocation(x, y)) {
        xPosition = int(std::trunc(x));
        yPosition = int(std::trunc(y));
    }
    return state(result);
}

// Bit n of the mask selects button n + 1: a mask of 4 reads gamingbuttonsElement[2], which is
// button 3.
signed char InputOutput::pollGaming(long mask, const ButtonPoll& poll)
{
    pDevice->source->refresh();
    return state(pollInputs(
        gamingbuttonsElement.size(), [&](std::size_t n) { return (mask & (1L << n)) != 0; },
        [&](std::size_t n) { return answerValue(gamingbuttonsElement[n]); },
        [&](std::size_t n) -> signed char& { return gamingbuttonsStatus[n]; },
        {poll.record, poll.stopAtFirst, true}));
}

// The controller returns its inputs as one bit mask, which pollInputs only unpacks; stamping is
// off so that the host clock cannot replace the box's time. A value of 5 with mask 3, recording
// and not stopping early, stores 1 for input 0 and 0 for input 1, and input 2 is not looked at.
signed char InputOutput::pollBox(long mask, const ButtonPoll& poll)
{
    // The box times its own events: its clock's reading is the response time.
    const int value = nonHIDController->getInputValue(int(mask), &RT);
    return state(pollInputs(
        buttonsStatus.size(), [&](std::size_t i) { return (mask & (1L << i)) != 0; },
        [&](std::size_t i) { return (value >> i) & 1; },
        [&](std::size_t i) -> signed char& { return buttonsStatus[i]; }, {poll.record, poll.stopAtFirst, false}));
}

// Clears RT before handing over to the poll for the device kind, so a time from an earlier poll
// cannot be taken for this one. Keyboards and keypads end in the default branch, which logs and
// returns 0.
signed char InputOutput::pollButtons(long mask, const ButtonPoll& poll)
{
    RT = -1.0;
    switch (trueUsage) {
    case HIDUsage::Mouse:
        return pollMouse(mask, poll);
    case HIDUsage::GamePad:
    case HIDUsage::Joystick:
        return pollGaming(mask, poll);
    case HIDUsage::ButtonBox:
        return pollBox(mask, poll);
    default:
        LogError(QStringLiteral("Error in %1: device '%2' is not a USB Mouse or a serial BBox!")
                     .arg(QLatin1String(poll.caller))
                     .arg(trueUsage));
        return 0;
    }
}

// Starts afresh: it clears the mouse position and buttons, ends a gaming or box poll at the first
// press and always records.
signed char InputOutput::statusButton(long mask)
{
    return pollButtons(mask, {true, true, true, "statusButton"});
}

// Reads all the asked buttons and leaves the mouse position alone. With doKeyRecord false the
// stored states do not change, and a press shows only in the result and RT.
signed char InputOutput::statusButton(long mask, bool doKeyRecord)
{
    return pollButtons(mask, {false, false, doKeyRecord, "statusButton:doKeyRecord"});
}

// Looks for a pressed key in the groups of the mask, without accepted lists and without touching
// RT. Groups are tried in a fixed order until one has a press, so the states of later groups
// remain from earlier polls. Keys are read directly, so one held since the window opened counts.
signed char InputOutput::statusKeyboard(long mask)
{
    if (trueUsage == HIDUsage::Keypad) {
        if (!(mask & KeyGroup::Keypad))
            return 0;
        pDevice->source->refresh();
        return state(readUntilPressed(keypadElement, keypadStatus));
    }
    if (trueUsage != HIDUsage::Keyboard)
        return 0;
    pDevice->source->refresh();
    int found = 0;
    if (mask & KeyGroup::Letters)
        found = readUntilPressed(AZlettersElement, AZlettersStatus);
    if (!found && (mask & KeyGroup::Digits))
        found = readUntilPressed(digitsElement, digitsStatus);
    if (!found && (mask & KeyGroup::Keypad))
        found = readUntilPressed(keypadElement, keypadStatus);
    if (!found && (mask & KeyGroup::Arrows))
        found = readUntilPressed(arrowsElement, arrowsStatus);
    if (!found && (mask & KeyGroup::Modifiers))
        found = readUntilPressed(modifiersElement, modifiersStatus);
    if (!found && (mask & KeyGroup::Period)) {
        periodStatus = state(periodElement.read());
        found = periodStatus;
    }
    escapeStatus = state(escapeElement.read());
    // A mask of Escape alone ignores the other keys. With other masks Return, the space bar,
    // Delete and Escape count whatever the mask says.
    if (mask == KeyGroup::Escape)
        return escapeStatus;
    returnStatus = state(returnElement.read());
    spacebarStatus = state(spacebarElement.read());
    deleteStatus = state(deleteElement.read());
    return state(found | returnStatus | spacebarStatus | deleteStatus | escapeStatus);
}

// Polls for an answer among the accepted keys. RT is reset before the device checks, so a device
// that cannot answer leaves -1.0. The asked groups are all read, so several keys can be recorded
// while RT keeps the time of the first one found. Escape sets escapeStatus, which is not cleared
// here; statusKeyboard overwrites it with its own reading.
signed char InputOutput::statusKeyboardwithAcceptedKeys(const KeyboardEvent& keys, bool doKeyRecord)
{
    RT = -1.0;
    const std::int32_t groups = keys.getkeysAccepted();
    const bool isKeyboard = trueUsage == HIDUsage::Keyboard;
    if (!isKeyboard && !(trueUsage == HIDUsage::Keypad && (groups & KeyGroup::Keypad)))
        return 0;
    pDevice->source->refresh();
    if (!isKeyboard)
        return state(readKeys(keypadElement, keypadStatus, keys.getkeypadAccepted(), doKeyRecord));

    int result = 0;
    if (groups & KeyGroup::Letters)
        result |= readKeys(AZlettersElement, AZlettersStatus, keys.getAZlettersAccepted(), doKeyRecord);
    if (groups & KeyGroup::Digits)
        result |= readKeys(digitsElement, digitsStatus, keys.getdigitsAccepted(), doKeyRecord);
    if (groups & KeyGroup::Keypad)
        result |= readKeys(keypadElement, keypadStatus, keys.getkeypadAccepted(), doKeyRecord);
    if (groups & KeyGroup::Arrows)
        result |= readKeys(arrowsElement, arrowsStatus, keys.getarrowsAccepted(), doKeyRecord);
    if (groups & KeyGroup::Modifiers)
        result |= readKeys(modifiersElement, modifiersStatus, keys.getmodifiersAccepted(), doKeyRecord);
    // The period needs both its group bit and its accepted flag; the other three need only the
    // flag.
    const struct {
        const HIDElement* element;
        signed char* status;
        bool accepted;
    } singles[] = {
        {&periodElement, &periodStatus, (groups & KeyGroup::Period) && keys.getperiodAccepted()},
        {&returnElement, &returnStatus, keys.getreturnAccepted() != 0},
        {&spacebarElement, &spacebarStatus, keys.getspacebarAccepted() != 0},
        {&deleteElement, &deleteStatus, keys.getdeleteAccepted() != 0},
    };
    result |= pollInputs(
        std::size(singles), [&](std::size_t i) { return singles[i].accepted; },
        [&](std::size_t i) { return answerValue(*singles[i].element); },
        [&](std::size_t i) -> signed char& { return *singles[i].status; }, {doKeyRecord, false, true});
    // Escape is the experimenter's: it is noted for the abort check but never answers.
    if (escapeElement.read())
        escapeStatus = 1;
    return state(result);
}

// Names a button from the recorded states. For AnyButton the order is right, left, middle, and the
// named helper keeps the first hit, so right wins when both right and left are down.
bool InputOutput::wasMouseButtonPressed(long bits)
{
    lastMouseInput = nullptr;
    const auto named = [this](bool pressed, const char* text) {
        if (pressed && !lastMouseInput)
            lastMouseInput = text;
    };
    switch (bits) {
    case InputBits::LeftButton:
        named(leftbuttonStatus, "Left Button");
        break;
    case InputBits::RightButton:
        named(rightbuttonStatus, "Right Button");
        break;
    case InputBits::MiddleButton:
        named(middlebuttonStatus, "Middle Button");
        break;
    case InputBits::AnyButton:
        named(rightbuttonStatus, "Right Button");
        named(leftbuttonStatus, "Left Button");
        named(middlebuttonStatus, "Middle Button");
        break;
    default:
        break;
    }
    return lastMouseInput != nullptr;
}

// The mask is compared for equality, so it has to be AnyKey or exactly one button's bit. With
// AnyKey the lowest-numbered pressed button is named.
bool InputOutput::wasGamingButtonPressed(long bits)
{
    lastGamingInput = nullptr;
    for (std::size_t n = 0; n < gamingbuttonsStatus.size(); ++n) {
        const bool asked = bits == InputBits::AnyKey || bits == (1L << n);
        if (asked && gamingbuttonsStatus[n]) {
            lastGamingInput = gamingButtonNames[n];
            break;
        }
    }
    return lastGamingInput != nullptr;
}

// Finds the model once and keeps it. A failed attempt is not remembered, so the next call asks the
// controller again.
const ResponseBoxModel* InputOutput::boxModel()
{
    if (knownBoxModel || trueUsage != HIDUsage::ButtonBox || !nonHIDController)
        return knownBoxModel;
    const std::optional<Dictionary> info = nonHIDController->getDeviceInfo();
    if (!info)
        return nullptr;
    const QString modelID = info->stringValue("modelID");
    for (const ResponseBoxModel& candidate : boxModels)
        if (modelID == QLatin1String(candidate.modelID))
            knownBoxModel = &candidate;
    if (!knownBoxModel)
        LogError(QStringLiteral("Unknown ModelID in wasBBoxButtonPressed: %1").arg(modelID));
    return knownBoxModel;
}

// The mask has to equal the model's any mask or be a single bit: 0x100 checks buttonsStatus[8]. An
// input without a name in the model counts as not pressed.
bool InputOutput::wasBBoxButtonPressed(long bits)
{
    lastBBoxInput = nullptr;
    const ResponseBoxModel* model = boxModel();
    if (!model)
        return false;
    long bit = 0;
    // For the any mask the lowest pressed index decides: with indexes 2 and 4 down, bit becomes 4.
    if (bits == model->any) {
        for (std::size_t i = 0; i < buttonsStatus.size() && !bit; ++i)
            if (buttonsStatus[i])
                bit = 1L << i;
    } else if (isSingleBit(bits) && bitIndex(bits) < int(buttonsStatus.size())
               && buttonsStatus[std::size_t(bitIndex(bits))]) {
        bit = bits;
    }
    if (bit)
        lastBBoxInput = boxInputName(*model, bit);
    return lastBBoxInput != nullptr;
}

// Picks one name from the stored states, going through the groups in order and ending at the first
// hit, so a letter wins over a digit held with it. Apart from Escape, which needs only its group
// bit, a key must be allowed by both its group and its accepted flag.
bool InputOutput::wasKeyboardKeyPressed(const KeyboardEvent& keys)
{
    lastKeyboardInput = nullptr;
    const std::int32_t groups = keys.getkeysAccepted();
    static constexpr const char* letterNames[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                    "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                    "s", "t", "u", "v", "w", "x", "y", "z"};
    const char* found = nullptr;
    if (groups & KeyGroup::Letters)
        found = firstAccepted(AZlettersStatus, keys.getAZlettersAccepted(), letterNames);
    if (!found && (groups & KeyGroup::Digits))
        found = firstAccepted(digitsStatus, keys.getdigitsAccepted(), digitNames);
    if (!found && (groups & KeyGroup::Keypad))
        found = firstAccepted(keypadStatus, keys.getkeypadAccepted(), keypadNames);
    if (!found && (groups & KeyGroup::Arrows))
        found = firstAccepted(arrowsStatus, keys.getarrowsAccepted(), arrowNames);
    if (!found && (groups & KeyGroup::Modifiers))
        found = firstAccepted(modifiersStatus, keys.getmodifiersAccepted(), modifierNames);
    // Return goes before the space bar, and the space bar before Delete, when several are down.
    if (!found && (groups & KeyGroup::Special)) {
        if (keys.getreturnAccepted() && returnStatus)
            found = "Return";
        else if (keys.getspacebarAccepted() && spacebarStatus)
            found = "Space Bar";
        else if (keys.getdeleteAccepted() && deleteStatus)
            found = "Delete";
    }
    if (!found && (groups & KeyGroup::Escape) && escapeStatus)
        found = "Escape";
    lastKeyboardInput = found;
    return found != nullptr;
}

// theDevice decides which member of Event is read: 1 mouse, 2 keys, 3 response box, 4 gaming
// buttons. Another number or a null key set gives null. The texts are string literals, so the
// pointer stays valid after later polls.
const char* InputOutput::pressedInputName(const WaitGenericInputEvent& input)
{
    switch (input.theDevice) {
    case 1:
        return wasMouseButtonPressed(input.Event.whichButton) ? lastMouseInput : nullptr;
    case 2:
        return input.Event.whichKeys && wasKeyboardKeyPressed(*input.Event.whichKeys) ? lastKeyboardInput : nullptr;
    case 3:
        return wasBBoxButtonPressed(input.Event.whichButton) ? lastBBoxInput : nullptr;
    case 4:
        return wasGamingButtonPressed(input.Event.whichButton) ? lastGamingInput : nullptr;
    default:
        return nullptr;
    }
}

QString InputOutput::whichInputPressed(const WaitGenericInputEvent& input)
{
    appLog(QStringLiteral("whichInputPressed"));
    // A null name becomes a null string, which tells the caller that nothing matched.
    return QString::fromLatin1(pressedInputName(input));
}

// Opens a response window and returns its starting time. For HID devices this is on the same host
// clock as RT, so RT minus this value is the response time; for a box the controller supplies the
// origin.
double InputOutput::initInputTimer()
{
    if (trueUsage == HIDUsage::ButtonBox && nonHIDController) {
        const double origin = nonHIDController->initInputTimer();
        // Called only to fill the cached model, so that naming a response later need not ask the
        // controller for its information.
        boxModel();
        return origin;
    }
    // Held keys are read before the clock, so the time this takes is not counted in the response.
    openResponseWindow();
    return hostSecsSinceStartTime();
}

// Only a response box has this alarm; for other devices the call does nothing.
void InputOutput::initTrialAlarm(double period)
{
    if (trueUsage == HIDUsage::ButtonBox && nonHIDController)
        nonHIDController->initTrialAlarm(period);
}

// A HID device has no event queue here, so flushing means marking what is down now as old. For a
// box the controller drops its events, and the stored states are cleared too, so that an earlier
// press cannot be named afterwards.
void InputOutput::flushInputEvents()
{
    if (trueUsage != HIDUsage::ButtonBox) {
        openResponseWindow();
        return;
    }
    if (!nonHIDController)
        return;
    nonHIDController->flushInputEvents();
    buttonsStatus.fill(0);
}

// Prints to standard output and returns true whatever it finds. The flush makes the text appear
// even when it does not end in a newline.
bool InputOutput::checkIODevice() const
{
    std::printf("Device Type: %s\n", qPrintable(HIDGetUsageName(HIDPage::GenericDesktop, trueUsage)));
    if (leftbuttonElement.valid())
        std::printf("\tleftbuttonElement");
    std::fflush(stdout);
    return true;
}

void InputOutput::LogError(const QString& text)
{
    appLog(text);
}

}  // namespace tp
