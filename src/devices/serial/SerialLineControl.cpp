#include "devices/serial/SerialLineControl.h"

#include <sys/ioctl.h>

namespace tp {

namespace {

class TerminalLineControl final : public SerialLineControl {
public:
    int setModemLines(int descriptor, int lines) override { return ::ioctl(descriptor, TIOCMSET, &lines); }
    int raiseModemLines(int descriptor, int lines) override { return ::ioctl(descriptor, TIOCMBIS, &lines); }
    int lowerModemLines(int descriptor, int lines) override { return ::ioctl(descriptor, TIOCMBIC, &lines); }
    int getModemLines(int descriptor, int& lines) override { return ::ioctl(descriptor, TIOCMGET, &lines); }
    int setBreak(int descriptor) override { return ::ioctl(descriptor, TIOCSBRK); }
    int clearBreak(int descriptor) override { return ::ioctl(descriptor, TIOCCBRK); }
};

TerminalLineControl terminalLineControl;
SerialLineControl* registeredLineControl = nullptr;

}  // namespace

SerialLineControl& serialLineControl()
{
    return registeredLineControl ? *registeredLineControl : terminalLineControl;
}

void setSerialLineControl(SerialLineControl* control)
{
    registeredLineControl = control;
}

}  // namespace tp
