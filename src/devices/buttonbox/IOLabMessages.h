#pragma once
// The messages of the ioLab button box (a USB HID device, vendor 0x19BC, product 1). Every message
// is 8 bytes, byte 0 naming its kind. Commands go out as output reports; key and input-line events,
// heartbeats and command replies come back as input reports. Events and the "K" and "T" replies carry
// the box's real-time counter in milliseconds, so reaction times do not depend on when the computer
// reads them.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tp {

inline constexpr int kIOLabVendorID = 0x19BC;
inline constexpr int kIOLabProductID = 1;

using IOLabMessage = std::array<std::uint8_t, 8>;

// Byte 0 of each kind of message.
namespace IOLabKind {
// Commands.
constexpr std::uint8_t ClearQueue = 'Q';
constexpr std::uint8_t HeartbeatRate = 'H';  // bytes 1-2: period in ms, most significant first
constexpr std::uint8_t InputMasks = 'M';     // byte 2: second-port mask, byte 3: keys 1-8
constexpr std::uint8_t ReadCounter = 'T';
constexpr std::uint8_t ReadStatus = 'G';
constexpr std::uint8_t ResetCounter = 'R';
constexpr std::uint8_t SoftwareVersion = 'Y';  // reply: byte 2 major, byte 3 minor
// What the box sends on its own.
constexpr std::uint8_t Down = 'D';       // key or input line pressed; byte 3 names it
constexpr std::uint8_t Up = 'U';         // released
constexpr std::uint8_t Heartbeat = 'H';  // the trial alarm
constexpr std::uint8_t Status = 'K';     // reply: byte 2 second port, byte 3 keys 1-8
}  // namespace IOLabKind

// The reply a command waits for: 0 for none (the clear-queue command, and a heartbeat period of 0).
std::uint8_t ioLabReplyKind(std::uint8_t command);

// A command with its parameter bytes 1-3 (all other bytes 0).
IOLabMessage ioLabCommand(std::uint8_t kind, std::uint8_t byte1 = 0, std::uint8_t byte2 = 0,
                          std::uint8_t byte3 = 0);

// The real-time counter of bytes 4-7 (milliseconds, most significant byte first).
std::uint32_t ioLabCounter(const IOLabMessage& message);

// Parses "0x%2X,0x%2X,0x%2X,0x%2X,0x%2X,0x%2X,0x%2X,0x%2X" into message; the number of fields read
// (those not read are left as they were).
int ioLabBox_sscanf_message(const char* text, IOLabMessage& message);
// Writes "0x%X,0x%X,0x%X,0x%X,0x%X,0x%X,0x%X,0x%X" into text (at most size bytes with its end).
void ioLabBox_sprintf_message(char* text, std::size_t size, const IOLabMessage& message);

// The "Status" bit of a heartbeat: the trial alarm has rung.
inline constexpr long kIOLabHeartbeatBit = 0x400;

// One decoded message. time is the box counter in seconds, -1.0 when the message was no event.
struct iolabEvent {
    std::uint8_t raw = 0;
    std::uint8_t port = 0;    // 1 keys, 3 input lines, 10 heartbeat
    std::uint8_t action = 0;  // 1 down (and heartbeat), 0 up
    std::uint8_t button = 0;
    std::uint8_t buttonID = 0;  // the code of ioLabBox_FindButtonCode
    double time = -1.0;
    long status = 0;  // the keys held (bit k for key k+1) and the heartbeat bit, after this event
};

struct IOLabBox;

// Decodes one message; status is the "Status" before it. Any other message than "D", "U" or "H"
// prints "unprocessed msg: %d" and gives time -1.0 with the status unchanged.
iolabEvent ioLabBox_NextEventFromMessage(IOLabBox* box, const IOLabMessage& message, long status);

// The code of a button on a port: keys 1-8 (port 1, button 0-7), 9 and 10 the input lines (port 3,
// button 4 or 8), 11 the trial alarm (button 10), else 0.
int ioLabBox_FindButtonCode(int button, int port);
// "Key 1" ... "Key 8", "Input 0", "Input 1", "Trial Alarm", else "Unknown".
QString ioLabBox_ButtonLabel(int code);
// Logs the event's fields, one line each.
void ioLabBox_EventInfo(const iolabEvent& event);

}  // namespace tp
