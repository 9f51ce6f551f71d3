#pragma once
// The keyboards a run watches for Escape and the runner's own waits on them, outside the
// presentations: for Escape, for the special keys, for a box button and for a duration, and the
// messages on the stimulus screen that wait for Escape. Each wait polls every millisecond on the
// run's thread and sleeps between polls on the host clock, so a test's stepped clock passes them at
// once. A termination request counts as Escape pressed and never released.
//
// Ownership: the Escape keyboard made for the run is owned; the keyboards of the window's device
// list are borrowed until the window closes (forgetWindowDevices).

#include <memory>

namespace tp {

class ExperimentDisplay;
class ExperimentLog;
class InputOutput;
class LogoAnimation;
struct RunState;

class ExperimentWaits {
public:
    ExperimentWaits(ExperimentLog& log, const RunState& state, ExperimentDisplay& display, LogoAnimation& logo);
    ~ExperimentWaits();
    ExperimentWaits(const ExperimentWaits&) = delete;
    ExperimentWaits& operator=(const ExperimentWaits&) = delete;

    // Makes the Escape keyboard and finds a keyboard in the window's list, adding one when the
    // experiment lists none: 0, or deviceNotOpened (RunCodes) when no keyboard can be found.
    int attachEscapeKeyboards();
    // The keyboard watched for Escape: the one made for the run, else one of the window.
    InputOutput* GetKeyboardHID() const { return escapeHID; }
    // Escape is down on the Escape keyboard or the window's keyboard, or termination was requested.
    bool isEscapeDown();
    // Lets go of the keyboards of the window's list, before the window closes.
    void forgetWindowDevices();
    // Lets go of every keyboard and releases the one made for the run.
    void release();

    // False when Escape was not pressed within the time-out; true when it was pressed, then
    // released. The waiting-screen animation advances at every poll while it runs.
    bool WaitEscape(float timeout);
    // Until Escape is pressed, then released.
    void WaitEscape();
    // Until Escape is up on both watched keyboards.
    void WaitEscapeRelease();
    // WaitEscape with a time-out of 0.1 s.
    bool checkEscape();
    // Until Return, Space, Delete or Escape is down on the Escape keyboard, then until none is.
    void WaitSpecial();
    // Until one of buttons 1 to 5 is down on the device: the seconds since the call.
    double WaitUntilEvent(InputOutput* device);
    // Until the seconds have passed since the call.
    void WaitDuration(float seconds);

    // The message, a beep, a line in the application log, and up to 30 s for Escape: true when
    // Escape was pressed and released.
    bool InitWithMessage(const char* message);
    // Waits until Escape is up, then as InitWithMessage.
    bool CloseWithMessage(const char* message);
    // Shows a calibration patch (a centred square of size pixels on the back colour) and waits
    // for Escape; nothing without a window.
    void DisplayPatch(int size, const float* backColor, const float* foreColor);

private:
    ExperimentLog& log;
    const RunState& state;
    ExperimentDisplay& display;
    LogoAnimation& logo;
    std::unique_ptr<InputOutput> escapeKeyboard;  // the Escape keyboard the runner made, if it made one
    InputOutput* escapeHID = nullptr;             // escapeKeyboard, or a keyboard of the window
    InputOutput* inputHID = nullptr;              // a second keyboard of the window watched for Escape
};

}  // namespace tp
