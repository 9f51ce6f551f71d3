/*
 * Runs a TCP listener on the loopback address and lets one background thread accept, read and
 * close its connections. The thread sleeps in poll until a socket or the wake pipe has something.
 * Callers change a flag under the mutex and write a byte to the pipe, so that the thread looks at
 * the flags again. What arrives goes into bytes and counters under the same mutex, and the
 * condition variable makes the waiting methods recheck them.
 */
#include "fakes/network/LoopbackNetStation.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace tp::test {

int LoopbackNetStation::unusedPort()
{
    // Binding to port 0 lets the system pick a free port. The socket closes without ever
    // listening, so the number stays unused only until another socket takes it.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

LoopbackNetStation::LoopbackNetStation()
{
    if (::pipe(wake) != 0)
        return;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int smallBuffer = 4096;
    // Set before listen, because accepted connections inherit the listening socket's buffer size.
    if (socket >= 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &smallBuffer, sizeof smallBuffer);
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(socket, 8) != 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket >= 0)
            ::close(socket);
        return;
    }
    // Stored only once every step has worked: after a failed setup listener stays -1 and no thread
    // runs. serve reads it without the lock, so it must be set before the thread starts.
    listener = socket;
    listenPort = ntohs(address.sin_port);
    server = std::thread([this] { serve(); });
}

LoopbackNetStation::~LoopbackNetStation()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    if (wake[1] >= 0)
        (void)!::write(wake[1], "s", 1);
    // The thread polls the listener and the pipe, so it must have ended before they are closed.
    if (server.joinable())
        server.join();
    if (listener >= 0)
        ::close(listener);
    for (int end : wake)
        if (end >= 0)
            ::close(end);
}

void LoopbackNetStation::serve()
{
    std::vector<int> clients;
    int listening = listener;
    char buffer[4096];
    for (;;) {
        std::vector<pollfd> requests{{wake[0], POLLIN, 0}};
        if (listening >= 0)
            requests.push_back({listening, POLLIN, 0});
        bool readingNow = true;
        {
            std::lock_guard lock(mutex);
            readingNow = reading;
        }
        if (readingNow)
            for (int client : clients)
                requests.push_back({client, POLLIN, 0});
        if (::poll(requests.data(), requests.size(), -1) < 0)
            continue;
        // The byte's value is not looked at: one read may drain several wakes, and the flags say
        // what to do. The round then starts over, since the poll list may name clients that are
        // closed or no longer read.
        if (requests[0].revents & POLLIN) {
            (void)!::read(wake[0], buffer, sizeof buffer);
            std::lock_guard lock(mutex);
            if (stopping)
                break;
            if (closing) {
                for (int client : clients)
                    ::close(client);
                clients.clear();
                listening = -1;
                closeDone = true;
                changed.notify_all();
            }
            continue;
        }
        std::size_t next = 1;
        // next moves on only when the listener is in the list, so clients start at entry 2 with it
        // and at entry 1 without it.
        if (listening >= 0 && (requests[next++].revents & POLLIN)) {
            const int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                clients.push_back(client);
                std::lock_guard lock(mutex);
                ++accepted;
                changed.notify_all();
            }
        }
        for (; next < requests.size(); ++next) {
            if (!(requests[next].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int client = requests[next].fd;
            const ssize_t count = ::read(client, buffer, sizeof buffer);
            std::lock_guard lock(mutex);
            // Zero is the program's close and a negative count a failed read; both end the
            // connection and count as closed.
            if (count > 0) {
                bytes.append(buffer, count);
            } else {
                ::close(client);
                std::erase(clients, client);
                ++closed;
            }
            changed.notify_all();
        }
    }
    for (int client : clients)
        ::close(client);
}

QByteArray LoopbackNetStation::received() const
{
    std::lock_guard lock(mutex);
    return bytes;
}

bool LoopbackNetStation::waitForReceived(qsizetype count, int timeoutMs) const
{
    std::unique_lock lock(mutex);
    // The wait releases the mutex, so the thread can append meanwhile.
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return bytes.size() >= count; });
}

int LoopbackNetStation::connections() const
{
    std::lock_guard lock(mutex);
    return accepted;
}

int LoopbackNetStation::closedByProgram() const
{
    std::lock_guard lock(mutex);
    return closed;
}

bool LoopbackNetStation::waitForClosed(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return closed >= count; });
}

void LoopbackNetStation::closeConnections()
{
    std::unique_lock lock(mutex);
    closing = true;
    (void)!::write(wake[1], "c", 1);
    // closeDone is never reset, so a second call returns at once.
    changed.wait_for(lock, std::chrono::seconds(3), [&] { return closeDone; });
}

void LoopbackNetStation::setReading(bool on)
{
    // The wake matters because a poll already under way still has the old list of clients.
    std::lock_guard lock(mutex);
    reading = on;
    (void)!::write(wake[1], "r", 1);
}

void LoopbackNetStation::clear()
{
    std::lock_guard lock(mutex);
    bytes.clear();
}

}  // namespace tp::test
