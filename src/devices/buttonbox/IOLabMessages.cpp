/*
 * Translates between the box's raw bytes and the values its driver works with: commands, expected
 * reply kinds, counters and decoded events. No state is kept here. The key status is passed in and
 * comes back inside the event, so a caller has to feed each event's status into the next decoding.
 * Constant tables choose the reply kinds and button codes, and those codes serve as indexes into
 * kButtonLabels.
 */
#include "devices/buttonbox/IOLabMessages.h"

#include "devices/core/DevicePrint_p.h"
#include "model/files/Log.h"

#include <cstdio>

namespace tp {

namespace {

struct CommandReply {
    std::uint8_t command;
    std::uint8_t reply;
};

// A reply of 0 stands for none. ReadStatus and ResetCounter share one reply kind, so the reply
// alone does not tell which of them it answers.
constexpr std::array<CommandReply, 7> kCommandReplies{{
    {IOLabKind::ClearQueue, 0},
    {IOLabKind::HeartbeatRate, IOLabKind::Heartbeat},
    {IOLabKind::InputMasks, IOLabKind::InputMasks},
    {IOLabKind::ReadCounter, IOLabKind::ReadCounter},
    {IOLabKind::ReadStatus, IOLabKind::Status},
    {IOLabKind::ResetCounter, IOLabKind::Status},
    {IOLabKind::SoftwareVersion, IOLabKind::SoftwareVersion},
}};

// Ports of the decoded events.
constexpr std::uint8_t kKeysPort = 1;
constexpr std::uint8_t kLinesPort = 3;
constexpr std::uint8_t kHeartbeatPort = 10;
constexpr std::uint8_t kHeartbeatButton = 10;
constexpr std::uint8_t kKeyCount = 8;

// A run of buttons, both ends included, that get consecutive codes from firstCode on.
struct ButtonCode {
    int port;  // 0: any port
    int firstButton;
    int lastButton;
    int firstCode;
};

// The first matching row wins. A row with a new code also needs a label at that index of
// kButtonLabels.
constexpr std::array<ButtonCode, 4> kButtonCodes{{
    {kKeysPort, 0, kKeyCount - 1, 1},
    {kLinesPort, 4, 4, 9},
    {kLinesPort, 8, 8, 10},
    {0, kHeartbeatButton, kHeartbeatButton, 11},
}};

constexpr std::array<const char*, 12> kButtonLabels{
    "Unknown", "Key 1", "Key 2", "Key 3", "Key 4", "Key 5", "Key 6", "Key 7", "Key 8",
    "Input 0", "Input 1", "Trial Alarm",
};

// 1500 becomes 1.5 s. The counter is unsigned, so an event's time is never negative and -1.0 can
// mark a message that is no event.
double counterSeconds(const IOLabMessage& message)
{
    return ioLabCounter(message) * 0.001;
}

// "D" and "U": a key (byte 3 is its index) or an input line (the upper four bits of byte 3).
iolabEvent keyOrLineEvent(const IOLabMessage& message, long status)
{
    iolabEvent event;
    event.raw = message[3];
    event.action = message[0] == IOLabKind::Down ? 1 : 0;
    event.time = counterSeconds(message);
    // The heartbeat bit describes the latest event only, so a key or line event drops it.
    status &= ~kIOLabHeartbeatBit;
    if (message[3] < kKeyCount) {
        event.port = kKeysPort;
        event.button = message[3];
        // With key 1 held (status 1), pressing key 3 sets bit 2 and gives 5; releasing it gives 1
        // again.
        const long bit = 1L << message[3];
        status = event.action ? status | bit : status & ~bit;
    } else {
        event.port = kLinesPort;
        // 0x40 becomes button 4 (code 9) and 0x80 button 8 (code 10). The key bits of the status
        // stay as they were.
        event.button = message[3] >> 4;
    }
    event.buttonID = std::uint8_t(ioLabBox_FindButtonCode(event.button, event.port));
    event.status = status;
    return event;
}

iolabEvent heartbeatEvent(const IOLabMessage& message, long status)
{
    iolabEvent event;
    // raw, port and button get fixed values; only the time is taken from the message.
    event.raw = kHeartbeatButton;
    event.port = kHeartbeatPort;
    event.action = 1;
    event.button = kHeartbeatButton;
    event.buttonID = std::uint8_t(ioLabBox_FindButtonCode(event.button, event.port));
    event.time = counterSeconds(message);
    // The held keys stay in the status beside the alarm bit.
    event.status = status | kIOLabHeartbeatBit;
    return event;
}

}  // namespace

std::uint8_t ioLabReplyKind(std::uint8_t command)
{
    for (const CommandReply& entry : kCommandReplies)
        if (entry.command == command)
            return entry.reply;
    // A command outside the table gives 0 too, just like one without a reply.
    return 0;
}

IOLabMessage ioLabCommand(std::uint8_t kind, std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3)
{
    return IOLabMessage{kind, byte1, byte2, byte3, 0, 0, 0, 0};
}

std::uint32_t ioLabCounter(const IOLabMessage& message)
{
    // Each byte is widened before its shift, so a high top byte cannot run into the sign bit of an
    // int. Bytes 0, 0, 0x03, 0xE8 give 1000.
    return std::uint32_t(message[4]) << 24 | std::uint32_t(message[5]) << 16 | std::uint32_t(message[6]) << 8
         | std::uint32_t(message[7]);
}

int ioLabBox_sscanf_message(const char* text, IOLabMessage& message)
{
    unsigned int fields[8];
    const int read = std::sscanf(text, "0x%2X,0x%2X,0x%2X,0x%2X,0x%2X,0x%2X,0x%2X,0x%2X", &fields[0], &fields[1],
                                 &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7]);
    // Only fields that were read are copied, as the others hold no value. A negative result skips
    // the loop.
    for (int i = 0; i < read; ++i)
        message[std::size_t(i)] = std::uint8_t(fields[i]);
    // sscanf answers a negative EOF when the text ends before the first field; callers see that as
    // 0 fields.
    return read < 0 ? 0 : read;
}

