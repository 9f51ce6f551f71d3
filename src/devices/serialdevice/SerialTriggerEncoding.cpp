/*
 * Walks the command list of one trigger dictionary, turns its commands into serialComm calls and
 * adds up the bytes that go out. Control runs from sendataSerialDevice to sendCommand, which picks
 * the write, TTL or send branch by name; the branch encodes into a stack buffer and then uses the
 * port. The Concatenation object is the state shared across the walk: when active, write commands
 * fill it and it goes out once after the loop. An unknown type, pin or mode is logged and passes
 * as success, while an unsendable text or a failed call ends the trigger with kEncodingNotSent.
 */
#include "devices/serialdevice/SerialTriggerEncoding_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialPorts.h"
#include "model/files/Log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace tp {

namespace {

constexpr int kEncodingNotSent = -2;
constexpr int kLogTextSize = 64;
constexpr int kLongestSend = 8;

// Compares in place against a Latin-1 literal, case-sensitively, so no temporary QString is built
// during a frame.
bool is(const QString& text, const char* word)
{
    return text == QLatin1String(word);
}

// A text as a log line shows it: ASCII, other characters as "?", cut to fit.
struct LogText {
    explicit LogText(QStringView view)
    {
        int n = 0;
        for (QChar c : view) {
            // Stops at 63 characters, which leaves the last place for the terminator.
            if (n == kLogTextSize - 1)
                break;
            text[n++] = c.unicode() < 128 ? char(c.unicode()) : '?';
        }
        text[n] = '\0';
    }
    char text[kLogTextSize];
};

// A write text assembled in place: at most one serial block, ASCII only.
class WriteText {
public:
    enum Status { Fits, TooLong, NotAscii };

    // Sets the first byte alone, so an empty text is already terminated without filling the whole
    // block.
    WriteText() { bytes[0] = '\0'; }

    const char* data() const { return bytes.data(); }
    int size() const { return length; }

    Status append(const char* text)
    {
        const std::size_t n = std::strlen(text);
        // Length never exceeds kSerialBufferSize, so the difference cannot be negative before the
        // cast. A number that does not fit is left out whole.
        if (n > std::size_t(kSerialBufferSize - length))
            return TooLong;
        std::memcpy(bytes.data() + length, text, n);
        length += int(n);
        bytes[std::size_t(length)] = '\0';
        return Fits;
    }

