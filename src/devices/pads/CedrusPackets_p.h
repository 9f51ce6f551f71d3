#pragma once
// What a serial response pad sends: 6-byte key packets stamped by the pad's reaction-time clock,
// and 6-byte time packets that answer the base-clock query. Both carry a millisecond count, least
// significant byte first.
//
//   key packet   "k", then bits 0-3 port, bit 4 action (1 pressed), bits 5-7 key number - 1,
//                then the time in milliseconds
//   time packet  "e", "3", then the time in milliseconds

#include "model/values/PropertyList.h"

#include <cstdint>

namespace tp {

inline constexpr int kCedrusPacketSize = 6;

// One key event of a pad, as decoded from its packet.
struct cedrusEvent {
    std::uint8_t raw = 0;       // byte 1 of the packet
    std::uint8_t port = 0;      // bits 0-3 of raw
    std::uint8_t action = 0;    // bit 4 of raw: 1 pressed, 0 released
    std::uint8_t button = 0;    // bits 5-7 of raw, plus 1 (1-8)
    std::uint8_t buttonID = 0;  // the model's code of the key, 0 when it has none
    double time = -1.0;         // seconds on the pad's reaction-time clock; -1.0 when no event was read
    long status = 0;            // the held keys: bit (button - 1) + 8 × port set to the action
};

// The millisecond count of a packet (bytes 2-5).
std::uint32_t cedrusPacketMilliseconds(const char* packet);

// Decodes one key packet of count bytes against the model number and the held keys so far. A count
// other than 6 or a packet that does not start with "k" is reported, the port purged, and gives no
// event (time -1.0, the status unchanged). A key of a port above 7 has no bit in the status, which
// it then leaves as it was.
cedrusEvent ExtractKeyPressData(int port, const char* bytes, int count, long modelNo, long status);

// Logs the fields of an event, the key's label on the model of the box information.
void CedrusResponseBox_EventInfo(const cedrusEvent& event, const Dictionary& info);

}  // namespace tp
