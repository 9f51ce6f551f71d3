#pragma once
// The event message of the EEG recording station, encoded from a trigger information:
//
//   "D", length of what follows (16-bit), onset and duration in milliseconds (signed 32-bit),
//   code (4 characters), label length and label, description length and description, key count,
//   then per key: name (4 characters), type code (4 characters), data length (16-bit), data.
//
// Multi-byte numbers are least significant byte first, as the link's opening message announces.
// Texts go as ASCII (any other character as "?"). Every length field agrees with what follows it:
// label and description are cut at 255 bytes, keys after the 255th are left out, four-character
// fields are cut or padded with blanks, and a key of a type the station does not know is sent as
// text. An event that would still exceed 4096 bytes is not encoded at all.
//
// Encoding runs at a stimulus onset inside a frame: it writes into the caller's fixed buffer and
// neither allocates nor writes the log (its warnings are kept lines, see keepLogLine).

#include "model/timing/Timing.h"
#include "model/values/PropertyList.h"

#include <QStringList>

#include <array>
#include <cstdint>

namespace tp {

inline constexpr int kNetStationEventCapacity = 4096;
using NetStationEventBuffer = std::array<std::uint8_t, kNetStationEventCapacity>;

// The key types the event editor offers: "bool", "short", "long", "float", "double", "type",
// "TEXT".
const QStringList& netStationKeyTypes();

// The onset of an event in milliseconds since startTime: the information's "Time" (seconds since
// the run's start time); without one, now, with the warning "Warning: Time not set in NetStation
// event, set to current time!".
std::int32_t netStationOnset(const Dictionary& info, MonotonicTime startTime);

// Milliseconds from startTime to the given instant, clamped to the 32-bit range.
std::int32_t netStationMilliseconds(MonotonicTime startTime, MonotonicTime date);

// Encodes the event of a trigger information ("Duration", "Code", "Label", "Description",
// "Keys" of {"Name", "Type", "Value"}) with its onset into buffer; the message's length in bytes,
// or -1 when it would exceed the buffer (with a kept warning naming the event's code).
int encodeNetStationEvent(const Dictionary& info, std::int32_t onset, NetStationEventBuffer& buffer);

}  // namespace tp