    // Appends a text, "<CR>" as a carriage return when expandCR.
    Status append(QStringView text, bool expandCR)
    {
        static constexpr QStringView kCR = u"<CR>";
        for (qsizetype i = 0; i < text.size(); ++i) {
            char c = 0;
            // "<CR>" is matched case-sensitively and takes one byte: "AT<CR>" gives 3 bytes. The
            // index moves on by 3 here and by 1 in the loop header, passing all four characters.
            if (expandCR && text.mid(i).startsWith(kCR)) {
                c = '\r';
                i += kCR.size() - 1;
            } else if (text[i].unicode() < 128) {
                c = char(text[i].unicode());
            } else {
                return NotAscii;
            }
            // Tested per output byte, so a text longer than the block still fits if its "<CR>"
            // marks shrink it enough. After a failure the bytes taken so far stay counted but
            // unterminated, so the text must not be used unless the status is Fits.
            if (length == kSerialBufferSize)
                return TooLong;
            bytes[std::size_t(length++)] = c;
        }
        bytes[std::size_t(length)] = '\0';
        return Fits;
    }

private:
    std::array<char, kSerialBufferSize + 1> bytes;  // terminated at length; the rest is never read
    int length = 0;
};

// Keeps the warning of a write text that cannot be sent; false for such a text.
bool writable(WriteText::Status status)
{
    if (status == WriteText::TooLong)
        keepLogLine("Warning in sendataSerialDevice: write text of more than %d bytes not sent", kSerialBufferSize);
    else if (status == WriteText::NotAscii)
        keepLogLine("Warning in sendataSerialDevice: write text with characters outside ASCII not sent");
    return status == WriteText::Fits;
}

// The text of a write command by its type; false (with its warning) for an unknown type.
bool formatWrite(const QString& type, const Value& value, WriteText& out, WriteText::Status& status)
{
    // Large enough for the longest "%f" of a float: a sign, 39 digits, the point and 6 decimals
    // make 47 characters plus the terminator.
    char number[kLogTextSize];
    if (is(type, "text") || is(type, "string")) {
        status = out.append(value.toString(), true);
        return true;
    }
    if (is(type, "bool"))
        std::snprintf(number, sizeof number, "%d", value.toInt() != 0 ? 1 : 0);
    else if (is(type, "int"))
        std::snprintf(number, sizeof number, "%d", value.toInt());
    else if (is(type, "float"))
        std::snprintf(number, sizeof number, "%f", double(value.toFloat()));
    else if (is(type, "byte"))
        std::snprintf(number, sizeof number, "%d", int(static_cast<signed char>(value.toInt())));
    else {
        keepLogLine("Warning in sendataSerialDevice: unknow type for write '%s'", LogText(type).text);
        // Status and out stay untouched here, so the caller must look at the return value before
        // the status.
        return false;
    }
    status = out.append(number);
    return true;
}

// The number a send command carries.
std::uint64_t sendNumber(const QString& type, const Value& value)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (!text.isEmpty() && checkBinaryHexaFormat(text)) {
            const QChar first = text.at(0);
            // The prefix is cut off for bin2dec, which would count it as a digit; hex2dec skips
            // the "x" by itself. Both results are unsigned, so "xFFFFFFFF" sent as "long" has four
            // zero upper bytes.
            return first == u'b' || first == u'B' ? bin2dec(QStringView(text).mid(1)) : hex2dec(text);
        }
    }
    if (is(type, "long"))
        return static_cast<std::uint64_t>(value.toLongLong());
    // Widening through the signed 64-bit type repeats the sign, so -1 becomes all one bits and its
    // low bytes are right for every size.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value.toInt()));
}

// The size of a send command's type; 0 for an unknown type.
int sendSize(const QString& type)
{
    struct TypeSize {
        const char* type;
        int size;
    };
    static constexpr std::array<TypeSize, 5> kSizes{
        {{"bool", 1}, {"byte", 1}, {"word", 2}, {"int", 4}, {"long", kLongestSend}}};
    for (const TypeSize& entry : kSizes)
        if (is(type, entry.type))
            return entry.size;
    return 0;
}

// The bytes of a send command; 0 (with its warning) for an unknown type.
int encodeSend(const QString& type, const Value& value, bool littleEndian, unsigned char (&bytes)[kLongestSend])
{
    const int size = sendSize(type);
    if (size == 0) {
        keepLogLine("Warning in sendataSerialDevice: unknow type for send '%s'", LogText(type).text);
        return 0;
    }
    // A "bool" is decided by toInt alone and does not go through the literal reading of
    // sendNumber.
    const std::uint64_t number = is(type, "bool") ? (value.toInt() != 0 ? 1 : 0) : sendNumber(type, value);
    for (int i = 0; i < size; ++i) {
        // Takes the bytes from the lowest up and places them from the front or from the back. For
        // a "word" of 258 (hex 0102) they come as 02, then 01: little-endian stores 02 01,
        // big-endian 01 02. Higher bytes of a number too large for the type are dropped.
        const auto byte = static_cast<unsigned char>(number >> (8 * i));
        bytes[littleEndian ? i : size - 1 - i] = byte;
    }
    return size;
}

struct LineCode {
    const char* title;
    char code;
};

// The "ttl" argument's characters: the line of a type, the change of a mode.
constexpr std::array<LineCode, 2> kPins{{{"DTR (pin4)", '4'}, {"RTS (pin7)", '7'}}};
constexpr std::array<LineCode, 3> kModes{{{"OnOff", '0'}, {"On", '1'}, {"Off", '2'}}};

