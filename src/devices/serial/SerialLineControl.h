#pragma once
// The modem lines and the break condition of an open serial port. The serial layer changes them
// only through this interface: the real one asks the terminal driver, and tests put a recording one
// in its place (a pseudo-terminal has no modem lines).

namespace tp {

class SerialLineControl {
public:
    virtual ~SerialLineControl() = default;

    // Each call answers 0, or -1 with errno set. Lines are TIOCM_* bits.
    // Sets exactly these lines.
    virtual int setModemLines(int descriptor, int lines) = 0;
    // Raises these lines, leaving the others.
    virtual int raiseModemLines(int descriptor, int lines) = 0;
    // Lowers these lines, leaving the others.
    virtual int lowerModemLines(int descriptor, int lines) = 0;
    virtual int getModemLines(int descriptor, int& lines) = 0;
    // Starts and ends the break condition (the line held at space).
    virtual int setBreak(int descriptor) = 0;
    virtual int clearBreak(int descriptor) = 0;
};

// The registered line control, or the terminal driver's when none is registered.
SerialLineControl& serialLineControl();
// Registers a line control (not owned); null restores the terminal driver's.
void setSerialLineControl(SerialLineControl* control);

}  // namespace tp
