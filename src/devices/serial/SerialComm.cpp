/*
 * Runs text-named commands on a table of serial ports through POSIX terminal calls. serialComm
 * checks the port number, the command name and whether the port is open, then hands the port's
 * PORTINFO record to the helper for that command. Incoming bytes are gathered without waiting into
 * a receive buffer owned by the record, and the read commands differ in how they hand out and
 * empty it. Outgoing bytes are staged in one buffer shared by the ports and written until done or
 * out of patience. A descriptor of -1 marks a closed port, and an open one has a receive buffer.
 */
#include "devices/serial/SerialComm.h"

#include "devices/core/DeviceWait.h"
#include "devices/serial/SerialDiagnostics.h"
#include "devices/serial/SerialLineControl.h"
#include "devices/serial/SerialPorts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/ioctl.h>
#include <unistd.h>

namespace tp {

namespace {

// Values start at 1 so that findOpcode can return 0 for an unknown name.
enum Opcode : std::int32_t {
    kOpen = 1,
    kClose = 2,
    kRead = 3,
    kReadLine = 4,
    kWrite = 5,
    kPurge = 6,
    kBreak = 7,
    kHandshake = 8,
    kStatus = 9,
    kAsyncRead = 10,
    kTTL = 11,
    kSend = 12,
};

// The name is stored inline, so a new command may have at most 11 characters plus the terminator.
struct SerialCommand {
    char name[12];
    std::int32_t opcode;
};

// Searched in this order by exact comparison.
constexpr std::array<SerialCommand, 12> func{{
    {"read", kRead},
    {"open", kOpen},
    {"readl", kReadLine},
    {"close", kClose},
    {"write", kWrite},
    {"hshake", kHandshake},
    {"status", kStatus},
    {"aread", kAsyncRead},
    {"purge", kPurge},
    {"ttl", kTTL},
    {"break", kBreak},
    {"send", kSend},
}};

constexpr double kBreakSeconds = 0.05;
// The pause between two tries of a write whose output queue is full.
constexpr double kWriteRetrySeconds = 0.001;
// Bits on the line per byte (start, eight data bits, stop), to bound a write's wait by the speed.
constexpr double kLineBitsPerByte = 10.0;

// The shared transmit buffer: every outgoing block is staged here; made by the first "open" and
// kept for the life of the process.
std::unique_ptr<char[]> transmitBuffer;

int findOpcode(const char* command)
{
    for (const SerialCommand& entry : func)
        if (std::strcmp(entry.name, command) == 0)
            return entry.opcode;
    return 0;
}

// Treats a null pointer and an empty text alike, as an optional argument that was not given.
bool hasText(const char* argument)
{
    return argument && *argument;
}

// Appends at most limit bytes that are waiting at the port; never waits.
int fillReceiveBuffer(PORTINFO& record, int limit)
{
    // Cut to the free room so the read cannot run past the buffer: with 4090 of 4096 bytes in use,
    // a limit of 100 becomes 6.
    limit = std::min(limit, kSerialBufferSize - record.bufferedCount);
    // A full buffer is a success with nothing added. The test also keeps a negative limit from
    // turning into a huge size_t below.
    if (limit <= 0)
        return kSerialOK;
    for (;;) {
        const ssize_t count = ::read(record.descriptor, record.receiveBuffer.get() + record.bufferedCount,
                                     static_cast<std::size_t>(limit));
        if (count >= 0) {
            record.bufferedCount += static_cast<int>(count);
            return kSerialOK;
        }
        // Nothing is waiting on the non-blocking descriptor, which is a normal result. Only an
        // interrupted call goes round the loop again.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kSerialOK;
        if (errno != EINTR)
            return kSerialIOError;
    }
}

// Hands out every buffered byte and empties the buffer.
void takeBuffered(PORTINFO& record, QByteArray* data, int* length)
{
    *data = QByteArray(record.receiveBuffer.get(), record.bufferedCount);
    *length = record.bufferedCount;
    // The QByteArray made above holds its own copy, so the buffer can be refilled at once.
    record.bufferedCount = 0;
}

// Writes the staged block whole. When the output queue is full it waits for room, for as long as a
// full queue and this block need to go out at the port's speed; written holds what went out.
int writeStaged(PORTINFO& record, int size, int& written)
{
    // Keeps the division below valid when the recorded speed is zero or negative.
    const double speed = std::max(record.speed, 1);
    // One second of margin plus the line time of a full queue and this block. For 6 bytes at
    // 115200 baud that is 1 + 4102 * 10 / 115200, about 1.36 s.
    const double patience = 1.0 + (kSerialBufferSize + size) * kLineBitsPerByte / speed;
    double waited = 0.0;
    written = 0;
    while (written < size) {
        const ssize_t count = ::write(record.descriptor, transmitBuffer.get() + written,
                                      static_cast<std::size_t>(size - written));
        // The system may accept only part of the block; the next round continues after the bytes
        // already taken.
        if (count > 0) {
            written += static_cast<int>(count);
            continue;
        }
        if (count == -1 && errno == EINTR)
            continue;
        if (count == -1 && errno != EAGAIN && errno != EWOULDBLOCK)
            return kSerialIOError;
        // Reached when the queue is full or nothing was accepted. The waited time is not reset by
        // progress, so the limit applies to the block as a whole.
        if (waited >= patience)
            return kSerialIOError;
        deviceWait(kWriteRetrySeconds);
        waited += kWriteRetrySeconds;
    }
    return kSerialOK;
}

// Callers must have checked that size is between 0 and kSerialBufferSize, since the copy does not
// check it. The buffer holds one block at a time, so two writes must not overlap, even on
// different ports. The count is stored on failure too, which tells the caller how much went out.
int stageAndWrite(PORTINFO& record, const char* bytes, int size, int* length)
{
    std::memcpy(transmitBuffer.get(), bytes, static_cast<std::size_t>(size));
    int written = 0;
    const int result = writeStaged(record, size, written);
    *length = written;
    return result;
}

int openPort(int port, PORTINFO& record, const char* configuration)
{
    // Tested before anything is allocated, because replacing the receive buffer of an open port
    // would lose its unread bytes.
    if (record.descriptor != -1)
        return kSerialAlreadyOpen;
    if (!transmitBuffer)
        transmitBuffer.reset(new (std::nothrow) char[kSerialBufferSize]);
    // The nothrow form yields null instead of an exception, so a lack of memory can be returned as
    // a status. Both buffers exist before the device is touched, so this failure leaves no
    // descriptor to close.
    record.receiveBuffer.reset(new (std::nothrow) char[kSerialBufferSize]);
    if (!transmitBuffer || !record.receiveBuffer) {
        record.receiveBuffer.reset();
        return kSerialNoMemory;
    }
    // Commands count ports from 1 and the table from 0, so port 1 opens entry 0. On failure the
    // receive buffer is released again, while the shared transmit buffer is kept for the next
    // open.
    if (openSerialPort(port - 1, record, configuration ? configuration : kDefaultSerialConfiguration) != 0) {
        record.receiveBuffer.reset();
        return kSerialOpenFailed;
    }
    record.bufferedCount = 0;
    serialPrint("Opened device: '%s'\n", record.devicePath.c_str());
    return kSerialOK;
}

int closePort(PORTINFO& record)
{
    // Waits for queued output before the old settings return, because TCSANOW acts at once and a
    // changed speed would garble bytes still being sent.
    if (::tcdrain(record.descriptor) == -1)
        serialPrintSystemError("Error waiting for drain");
    // Like a failed drain, a failure here is only printed; the descriptor is closed regardless, so
    // the port can be opened again.
    if (::tcsetattr(record.descriptor, TCSANOW, &record.savedSettings) == -1)
        serialPrintSystemError("Error resetting tty attributes");
    ::close(record.descriptor);
    record.descriptor = -1;
    record.bufferedCount = 0;
    record.receiveBuffer.reset();
    return kSerialOK;
}

// The limit bounds the newly read bytes, not the total handed out: with 10 bytes buffered and "5",
// up to 15 come back. A limit that is negative or larger than the free room is ignored, and as
// much as fits is read.
int readBlock(PORTINFO& record, const char* limitText, QByteArray* data, int* length)
{
    if (!data || !length)
        return kSerialMissingArgument;
    int limit = kSerialBufferSize;
    if (hasText(limitText)) {
        const long requested = std::strtol(limitText, nullptr, 10);
        if (requested >= 0 && requested <= kSerialBufferSize - record.bufferedCount)
            limit = static_cast<int>(requested);
    }
    if (const int result = fillReceiveBuffer(record, limit); result != kSerialOK)
        return result;
    takeBuffered(record, data, length);
    return kSerialOK;
}

int readLine(PORTINFO& record, const char* endOfLineCode, QByteArray* data, int* length)
{
    if (!data)
        return kSerialMissingArgument;
    // The code stays in the record for later calls: "13" selects a carriage return until another
    // code is given.
    if (hasText(endOfLineCode))
        record.endOfLine = static_cast<char>(std::atoi(endOfLineCode));
    if (const int result = fillReceiveBuffer(record, kSerialBufferSize); result != kSerialOK)
        return result;
    char* buffer = record.receiveBuffer.get();
    const auto* end = static_cast<const char*>(std::memchr(buffer, record.endOfLine, std::size_t(record.bufferedCount)));
    if (!end) {
        // No end of line can arrive once the buffer is full, so this is reported as an error. The
        // bytes are kept and can still be taken with "read" or dropped with "purge".
        if (record.bufferedCount == kSerialBufferSize)
            return kSerialSizeLimit;
        *data = QByteArray("");
    } else {
        const int textLength = static_cast<int>(end - buffer);
        *data = QByteArray(buffer, textLength);
        // Drops the text and its end-of-line byte. For "AB\nCD" and code 10, textLength is 2, the
        // count goes from 5 to 2, and "CD" moves to the front.
        record.bufferedCount -= textLength + 1;
        // The two ranges can overlap, which memmove allows and memcpy does not.
        std::memmove(buffer, end + 1, std::size_t(record.bufferedCount));
    }
    if (length)
        *length = static_cast<int>(data->size());
    return kSerialOK;
}

int readPacket(PORTINFO& record, const char* countText, QByteArray* data, int* length)
{
    if (!countText || !data || !length)
        return kSerialMissingArgument;
    const long wanted = std::strtol(countText, nullptr, 10);
    if (wanted > kSerialBufferSize)
        return kSerialSizeLimit;
    // Asks only for the missing bytes, so the start of the next packet stays in the system's
    // queue: with 4 of 6 buffered, at most 2 more are read.
    if (wanted > record.bufferedCount)
        if (const int result = fillReceiveBuffer(record, static_cast<int>(wanted) - record.bufferedCount);
            result != kSerialOK)
            return result;
    *data = QByteArray(record.receiveBuffer.get(), record.bufferedCount);
    *length = record.bufferedCount;
    // An incomplete packet stays buffered, and the next call returns the same bytes with any new
    // ones behind them. Callers must therefore not join the results of successive calls.
    if (record.bufferedCount == wanted)
        record.bufferedCount = 0;
    return kSerialOK;
}

int writeText(PORTINFO& record, const char* text, int* length)
{
    if (!text || !length)
        return kSerialMissingArgument;
    // Looks at one byte more than the limit, which separates a text of exactly 4096 bytes,
    // accepted, from a longer one, without scanning further.
    const std::size_t size = ::strnlen(text, kSerialBufferSize + 1);
    if (size > kSerialBufferSize)
        return kSerialSizeLimit;
    return stageAndWrite(record, text, static_cast<int>(size), length);
}

// The length is both input and output: the count to send is passed on by value before the count
// written replaces it. Unlike writeText, this can carry zero bytes.
int sendBytes(PORTINFO& record, const char* bytes, int* length)
{
    if (!bytes || !length || *length < 0)
        return kSerialMissingArgument;
    if (*length > kSerialBufferSize)
        return kSerialSizeLimit;
    return stageAndWrite(record, bytes, *length, length);
}

int purgePort(PORTINFO& record)
{
    // Unread bytes can be in the system's queues and in the record's own buffer, so both have to
    // be emptied. If the flush fails, the record's buffer is left as it was.
    if (flushPort(record) != 0)
        return kSerialIOError;
    record.bufferedCount = 0;
    return kSerialOK;
}

int sendBreak(PORTINFO& record)
{
    SerialLineControl& lines = serialLineControl();
    if (lines.setBreak(record.descriptor) == -1) {
        serialPrintSystemError("Error setting break");
        return kSerialIOError;
    }
    deviceWait(kBreakSeconds);
    if (lines.clearBreak(record.descriptor) == -1) {
        serialPrintSystemError("Error clearing break");
        return kSerialIOError;
    }
    // Also removes what came in while the line was held, so unread input does not survive a break.
    return purgePort(record);
}

int setHandshake(PORTINFO& record, const char* letters)
{
    if (!letters)
        return kSerialMissingArgument;
    termios options;
    if (::tcgetattr(record.descriptor, &options) == -1)
        return kSerialIOError;
    // Starts from no flow control, so the letters describe the whole setting: "hs" turns on both
    // kinds, and "n" alone leaves both off.
    options.c_cflag &= ~tcflag_t(CRTSCTS);
    options.c_iflag &= ~tcflag_t(IXON | IXOFF);
    for (const char* letter = letters; *letter; ++letter) {
        switch (*letter) {
        case 'h':
        case 'r':
        case 't':
            options.c_cflag |= CRTSCTS;
            break;
        case 's':
            options.c_iflag |= IXON | IXOFF;
            break;
        case 'n':
            break;
        default:
            serialPrint("Bad handshake specification.\n");
            // Returns before the settings are applied, so one bad letter leaves the port's flow
            // control unchanged even when valid letters came before it.
            return kSerialIOError;
        }
    }
    if (::tcsetattr(record.descriptor, TCSANOW, &options) == -1)
        return kSerialIOError;
    // Changing the handshake discards pending data, so it belongs before a transfer, not in the
    // middle of one.
    return purgePort(record);
}

int printStatus(const PORTINFO& record)
{
    termios options;
    if (::tcgetattr(record.descriptor, &options) == -1)
        return kSerialIOError;
    serialPrint("Device path: '%s'\n", record.devicePath.c_str());
    serialPrint("Descriptor: %d, buffered bytes: %d, end of line: %d\n", record.descriptor, record.bufferedCount,
                record.endOfLine);
    serialPrint("Input speed: %d, output speed: %d\n", serialSpeedValue(::cfgetispeed(&options)),
                serialSpeedValue(::cfgetospeed(&options)));
    serialPrint("Flags: input 0x%08x, output 0x%08x, control 0x%08x, local 0x%08x\n", unsigned(options.c_iflag),
                unsigned(options.c_oflag), unsigned(options.c_cflag), unsigned(options.c_lflag));
    // Prints the first 20 control characters in two rows of ten; row 1, column 3 is c_cc[13].
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 10; ++i)
            serialPrint("%02x ", unsigned(options.c_cc[row * 10 + i]));
        serialPrint("\n");
    }
    int lines = 0;
    // Failing to read the modem lines is only printed, and the command still succeeds.
    if (serialLineControl().getModemLines(record.descriptor, lines) == -1)
        serialPrintSystemError("Error getting handshake lines");
    else
        serialPrint("Handshake lines currently set to 0x%04x\n", unsigned(lines));
    return kSerialOK;
}