template <std::size_t N>
char lineCode(const std::array<LineCode, N>& codes, const QString& title)
{
    for (const LineCode& entry : codes)
        if (is(title, entry.title))
            return entry.code;
    // Zero can mean "not found" because every code in the tables is a printable character; '0'
    // itself is not zero.
    return 0;
}

// The "ttl" argument of a TTL command; false (with its warning) for an unknown pin or mode. A
// command without a mode pulses the line.
bool encodeTTL(const Dictionary& command, char (&argument)[3])
{
    const QString type = command.value(deviceKey(DeviceKey::Type)).toString();
    argument[0] = lineCode(kPins, type);
    if (!argument[0]) {
        keepLogLine("Warning in sendataSerialDevice: unknow pin (%s) for TTL command", LogText(type).text);
        return false;
    }
    const Value mode = command.value(deviceKey(DeviceKey::Mode));
    const QString modeText = mode.toString();
    // A missing mode becomes the pulse code, while a mode that is present but unknown gives 0 and
    // is refused below. "RTS (pin7)" with "On" yields the argument "71".
    argument[1] = mode.isNull() ? '0' : lineCode(kModes, modeText);
    if (!argument[1]) {
        keepLogLine("Warning in sendataSerialDevice: unknow mode (%s) for TTL command", LogText(modeText).text);
        return false;
    }
    argument[2] = '\0';
    return true;
}

int writeText(int port, const WriteText& text, int& total)
{
    int length = 0;
    if (serialComm("write", port, text.data(), nullptr, &length) != kSerialOK)
        return kEncodingNotSent;
    total += length;
    keepLogLine("sendataSerialDevice sent (%d bytes): write '%s'", length, text.data());
    return kSerialOK;
}

int sendBytes(int port, const unsigned char (&bytes)[kLongestSend], int size, int& total)
{
    int length = size;
    const int result = serialComm("send", port, reinterpret_cast<const char*>(bytes), nullptr, &length);
    if (result != kSerialOK)
        return kEncodingNotSent;
    total += length;
    // A partly sent number is a failure, since the receiver would be left with a broken value.
    if (length < size)
        return kEncodingNotSent;
    // Two digits per byte plus one terminator; each snprintf overwrites the terminator of the one
    // before.
    char dump[2 * kLongestSend + 1];
    for (int i = 0; i < size; ++i)
        std::snprintf(dump + 2 * i, 3, "%02x", unsigned(bytes[i]));
    keepLogLine("sendataSerialDevice sent %d bytes with Hex dump: %s", length, dump);
    return kSerialOK;
}

// The concatenated write texts and what keeps them from going out.
struct Concatenation {
    bool active = false;
    // Keeps a list without write commands from sending an empty text at the end.
    bool met = false;  // a write command was met
    WriteText::Status status = WriteText::Fits;
    QString separator;
    WriteText text;
};

// One write command: sent at once, or added to the concatenation. kEncodingNotSent when it failed.
int sendWrite(int port, const Dictionary& command, qsizetype position, qsizetype count, Concatenation& joined,
              int& total)
{
    const QString type = command.value(deviceKey(DeviceKey::Type)).toString();
    const Value value = command.value(deviceKey(DeviceKey::Value));
    if (joined.active) {
        joined.met = true;
        // The first failure sticks: later write texts are ignored, yet success is returned so that
        // the TTL and send commands still go out. The warning is logged once, after the loop.
        if (joined.status != WriteText::Fits)
            return kSerialOK;
        if (!formatWrite(type, value, joined.text, joined.status))
            return kSerialOK;
        // Position counts all list elements, not just the writes. Values 1 and 2 followed by a TTL
        // command therefore give "1,2," with a trailing separator. The separator is added
        // literally, without expanding "<CR>".
        if (joined.status == WriteText::Fits && position < count - 1)
            joined.status = joined.text.append(joined.separator, false);
        return kSerialOK;
    }
    WriteText item;
    WriteText::Status status = WriteText::Fits;
    if (!formatWrite(type, value, item, status))
        return kSerialOK;
    if (!writable(status))
        return kEncodingNotSent;
    return writeText(port, item, total);
}

