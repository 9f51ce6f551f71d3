/*
 * Opens the TCP connection to the recording station, writes the station's messages and closes the
 * connection again. setupConnection resolves the host, connects, and leaves a blocking socket
 * whose writes give up after a time-out. The one-letter commands and the query go out directly
 * through writeMessage, while an event is encoded on the stack and passes through NetStationOutbox
 * with non-blocking sends. Bytes the system does not take wait there for the next event or a
 * flush. The command functions do not look at the outbox, so the caller must flush it first, or a
 * command could land inside a half-sent event.
 */
#include "devices/network/NetStationLink_p.h"

#include "model/files/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tp {

namespace {

constexpr int kMaxPort = 65535;

void logSetupError(const QString& detail)
{
    logError(QStringLiteral("setupConnection"), detail);
}

QString systemError(int number)
{
    return QStringLiteral("%1 / %2").arg(number).arg(QString::fromLocal8Bit(std::strerror(number)));
}

// Writes every byte, continuing after a short write or a signal; false (errno set) on failure.
bool writeAll(int socket, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a connection closed by the station into an EPIPE error, where a plain
        // send would raise SIGPIPE and end the process.
        const ssize_t written = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

bool writeMessage(int socket, const char* message, std::size_t size, const char* operation)
{
    if (socket >= 0 && writeAll(socket, message, size))
        return true;
    // errno is copied before any text is built, since the calls that build and log the line may
    // change it. A negative socket was never written to, so errno says nothing about it and EBADF
    // stands in.
    const int number = socket >= 0 ? errno : EBADF;
    logError(QString::fromLatin1(operation), QStringLiteral("could not write to NetStation.  error: %1")
                                                 .arg(systemError(number)));
    return false;
}

// The first IPv4 address of a host, in network order; false when it cannot be resolved.
bool resolveIPv4(const QByteArray& host, sockaddr_in& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // The hints admit only AF_INET results, which makes this cast valid. The address is copied out
    // before the list is freed, and its port is still 0 because no service was given.
    address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    return true;
}

// The lookup within the time-out. The system's lookup cannot be interrupted, so it runs on a
// thread of its own, which finishes on its own when the answer comes too late.
bool resolveIPv4Within(const QByteArray& host, sockaddr_in& address, double timeoutSeconds)
{
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool resolved = false;
        sockaddr_in address{};
    };
    // Shared ownership keeps the lookup's state alive for whichever side ends last. After a
    // time-out this function returns while the detached thread still runs, so a reference to a
    // local here would dangle.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        sockaddr_in found{};
        // The slow lookup runs without the lock; holding it would keep the waiting side from
        // returning when its time is up.
        const bool resolved = resolveIPv4(host, found);
        const std::lock_guard lock(lookup->mutex);
        lookup->resolved = resolved;
        lookup->address = found;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    const auto bound = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    // The predicate covers an answer that arrives before the wait begins as well as spurious
    // wake-ups. A late answer and a failed lookup both give false and leave address untouched.
    if (!lookup->done.wait_for(lock, bound, [&] { return lookup->finished; }) || !lookup->resolved)
        return false;
    address = lookup->address;
    return true;
}

// Writes that wait for the station no longer than the send time-out.
void boundWrites(int socket)
{
    timeval bound{};
    bound.tv_sec = time_t(kNetStationSendTimeout);
    // The fraction of a second goes into microseconds: 3.0 gives 3 and 0, while 2.5 would give 2
    // and 500000.
    bound.tv_usec = suseconds_t((kNetStationSendTimeout - double(bound.tv_sec)) * 1e6);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
}

// Connects within the timeout; 0, or the error number.
int connectWithin(int socket, const sockaddr_in& address, double timeoutSeconds)
{
    // Non-blocking mode lasts only for the attempt, so that poll can bound it. The old flags are
    // put back at the end, because the later command writes rely on a blocking socket.
    const int flags = ::fcntl(socket, F_GETFL);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd request{socket, POLLOUT, 0};
            // The socket turns writable when the attempt ends, whether it succeeded or not.
            // SO_ERROR then tells which, replacing EINPROGRESS in error with 0 or the real cause.
            const int ready = ::poll(&request, 1, int(timeoutSeconds * 1000.0));
            socklen_t length = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    ::fcntl(socket, F_SETFL, flags);
    return error;
}

}  // namespace

int setupConnection(const QString& host, int port, double timeoutSeconds)
{
    if (host.isEmpty()) {
        logSetupError(QStringLiteral("hostname undefined"));
        return -1;
    }
    const QByteArray name = host.toLatin1();
    sockaddr_in address{};
    if (!resolveIPv4Within(name, address, timeoutSeconds)) {
        logSetupError(QStringLiteral("could not gethostbyname for '%1'").arg(host));
        return -1;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        logSetupError(QStringLiteral("could not make a socket.  error: %1").arg(systemError(errno)));
        return -1;
    }
    // A port outside the TCP range would silently wrap onto another one.
    int error = EINVAL;
    // For a port out of range EINVAL stays in error, and the failure takes the same path as a
    // refused connection. Cut to 16 bits, 70000 would have become port 4464.
    if (port > 0 && port <= kMaxPort) {
        address.sin_port = htons(std::uint16_t(port));
        error = connectWithin(socket, address, timeoutSeconds);
    }
    if (error != 0) {
        logSetupError(QStringLiteral("could not connect.  error: %1").arg(systemError(error)));
        ::close(socket);
        return -1;
    }
    boundWrites(socket);
    return socket;
}

