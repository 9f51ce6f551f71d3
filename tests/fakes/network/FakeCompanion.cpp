/*
 * Speaks the link's framing over a plain blocking socket while sharing one thread with the peer it
 * talks to. For that reason every transfer is non-blocking, and each waiting loop alternates
 * between running the Qt event loop and trying the socket again. Incoming bytes collect in a
 * buffer, from which takeFrame() cuts whole frames for receive(). connectTo() has to succeed
 * before anything can be exchanged, and it starts with an empty buffer.
 */
#include "fakes/network/FakeCompanion.h"

#include "model/values/KeyedArchive.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tp::test {

namespace {

// The link's frame, written here on its own: a 4-byte little-endian length, then the archive.
constexpr qsizetype kLengthSize = 4;

// Gives the other side, which lives on this thread, a chance to act; the short sleep keeps the
// polling loops from spinning.
void serveEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(500);
}

}  // namespace

FakeCompanion::~FakeCompanion() { close(); }

bool FakeCompanion::connectTo(quint16 port, int receiveBuffer)
{
    close();
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // Set before connecting, because the window scaling TCP agrees on in the handshake depends on
    // the buffer size.
    if (receiveBuffer > 0)
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A connection to a listening socket completes in the kernel, without the desktop's event loop.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    // Cleared only here, not in close(): frames and the end flag of the old connection stay
    // readable until a new one succeeds. A leftover partial frame would shift every later length
    // field.
    ended = false;
    buffer.clear();
    return true;
}

void FakeCompanion::close()
{
    if (socket >= 0)
        ::close(socket);
    socket = -1;
}

bool FakeCompanion::send(const Dictionary& message)
{
    const QByteArray archive = plist::keyedArchiveData(message);
    char length[kLengthSize];
    // An archive of 300 bytes is preceded by 2c 01 00 00; the length does not count its own four
    // bytes.
    qToLittleEndian(quint32(archive.size()), length);
    return sendBytes(QByteArray(length, kLengthSize) + archive);
}

bool FakeCompanion::sendBytes(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (socket >= 0 && sent < bytes.size()) {
        // A blocking send would stall the event loop that must empty the other end. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of a SIGPIPE that ends the process.
        const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += n;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            serveEventLoop();
        else
            return false;
    }
    return sent == bytes.size();
}

bool FakeCompanion::readAvailable()
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            buffer.append(chunk, qsizetype(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        // Reached on an orderly close, where recv returns 0, and on errors such as a reset.
        ended = true;
        return false;
    }
}

std::optional<QByteArray> FakeCompanion::takeFrame()
{
    if (buffer.size() < kLengthSize)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
    // A frame announcing 300 bytes is left untouched until 304 are buffered.
    if (buffer.size() < kLengthSize + qsizetype(length))
        return std::nullopt;
    const QByteArray archive = buffer.mid(kLengthSize, qsizetype(length));
    buffer.remove(0, kLengthSize + qsizetype(length));
    return archive;
}

std::optional<Dictionary> FakeCompanion::receive(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (socket >= 0) {
        // Buffered frames are tried before the end and the deadline, so messages sent just before
        // a close are still delivered. With a timeout of 0, only what is already buffered can be
        // returned.
        if (std::optional<QByteArray> archive = takeFrame())
            return plist::dictionaryFromKeyedArchive(*archive);
        if (ended || deadline.hasExpired())
            return std::nullopt;
        serveEventLoop();
        readAvailable();
    }
    return std::nullopt;
}

QList<Dictionary> FakeCompanion::receiveUntilQuiet(int quietMs)
{
    QList<Dictionary> messages;
    // Each message restarts the quiet period, so the total time has no fixed limit.
    while (std::optional<Dictionary> message = receive(quietMs))
        messages.append(*message);
    return messages;
}

bool FakeCompanion::waitForEnd(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (socket >= 0 && !ended && !deadline.hasExpired()) {
        serveEventLoop();
        // Messages that arrive meanwhile stay in the buffer for a later receive().
        readAvailable();
    }
    return ended;
}

}  // namespace tp::test
