/*
 * Opens both ends of a pseudo-terminal and moves bytes through the master end. In Collect mode a
 * thread appends what arrives to a buffer under the mutex and wakes the waiters; otherwise the
 * test drains the master itself with readAvailable. A failed step in the constructor returns
 * early, leaving a descriptor at -1 and no thread running.
 */
#include "fakes/PseudoTerminalPeer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tp::test {

PseudoTerminalPeer::PseudoTerminalPeer(Reading reading)
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return;
    // The terminal side can be opened only after it has been granted and unlocked.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return;
    const char* name = ::ptsname(master);
    if (!name)
        return;
    terminalPath = QString::fromLocal8Bit(name);
    terminal = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (terminal >= 0 && reading == Reading::Collect)
        reader = std::thread([this] { collect(); });
}

PseudoTerminalPeer::~PseudoTerminalPeer()
{
    // The thread polls master, so it is told to stop and joined before the descriptors are closed.
    stopping = true;
    if (reader.joinable())
        reader.join();
    if (terminal >= 0)
        ::close(terminal);
    if (master >= 0)
        ::close(master);
}

bool PseudoTerminalPeer::send(const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t count = ::write(master, data.constData() + sent, std::size_t(data.size() - sent));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        // A write may take only part of the data; the next one goes on from here.
        sent += count;
    }
    return true;
}

QByteArray PseudoTerminalPeer::received() const
{
    std::lock_guard lock(mutex);
    return bytes;
}

QByteArray PseudoTerminalPeer::readAvailable()
{
    // Non-blocking only for this read: a read that finds nothing first takes in what the port's
    // write has queued, so bytes written before the call are all seen.
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    QByteArray available;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count > 0)
            available.append(buffer, count);
        else if (!(count < 0 && errno == EINTR))
            break;
    }
    ::fcntl(master, F_SETFL, flags);
    return available;
}

bool PseudoTerminalPeer::waitForReceived(qsizetype count, int timeoutMs) const
{
    std::unique_lock lock(mutex);
    // The size is tested under the lock before any waiting, so bytes that came earlier return true
    // at once.
    return arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return bytes.size() >= count; });
}

void PseudoTerminalPeer::collect()
{
    char buffer[4096];
    while (!stopping) {
        // The 10 ms limit lets the loop look at stopping again on a silent line, which bounds the
        // destructor's join.
        pollfd request{master, POLLIN, 0};
        if (::poll(&request, 1, 10) <= 0 || !(request.revents & POLLIN))
            continue;
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        {
            std::lock_guard lock(mutex);
            bytes.append(buffer, count);
        }
        arrived.notify_all();
    }
}

}  // namespace tp::test