int sendCommand(int port, const Dictionary& command, qsizetype position, qsizetype count, bool littleEndian,
                Concatenation& joined, int& total)
{
    const QString name = command.value(deviceKey(DeviceKey::Command)).toString();
    if (is(name, "write"))
        return sendWrite(port, command, position, count, joined, total);
    if (is(name, "TTL")) {
        char argument[3];
        if (!encodeTTL(command, argument))
            return kSerialOK;
        // A line change adds nothing to the byte total.
        return serialComm("ttl", port, argument, nullptr, nullptr) == kSerialOK ? kSerialOK : kEncodingNotSent;
    }
    if (is(name, "send")) {
        unsigned char bytes[kLongestSend];
        const QString type = command.value(deviceKey(DeviceKey::Type)).toString();
        const int size = encodeSend(type, command.value(deviceKey(DeviceKey::Value)), littleEndian, bytes);
        return size == 0 ? kSerialOK : sendBytes(port, bytes, size, total);
    }
    // A command with any other name is passed over without a warning.
    return kSerialOK;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Expects a character that isHexDigit accepts; others give a meaningless number.
int hexDigitValue(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return u - u'A' + 10;
}

}  // namespace

bool checkBinaryHexaFormat(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    const QStringView digits = text.mid(1);
    if (first == u'b' || first == u'B')
        return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0' || c == u'1'; });
    if (first == u'x' || first == u'X')
        return std::all_of(digits.begin(), digits.end(), isHexDigit);
    return false;
}

std::uint32_t hex2dec(QStringView text)
{
    std::uint32_t value = 0;
    std::uint32_t power = 1;
    // Reads from the right, so "x1F" gives 15 + 1 × 16 = 31. After eight digits the power wraps to
    // 0, so further digits to the left add nothing.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!isHexDigit(text[i]))
            continue;
        value += std::uint32_t(hexDigitValue(text[i].unicode())) * power;
        power *= 16;
    }
    return value;
}

std::uint32_t bin2dec(QStringView text)
{
    std::uint32_t value = 0;
    // "101" runs through 1, 2 and 5. Past 32 digits the earliest ones are shifted out.
    for (QChar c : text)
        value = value * 2 + std::uint32_t(int(c.unicode()) - int('0'));
    return value;
}

int sendataSerialDevice(int port, const Dictionary& triggerinfo)
{
    const Value commands = triggerinfo.value(deviceKey(DeviceKey::Commands));
    const bool littleEndian = is(triggerinfo.value(deviceKey(DeviceKey::Endianness)).toString(), "Little");
    Concatenation joined;
    joined.active = triggerinfo.value(deviceKey(DeviceKey::ConcatenateData)).toBool();
    const Value separator = triggerinfo.value(deviceKey(DeviceKey::ConcatenateSeparator));
    // The comma stands in for a null value alone; any other value is used as its text.
    joined.separator = separator.isNull() ? QStringLiteral(",") : separator.toString();

    int total = 0;
    if (commands.isArray()) {
        const Array list = commands.toArray();
        const qsizetype count = list.count();
        for (qsizetype position = 0; position < count; ++position) {
            const Value& element = list.at(position);
            // A skipped element still counts in position and count, so it affects where separators
            // go.
            if (!element.isDictionary())
                continue;
            // Commands sent before the failure are not undone, and text collected for
            // concatenation is dropped.
            if (sendCommand(port, element.toDictionary(), position, count, littleEndian, joined, total) != kSerialOK)
                return kEncodingNotSent;
        }
    }
    // Joined text leaves after every TTL and send command, even those listed behind the writes.
    if (joined.active && joined.met) {
        if (!writable(joined.status))
            return kEncodingNotSent;
        if (writeText(port, joined.text, total) != kSerialOK)
            return kEncodingNotSent;
    }
    return total;
}

}  // namespace tp
