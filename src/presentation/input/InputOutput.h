#pragma once
// One response device as a run sees it: a mouse, keyboard, keypad, game pad, joystick or a response
// box served by a device controller. Its input elements are bound once at creation; each poll reads
// the elements the caller asks for, keeps their states, stamps the time of the first press and says
// whether anything counted as pressed. Afterwards the caller can ask which named input it was.

#include "presentation/input/HIDDevices.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

namespace tp {

class IODeviceController;
class KeyboardEvent;
struct WaitGenericInputEvent;
struct ResponseBoxModel;

// Bits of button and box input names (one vocabulary for mice, game pads and boxes).
namespace InputBits {
constexpr long LeftButton = 1;
constexpr long RightButton = 2;
constexpr long MiddleButton = 4;
constexpr long TopButton = 8;
constexpr long BottomButton = 16;
constexpr long AnyButton = 31;
constexpr long AnyKey = 0xFFFF;
constexpr long TTL = 0x100;
constexpr long TrialAlarm = 0x200;
}  // namespace InputBits

// The bit mask of a comma-separated list of input names; 0 when none is recognised.
long ConvertButtonsStringToBits(const QString& names);

class InputOutput {
public:
    // Binds the HID device of this kind ("Mouse", "Keyboard", "Keypad", "Gamepad", "Joystick")
    // from the application's input-device table; description ("product (manufacturer)") or null,
    // index or -1 narrow the choice. Null when the kind is unknown or no device matches.
    static std::unique_ptr<InputOutput> initWith(const QString& deviceName, const QString& description,
                                                 int index);
    // A response box read through its controller (not owned); null without a controller.
    static std::unique_ptr<InputOutput> initDevice(const QString& deviceName,
                                                   IODeviceController* controller, int index);

    const QString& getDeviceName() const { return name; }
    QString getDeviceProduct() const;
    long getTrueUsage() const { return trueUsage; }
    double getRT() const { return RT; }
    void statusMousePosition(float& x, float& y) const;
    bool IsReturnPressed() const { return returnStatus != 0; }
    bool IsDeletePressed() const { return deleteStatus != 0; }
    bool IsExperimentAborting() const { return escapeStatus != 0; }
    bool SupportAbortionThroughEscape() const { return trueUsage == HIDUsage::Keyboard; }
    // The names stored by the wasXPressed calls, or null strings.
    QString whichMouseButtonPressed() const { return QString::fromLatin1(lastMouseInput); }
    QString whichGamingButtonPressed() const { return QString::fromLatin1(lastGamingInput); }
    QString whichBBoxButtonPressed() const { return QString::fromLatin1(lastBBoxInput); }
    QString whichKeyboardKeyPressed() const { return QString::fromLatin1(lastKeyboardInput); }
    // The typed digit after statusKeyboard(0x86): '0'..'9', 13 for keypad Enter, '.', or 0.
    char GetDigitChar() const;

    // Polls; non-zero when something counted as pressed.
    signed char statusButton(long mask);
    signed char statusButton(long mask, bool doKeyRecord);
    signed char statusKeyboard(long mask);
    signed char statusKeyboardwithAcceptedKeys(const KeyboardEvent& keys, bool doKeyRecord);

    // Naming after a poll; true when a name was stored.
    bool wasMouseButtonPressed(long bits);
    bool wasGamingButtonPressed(long bits);
    bool wasBBoxButtonPressed(long bits);
    bool wasKeyboardKeyPressed(const KeyboardEvent& keys);
    // The name of what the record's device answered with, or a null string; logs "whichInputPressed".
    QString whichInputPressed(const WaitGenericInputEvent& input);
    // The same name without a log line or any text made: one of the devices' fixed names, or null.
    // The frame loop names responses with it during the frames.
    const char* pressedInputName(const WaitGenericInputEvent& input);

    // Starts the response timing (a response box resets its clock and its model is looked up here,
    // before any frame asks for its input names). It opens a response window: on a polled device an
    // input already held now answers only once it has been let go and pressed again.
    double initInputTimer();
    void initTrialAlarm(double period);
    // Discards what was pressed before: a box's queued events; on a polled device, the inputs still
    // held (a new response window opens).
    void flushInputEvents();

