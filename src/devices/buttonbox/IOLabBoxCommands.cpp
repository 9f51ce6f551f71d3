/*
 * Sends the button box's commands and picks their replies out of the stream of queued messages.
 * Most calls go through exchange, which writes one message and then reads until the matching kind
 * turns up; statusExchange adds the unpacking for the two commands answered with key states. Key
 * events share that queue with the replies, so an event met while a command waits is consumed and
 * later readers never see it.
 */
#include "devices/buttonbox/IOLabBoxCommands.h"

#include <atomic>

namespace tp {

namespace {

constexpr int kReplyMessages = 5;

// Atomic because the setter may run on another thread than a waiting command; relaxed order is
// enough, as no other data depends on it.
std::atomic<long> replyTimeoutMs{kIOLabReplyTimeoutMs};

// Sends the command and waits for its reply among the next messages.
int exchange(IOLabBox* box, const IOLabMessage& command, IOLabMessage& reply)
{
    if (ioLabBox_write(box, command) != 0)
        return -1;
    const std::uint8_t awaited = ioLabReplyKind(command[0]);
    for (int i = 0; i < kReplyMessages; ++i) {
        // The time-out starts afresh for each message: at 500 ms a silent box fails after 500 ms,
        // while unrelated messages trickling in can stretch the wait to nearly 2.5 s.
        if (const int error = ioLabBox_read(box, reply, ioLabReplyTimeout()); error != 0)
            return error;
        if (reply[0] == awaited)
            return 0;
    }
    return -1;
}

int statusExchange(IOLabBox* box, std::uint8_t kind, std::uint8_t* keys, std::uint8_t* secondPort,
                   std::uint32_t* counter)
{
    IOLabMessage reply{};
    const int error = exchange(box, ioLabCommand(kind), reply);
    if (error != 0)
        return error;
    if (keys)
        *keys = reply[3];
    if (secondPort)
        *secondPort = reply[2];
    if (counter)
        *counter = ioLabCounter(reply);
    return 0;
}

}  // namespace

long ioLabReplyTimeout()
{
    return replyTimeoutMs.load(std::memory_order_relaxed);
}

void setIOLabReplyTimeout(long milliseconds)
{
    replyTimeoutMs.store(milliseconds > 0 ? milliseconds : kIOLabReplyTimeoutMs, std::memory_order_relaxed);
}

int clear_queued_messages(IOLabBox* box)
{
    if (ioLabBox_write(box, ioLabCommand(IOLabKind::ClearQueue)) != 0)
        return -1;
    IOLabMessage dropped{};
    // Waiting for a full time-out of silence also catches messages still under way when the
    // command was written.
    while (ioLabBox_read(box, dropped, ioLabReplyTimeout()) == 0) {
    }
    return 0;
}

int set_heartbeat_rate(IOLabBox* box, std::uint16_t periodMs, std::uint32_t* counter, std::uint8_t* byte1)
{
    // The period goes out high byte first: 1000 ms is 0x03E8, sent as 0x03 and 0xE8.
    const IOLabMessage command =
        ioLabCommand(IOLabKind::HeartbeatRate, std::uint8_t(periodMs >> 8), std::uint8_t(periodMs & 0xFF));
    // No reply follows a period of 0, so waiting for one would report a failure.
    if (periodMs == 0)
        return ioLabBox_write(box, command);
    IOLabMessage reply{};
    const int error = exchange(box, command, reply);
    if (error != 0)
        return error;
    if (counter)
        *counter = ioLabCounter(reply);
    if (byte1)
        *byte1 = reply[1];
    return 0;
}

int set_inputport_masks(IOLabBox* box, std::uint8_t keysMask, std::uint8_t secondPortMask)
{
    IOLabMessage reply{};
    return exchange(box, ioLabCommand(IOLabKind::InputMasks, 0, secondPortMask, keysMask), reply);
}

int get_inputport_status(IOLabBox* box, std::uint8_t* keys, std::uint8_t* secondPort, std::uint32_t* counter)
{
    return statusExchange(box, IOLabKind::ReadStatus, keys, secondPort, counter);
}

int reset_realtime_counter(IOLabBox* box, std::uint8_t* keys, std::uint8_t* secondPort, std::uint32_t* counter)
{
    return statusExchange(box, IOLabKind::ResetCounter, keys, secondPort, counter);
}

int get_software_version(IOLabBox* box, std::uint8_t* major, std::uint8_t* minor)
{
    IOLabMessage reply{};
    const int error = exchange(box, ioLabCommand(IOLabKind::SoftwareVersion), reply);
    if (error != 0)
        return error;
    if (major)
        *major = reply[2];
    if (minor)
        *minor = reply[3];
    return 0;
}

long long ioLabBox_GetRTTimer(IOLabBox* box)
{
    IOLabMessage reply{};
    if (exchange(box, ioLabCommand(IOLabKind::ReadCounter), reply) != 0)
        return -1;
    // The 32-bit counter fits the wider result, which keeps -1 distinct from every count.
    return ioLabCounter(reply);
}

}  // namespace tp
