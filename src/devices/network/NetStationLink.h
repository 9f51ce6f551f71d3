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

#include "devices/network/NetStationEvents.h"

#include <QString>

namespace tp {

// The port the station listens on, as the network devices table shows it.
inline constexpr const char* kNetStationDefaultPort = "55513";
// How long a connection attempt may take before it is given up: a wrong address fails a run's
// start instead of holding it.
inline constexpr double kNetStationConnectTimeout = 3.0;

// A connected TCP socket to the station (IPv4 address or host name, port 1-65535), or -1 after
// logging why: "Error in setupConnection: hostname undefined", "... could not gethostbyname for
// '%s'", "... could not make a socket.  error: %d / %s", "... could not connect.  error: %d / %s".
int setupConnection(const QString& host, int port, double timeoutSeconds = kNetStationConnectTimeout);

// Each writes its message; false when not every byte could be written.
bool initNetStation(int socket);                                   // "Q" "NTEL"
bool syncNetStation(int socket, std::int32_t milliseconds);       // "A", then "T" and the time
bool beginrecordingNetStation(int socket);                          // "B"
bool endrecordingNetStation(int socket);                            // "E"
bool exitNetStation(int socket);                                    // "X"

enum class NetStationSend {
    Sent,
    Refused,  // too long for one message: nothing was written
    Failed,   // the write failed (logged as a kept line); the stream may hold part of the event
};

// Writes the event of a trigger information, its onset in milliseconds since startTime. Neither
// allocates nor writes the log.
NetStationSend sendataNetStation(int socket, const Dictionary& info, MonotonicTime startTime);

// Closes the socket and marks it as no connection (-1); nothing for -1.
void closeConnection(int& socket);
// Writes "X" (a failure prints "error writing: %d / %s"), then closes as closeConnection.
void sendConnection(int& socket);

}  // namespace tp