    static void LogError(const QString& text);
    // Prints the device's kind and its bound pointer button on standard output; YES.
    bool checkIODevice() const;

private:
    InputOutput() = default;
    // How a poll reads its inputs: record keeps each input's state; stopAtFirst ends the poll at the
    // first pressed input; stamp notes the host time of the first press as the response time (a
    // response box answers with its own clock instead).
    struct PollRule {
        bool record;
        bool stopAtFirst;
        bool stamp;
    };
    // How a button poll goes: the plain poll (statusButton(mask)) starts the mouse afresh, clearing
    // its position and button states, and stops at the first pressed pad or box input; the
    // recording poll does neither and keeps the states only when asked.
    struct ButtonPoll {
        bool resetMouse;
        bool stopAtFirst;
        bool record;
        const char* caller;  // named in the message of a device without buttons
    };

    void bindElements();
    // Notes the answer inputs held now; see heldAtWindowStart.
    void openResponseWindow();
    // An answer input's value as the response polls read it: 0 while it is still held from before
    // the window opened.
    int answerValue(const HIDElement& element);
    // The one course of every poll: asked(i) says whether input i is read, read(i) reads it, and
    // stateOf(i) is where its state is kept; the answer is the OR of the values read.
    template <typename Asked, typename Read, typename StateOf>
    int pollInputs(std::size_t count, Asked&& asked, Read&& read, StateOf&& stateOf, PollRule rule);
    template <std::size_t N>
    int readKeys(const std::array<HIDElement, N>& elements, std::array<signed char, N>& states,
                 const std::array<char, N>& accepted, bool doKeyRecord);
    void stamp(int value);
    signed char pollButtons(long mask, const ButtonPoll& poll);
    signed char pollMouse(long mask, const ButtonPoll& poll);
    signed char pollGaming(long mask, const ButtonPoll& poll);
    signed char pollBox(long mask, const ButtonPoll& poll);
    // The box's model from its controller's device information, looked up once.
    const ResponseBoxModel* boxModel();
    static signed char state(int value) { return static_cast<signed char>(value); }

    QString name;
    long trueUsage = 0;
    HIDDeviceRecord* pDevice = nullptr;
    IODeviceController* nonHIDController = nullptr;

    HIDElement xElement, yElement, wheelElement;
    int xPosition = -1;
    int yPosition = -1;
    int wheelPosition = 0;
    HIDElement leftbuttonElement, rightbuttonElement, middlebuttonElement;
    signed char leftbuttonStatus = 0, rightbuttonStatus = 0, middlebuttonStatus = 0;
    const char* lastMouseInput = nullptr;

    std::array<HIDElement, 16> gamingbuttonsElement{};
    std::array<signed char, 16> gamingbuttonsStatus{};
    const char* lastGamingInput = nullptr;

    std::array<HIDElement, 26> AZlettersElement{};
    std::array<signed char, 26> AZlettersStatus{};
    std::array<HIDElement, 10> digitsElement{};
    std::array<signed char, 10> digitsStatus{};
    std::array<HIDElement, 12> keypadElement{};
    std::array<signed char, 12> keypadStatus{};
    std::array<HIDElement, 4> arrowsElement{};
    std::array<signed char, 4> arrowsStatus{};
    std::array<HIDElement, 8> modifiersElement{};
    std::array<signed char, 8> modifiersStatus{};
    HIDElement returnElement, escapeElement, spacebarElement, deleteElement, periodElement;
    signed char returnStatus = 0, escapeStatus = 0, spacebarStatus = 0, deleteStatus = 0,
                periodStatus = 0;
    const char* lastKeyboardInput = nullptr;

    std::array<signed char, 10> buttonsStatus{};
    const char* lastBBoxInput = nullptr;
    const ResponseBoxModel* knownBoxModel = nullptr;

    double RT = -1.0;
    // The answer inputs (by element code) that were down when the response window opened. The
    // devices are polled for their state, so without this a key pressed before the window and still
    // held would be taken for a press at the window's first poll, with a reaction time of a few
    // milliseconds. Escape is not an answer and is never noted here.
    std::bitset<256> heldAtWindowStart;
};

}  // namespace tp