bool NetStationOutbox::drain(int socket, int flags)
{
    std::size_t sent = 0;
    bool ok = true;
    while (sent < used) {
        const ssize_t written = ::send(socket, bytes.data() + sent, used - sent, MSG_NOSIGNAL | flags);
        if (written < 0 && errno == EINTR)
            continue;
        // With MSG_DONTWAIT a full system buffer is no failure, and the rest stays queued. Without
        // it, as in flush, the same error means that the socket's send time-out ran out, and it
        // falls through to the failure below.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && (flags & MSG_DONTWAIT))
            break;
        if (written <= 0) {
            ok = false;
            break;
        }
        sent += std::size_t(written);
    }
    // The unsent bytes move to the front on failure too, so bytes and used agree on every path:
    // with 100 waiting and 40 sent, 60 remain from index 0.
    std::memmove(bytes.data(), bytes.data() + sent, used - sent);
    used -= sent;
    return ok;
}

NetStationOutbox::Result NetStationOutbox::send(int socket, const std::uint8_t* data, std::size_t size)
{
    if (!drain(socket, MSG_DONTWAIT))
        return Result::Failed;
    std::size_t sent = 0;
    // New bytes may go straight to the socket only when nothing older waits; otherwise they would
    // overtake the end of an earlier event.
    if (used == 0) {
        while (sent < size) {
            const ssize_t written = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (written <= 0)
                return Result::Failed;
            sent += std::size_t(written);
        }
    }
    // With 65000 bytes waiting, 536 of the 65536 are free, so a 600-byte event is dropped. If part
    // was already sent, the outbox is empty and a rest of at most 4096 bytes fits without the
    // check.
    const std::size_t rest = size - sent;
    if (rest == 0)
        return Result::Taken;
    // Once part of the message is in the stream, the rest must follow it.
    if (sent == 0 && rest > kCapacity - used)
        return Result::Dropped;
    std::memcpy(bytes.data() + used, data + sent, rest);
    used += rest;
    return Result::Taken;
}

bool NetStationOutbox::flush(int socket)
{
    // Without MSG_DONTWAIT each send may block, up to the time-out set by boundWrites.
    return drain(socket, 0);
}

bool initNetStation(int socket)
{
    return writeMessage(socket, "QNTEL", 5, "initNetStation");
}

bool syncNetStation(int socket, std::int32_t milliseconds)
{
    // The unsigned copy gives negative times defined shifts. 1000 is 0x3E8 and goes out as E8 03
    // 00 00.
    const auto bits = std::uint32_t(milliseconds);
    const char message[] = {'A',
                            'T',
                            char(bits & 0xFF),
                            char((bits >> 8) & 0xFF),
                            char((bits >> 16) & 0xFF),
                            char((bits >> 24) & 0xFF)};
    return writeMessage(socket, message, sizeof message, "syncNetStation");
}

bool beginrecordingNetStation(int socket)
{
    return writeMessage(socket, "B", 1, "beginrecordingNetStation");
}

bool endrecordingNetStation(int socket)
{
    return writeMessage(socket, "E", 1, "endrecordingNetStation");
}

bool exitNetStation(int socket)
{
    return writeMessage(socket, "X", 1, "exitNetStation");
}

NetStationSend sendataNetStation(int socket, NetStationOutbox& outbox, const Dictionary& info,
                                 MonotonicTime startTime)
{
    NetStationEventBuffer buffer;
    // Encoding finishes before anything is sent, so a refused event leaves both the stream and the
    // outbox as they were.
    const int length = encodeNetStationEvent(info, netStationOnset(info, startTime), buffer);
    if (length < 0)
        return NetStationSend::Refused;
    const NetStationOutbox::Result result =
        socket >= 0 ? outbox.send(socket, buffer.data(), std::size_t(length)) : NetStationOutbox::Result::Failed;
    if (result == NetStationOutbox::Result::Taken)
        return NetStationSend::Sent;
    if (result == NetStationOutbox::Result::Dropped)
        return NetStationSend::Dropped;
    const int number = socket >= 0 ? errno : EBADF;
    keepLogLine("Error in sendataNetStation: could not send the event to NetStation.  error: %d / %s", number,
                std::strerror(number));
    return NetStationSend::Failed;
}

void closeConnection(int& socket)
{
    if (socket < 0)
        return;
    ::close(socket);
    // The caller's variable is reset because the system may give the same number to another file,
    // which a second close would hit.
    socket = -1;
}

void sendConnection(int& socket)
{
    // The connection is closed even when this last write fails.
    if (socket >= 0 && !writeAll(socket, "X", 1))
        appLog(QStringLiteral("error writing: %1").arg(systemError(errno)));
    closeConnection(socket);
}

}  // namespace tp
