#pragma once
// The link to the EEG recording station over TCP: the connection and the station's messages, one
// after another without framing, multi-byte numbers least significant byte first.
//
//   query "Q" "NTEL" (the sender's byte order), attention "A", time "T" + milliseconds (signed
//   32-bit), begin recording "B", end recording "E", exit "X", and the event message
//   (NetStationEvents.h).
//
// The station answers nothing this side reads. Every write is checked: all bytes go out (a short
// write is continued) or the write fails, and a station that has closed its end fails the write
// instead of ending the process. Failures are logged to the application log, except those of an
// event, which is sent inside a frame and keeps its lines (keepLogLine).
//
// An event never waits for the station: what the system does not take at once waits in the
// connection's outbox, a buffer of fixed size, and an event that finds no room there is dropped
// whole, so the stream only ever holds whole messages. The other messages go out between frames;
// they wait for the station at most kNetStationSendTimeout, and the controller sends what waits
// in the outbox before them.

#include "devices/network/NetStationEvents.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tp {

// The port the station listens on, as the network devices table shows it.
inline constexpr const char* kNetStationDefaultPort = "55513";
// How long a connection attempt may take before it is given up: a wrong address fails a run's
// start instead of holding it.
inline constexpr double kNetStationConnectTimeout = 3.0;
// How long a message outside the frames may wait for a station that does not read.
inline constexpr double kNetStationSendTimeout = 3.0;

// A connected TCP socket to the station (IPv4 address or host name, port 1-65535), or -1 after
// logging why: "Error in setupConnection: hostname undefined", "... could not gethostbyname for
// '%s'", "... could not make a socket.  error: %d / %s", "... could not connect.  error: %d / %s".
// The host-name lookup and the connection each take at most timeoutSeconds; the socket's writes
// wait at most kNetStationSendTimeout.
int setupConnection(const QString& host, int port, double timeoutSeconds = kNetStationConnectTimeout);

// The bytes of events the station has not taken yet. Made once with its connection; sending
// through it neither allocates nor waits.
class NetStationOutbox {
public:
    static constexpr std::size_t kCapacity = 16 * kNetStationEventCapacity;

    enum class Result {
        Taken,    // sent, or waiting whole in the outbox
        Dropped,  // neither the system nor the outbox had room: nothing of it was written
        Failed,   // the connection failed
    };
    // Sends what waits, then the message, without waiting.
    Result send(int socket, const std::uint8_t* data, std::size_t size);
    // Sends what waits, waiting as the socket's writes do; false when not all of it went out.
    bool flush(int socket);
    std::size_t pending() const { return used; }
    void clear() { used = 0; }

private:
    // Sends from the front of what waits until the system takes no more; false on a failure.
    bool drain(int socket, int flags);

    std::array<std::uint8_t, kCapacity> bytes{};
    std::size_t used = 0;
};

// Each writes its message; false when not every byte could be written.
bool initNetStation(int socket);                                   // "Q" "NTEL"
bool syncNetStation(int socket, std::int32_t milliseconds);       // "A", then "T" and the time
bool beginrecordingNetStation(int socket);                          // "B"
bool endrecordingNetStation(int socket);                            // "E"
bool exitNetStation(int socket);                                    // "X"

enum class NetStationSend {
    Sent,     // sent, or waiting whole in the outbox
    Refused,  // too long for one message: nothing was written
    Dropped,  // the station is not taking what it is sent: nothing was written
    Failed,   // the write failed (logged as a kept line); the stream may hold part of the event
};

// Sends the event of a trigger information, its onset in milliseconds since startTime, through
// the outbox. Neither allocates, waits nor writes the log.
NetStationSend sendataNetStation(int socket, NetStationOutbox& outbox, const Dictionary& info,
                                 MonotonicTime startTime);

// Closes the socket and marks it as no connection (-1); nothing for -1.
void closeConnection(int& socket);
// Writes "X" (a failure prints "error writing: %d / %s"), then closes as closeConnection.
void sendConnection(int& socket);

}  // namespace tp