void ioLabBox_sprintf_message(char* text, std::size_t size, const IOLabMessage& m)
{
    std::snprintf(text, size, "0x%X,0x%X,0x%X,0x%X,0x%X,0x%X,0x%X,0x%X", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                  m[7]);
}

iolabEvent ioLabBox_NextEventFromMessage(IOLabBox*, const IOLabMessage& message, long status)
{
    switch (message[0]) {
    case IOLabKind::Down:
    case IOLabKind::Up:
        return keyOrLineEvent(message, status);
    case IOLabKind::Heartbeat:
        return heartbeatEvent(message, status);
    default:
        // Command replies still in the queue, such as a Status message, end up here as well.
        devicePrint("unprocessed msg: %d\n", message[0]);
        iolabEvent none;
        none.status = status;
        return none;
    }
}

int ioLabBox_FindButtonCode(int button, int port)
{
    for (const ButtonCode& entry : kButtonCodes)
        if ((entry.port == 0 || entry.port == port) && button >= entry.firstButton && button <= entry.lastButton)
            return entry.firstCode + button - entry.firstButton;
    return 0;
}

QString ioLabBox_ButtonLabel(int code)
{
    // Checked on both sides, so a code outside the table falls back to entry 0 instead of reading
    // past the labels.
    const bool known = code >= 0 && code < int(kButtonLabels.size());
    return QString::fromLatin1(kButtonLabels[known ? std::size_t(code) : 0]);
}

void ioLabBox_EventInfo(const iolabEvent& event)
{
    appLog(QStringLiteral("             raw: %1").arg(event.raw));
    appLog(QStringLiteral("            port: %1").arg(event.port));
    appLog(QStringLiteral("          action: %1").arg(event.action));
    appLog(QStringLiteral("          button: %1").arg(event.button));
    appLog(QStringLiteral("        buttonID: %1").arg(ioLabBox_ButtonLabel(event.buttonID)));
    appLog(QStringLiteral("         rawtime: %1").arg(event.time, 0, 'f', 6));
    // Base 16 keeps the bits readable: keys 1 and 3 held with the alarm bit show as 405.
    appLog(QStringLiteral("          status: %1").arg(event.status, 0, 16));
}

}  // namespace tp
