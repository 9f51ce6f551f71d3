#include "devices/serial/SerialPorts.h"

#include "devices/serial/SerialDiagnostics.h"
#include "devices/serial/SerialLineControl.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tp {

namespace {

struct SerialSpeed {
    int bitsPerSecond;
    speed_t constant;
};

// B0 (hang up) is no speed a line can carry data at, so it is not offered.
constexpr std::array<SerialSpeed, 30> kSerialSpeeds{{
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150},
    {200, B200}, {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800},
    {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

struct LineSettings {
    int speed = 0;
    char parity = 0;
    int dataBits = 0;
    int stopBits = 0;
};

// Parses "speed,parity,data bits,stop bits"; false after printing why.
bool parseConfiguration(const char* configuration, LineSettings& settings)
{
    if (std::sscanf(configuration, "%d, %1c,%1d,%1d", &settings.speed, &settings.parity, &settings.dataBits,
                    &settings.stopBits)
        < 4) {
        serialPrint("Less than four items found in configuration string.\n");
        return false;
    }
    return true;
}

// Raw mode whose reads return at once with what is there, at the configured speed.
bool setRawMode(termios& options, const LineSettings& settings)
{
    ::cfmakeraw(&options);
    options.c_cc[VMIN] = 0;
    options.c_cc[VTIME] = 0;
    speed_t constant;
    if (!serialSpeedConstant(settings.speed, constant)) {
        errno = EINVAL;
        serialPrintSystemError("Error setting speed");
        return false;
    }
    if (::cfsetspeed(&options, constant) == -1) {
        serialPrintSystemError("Error setting speed");
        return false;
    }
    return true;
}

// The control flags: hardware flow control both ways, the parity, word size and stop bits, the
// receiver on and the modem status lines ignored. The speed bits live among the control flags on
// Linux and are kept.
bool setControlFlags(termios& options, const LineSettings& settings)
{
    tcflag_t flags = (options.c_cflag & (CBAUD | CIBAUD)) | CRTSCTS | CREAD | CLOCAL;
    switch (settings.parity) {
    case 'n':
        break;
    case 'o':
        flags |= PARENB | PARODD;
        break;
    case 'e':
        flags |= PARENB;
        break;
    default:
        serialPrint("Bad parity specification.\n");
        return false;
    }
    switch (settings.dataBits) {
    case 5:
        flags |= CS5;
        break;
    case 6:
        flags |= CS6;
        break;
    case 7:
        flags |= CS7;
        break;
    case 8:
        flags |= CS8;
        break;
    default:
        serialPrint("Bad word size specification.\n");
        return false;
    }
    if (settings.stopBits == 2) {
        flags |= CSTOPB;
    } else if (settings.stopBits != 1) {
        serialPrint("Bad stop bits specification.\n");
        return false;
    }
    options.c_cflag = flags;
    return true;
}

// Steps after the descriptor is open; false after printing why.
bool configurePort(int descriptor, PORTINFO& record, const char* configuration, LineSettings& settings)
{
    if (::ioctl(descriptor, TIOCEXCL) == -1) {
        serialPrintSystemError("Error setting TIOCEXCL");
        return false;
    }
    if (::tcgetattr(descriptor, &record.savedSettings) == -1) {
        serialPrintSystemError("Error getting tty attributes");
        return false;
    }
    termios options = record.savedSettings;
    if (!parseConfiguration(configuration, settings) || !setRawMode(options, settings)
        || !setControlFlags(options, settings))
        return false;
    if (::tcsetattr(descriptor, TCSANOW, &options) == -1) {
        serialPrintSystemError("Error setting tty attributes");
        return false;
    }
    return true;
}

}  // namespace

std::array<PORTINFO, kSerialPortCount>& portInfo()
{
    static std::array<PORTINFO, kSerialPortCount> ports;
    return ports;
}

bool serialSpeedConstant(int bitsPerSecond, speed_t& constant)
{
    for (const SerialSpeed& speed : kSerialSpeeds)
        if (speed.bitsPerSecond == bitsPerSecond) {
            constant = speed.constant;
            return true;
        }
    return false;
}

int serialSpeedValue(speed_t constant)
{
    for (const SerialSpeed& speed : kSerialSpeeds)
        if (speed.constant == constant)
            return speed.bitsPerSecond;
    return -1;
}

int FindModems(std::vector<SerialPortDescription>& ports)
{
    std::vector<SerialPortDescription> listed;
    if (!serialPortProvider().listPorts(listed)) {
        serialPrintSystemError("Error listing serial ports");
        return -1;
    }
    ports.clear();
    for (SerialPortDescription& port : listed) {
        const qsizetype length = port.path.toLocal8Bit().size();
        if (length > 0 && length < kSerialPathCapacity)
            ports.push_back(std::move(port));
    }
    return 0;
}

int openSerialPort(int index, PORTINFO& record, const char* configuration)
{
    std::vector<SerialPortDescription> ports;
    if (FindModems(ports) != 0)
        return -1;
    if (index < 0 || index >= static_cast<int>(ports.size())) {
        serialPrint("No modem port found.\n");
        return -1;
    }
    record.devicePath = ports[static_cast<std::size_t>(index)].path.toLocal8Bit().toStdString();

    const int descriptor = ::open(record.devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (descriptor == -1) {
        serialPrintSystemError("Error opening serial port");
        return -1;
    }
    LineSettings settings;
    if (!configurePort(descriptor, record, configuration, settings)) {
        ::close(descriptor);
        record.descriptor = -1;
        return -1;
    }
    if (serialLineControl().setModemLines(descriptor, TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR) == -1)
        serialPrintSystemError("Error setting handshake lines");
    record.descriptor = descriptor;
    record.speed = settings.speed;
    return 0;
}

int flushPort(PORTINFO& record)
{
    if (::tcflush(record.descriptor, TCIOFLUSH) == -1) {
        serialPrintSystemError("Error flushing input and output queues");
        return -1;
    }
    return 0;
}

Array GetSerialDevicesList()
{
    Array list;
    std::vector<SerialPortDescription> ports;
    if (FindModems(ports) != 0)
        return list;
    for (const SerialPortDescription& port : ports)
        list.append(Dictionary{{"Path", port.path},
                               {"Name", port.name},
                               {"BaseName", port.baseName},
                               {"ProductName", port.productName},
                               {"VendorName", port.vendorName}});
    return list;
}

}  // namespace tp
