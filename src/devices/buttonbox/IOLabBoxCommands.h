#pragma once
// The commands of the ioLab button box. Each sends its message and, where the box answers, reads
// replies with the reply time-out, at most five messages, dropping messages of another kind met while
// waiting. Results: 0, or -1 when the command could not be written, a read timed out or the reply
// did not come among the five messages. Outputs are written only on success.

#include "devices/buttonbox/IOLabBoxLink_p.h"

#include <cstdint>

namespace tp {

// How long a command waits for each reply, and how long the queue must stay empty for a clearing to
// end. Opening a box clears its queue twice, so it lasts at least twice this long.
inline constexpr long kIOLabReplyTimeoutMs = 500;
long ioLabReplyTimeout();
// The reply time-out of every command from now on, in milliseconds; a value that is not positive
// restores kIOLabReplyTimeoutMs. A box that answers at once (a fake one) can be given a short one.
void setIOLabReplyTimeout(long milliseconds);

// "Q", then drops messages until a read times out.
int clear_queued_messages(IOLabBox* box);
// "H" with the period in milliseconds (0 stops the heartbeat, and the box then does not reply);
// counter and byte1 from the reply.
int set_heartbeat_rate(IOLabBox* box, std::uint16_t periodMs, std::uint32_t* counter = nullptr,
                       std::uint8_t* byte1 = nullptr);
// "M" with the masks of keys 1-8 and of the second port.
int set_inputport_masks(IOLabBox* box, std::uint8_t keysMask, std::uint8_t secondPortMask);
// "G", answered by "K": the keys held (bit k for key k+1), the second port and the counter.
int get_inputport_status(IOLabBox* box, std::uint8_t* keys = nullptr, std::uint8_t* secondPort = nullptr,
                         std::uint32_t* counter = nullptr);
// "R": sets the counter to zero; answered by "K" as get_inputport_status.
int reset_realtime_counter(IOLabBox* box, std::uint8_t* keys = nullptr, std::uint8_t* secondPort = nullptr,
                           std::uint32_t* counter = nullptr);
// "Y": the box's software version.
int get_software_version(IOLabBox* box, std::uint8_t* major, std::uint8_t* minor);
// "T": the counter of the reply in milliseconds, or -1 when no reply came (never a stale value).
long long ioLabBox_GetRTTimer(IOLabBox* box);

}  // namespace tp