// A line change the port refuses is reported: a pulse that never reached the line was not sent.
int changeLine(PORTINFO& record, const char* action)
{
    if (!action || std::strlen(action) != 2)
        return kSerialMissingArgument;
    const int line = action[0] == '4' ? TIOCM_DTR : TIOCM_RTS;
    SerialLineControl& lines = serialLineControl();
    // Each test excludes just the opposite action, so a character other than '1' or '2' does both:
    // "41" raises DTR, "42" lowers it, and "40" raises and then lowers it.
    const bool raise = action[1] != '2';
    const bool lower = action[1] != '1';
    // The raise comes first, and if it fails the lowering is not tried.
    if ((raise && lines.raiseModemLines(record.descriptor, line) == -1)
        || (lower && lines.lowerModemLines(record.descriptor, line) == -1)) {
        serialPrintSystemError("Error setting handshake lines");
        return kSerialIOError;
    }
    return kSerialOK;
}

}  // namespace

int serialComm(const char* command, int port, const char* argument, QByteArray* data, int* length)
{
    if (port < 1 || port > kSerialPortCount)
        return kSerialBadPort;
    const int opcode = command ? findOpcode(command) : 0;
    if (opcode == 0)
        return kSerialBadCommand;
    // The range check above has to come first, because the port number becomes the table index
    // here.
    PORTINFO& record = portInfo()[static_cast<std::size_t>(port - 1)];
    if (opcode != kOpen && record.descriptor == -1)
        return kSerialNotOpen;

    switch (opcode) {
    case kOpen:
        return openPort(port, record, argument);
    case kClose:
        return closePort(record);
    case kRead:
        return readBlock(record, argument, data, length);
    case kReadLine:
        return readLine(record, argument, data, length);
    case kAsyncRead:
        return readPacket(record, argument, data, length);
    case kWrite:
        return writeText(record, argument, length);
    case kSend:
        return sendBytes(record, argument, length);
    case kPurge:
        return purgePort(record);
    case kBreak:
        return sendBreak(record);
    case kHandshake:
        return setHandshake(record, argument);
    case kStatus:
        return printStatus(record);
    case kTTL:
        return changeLine(record, argument);
    }
    // Reached only if a command is added to the table without a case in the switch.
    return kSerialBadCommand;
}

}  // namespace tp
