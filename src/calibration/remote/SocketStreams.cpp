#include "calibration/remote/SocketStreams_p.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tp {

SocketStreams::SocketStreams(int descriptor, QString peerAddress)
    : descriptor(descriptor), address(std::move(peerAddress))
{
}

SocketStreams::~SocketStreams() { close(); }

// The socket is watched from the event loop's next turn on, and its activity is handled on the
// turn after: each direction reports that it is open before anything it carries.
void SocketStreams::open()
{
    if (!isOpen() || status != StreamStatus::NotOpen)
        return;
    status = StreamStatus::Opening;
    QTimer::singleShot(0, this, [this] {
        if (!isOpen())
            return;
        status = StreamStatus::Open;
        readNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(readNotifier.get(), &QSocketNotifier::activated, &lambdaScope, [this] { inputActivity(); });
        writeNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
        writeNotifier->setEnabled(false);
        QObject::connect(writeNotifier.get(), &QSocketNotifier::activated, &lambdaScope, [this] {
            writeNotifier->setEnabled(false);
            report(StreamDirection::Output, StreamEvent::HasSpaceAvailable);
        });
        report(StreamDirection::Input, StreamEvent::OpenCompleted);
        report(StreamDirection::Output, StreamEvent::OpenCompleted);
    });
}

void SocketStreams::close()
{
    eventHandler = nullptr;
    // A notifier may be the sender of the signal being handled: it goes with the event loop's next
    // turn, never from under its own emission.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&readNotifier, &writeNotifier})
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier).release()->deleteLater();
        }
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    status = StreamStatus::Closed;
}

qint64 SocketStreams::read(char* buffer, qint64 maxLength)
{
    if (!isOpen())
        return -1;
    const ssize_t n = ::recv(descriptor, buffer, size_t(maxLength), MSG_DONTWAIT);
    if (n > 0)
        return n;
    if (n == 0) {
        status = StreamStatus::AtEnd;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return kNothingYet;
    status = StreamStatus::Error;
    return -1;
}

qint64 SocketStreams::write(const char* bytes, qint64 length)
{
    if (!isOpen())
        return -1;
    const ssize_t n = ::send(descriptor, bytes, size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0)
        return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    return -1;
}

void SocketStreams::waitForSpace(bool wait)
{
    if (writeNotifier)
        writeNotifier->setEnabled(wait);
}

// Arrived bytes and the peer's end both make the socket readable; a look without taking tells
// them apart. Once the input has ended or failed it is not watched any more, since the socket
// would stay readable for ever.
void SocketStreams::inputActivity()
{
    char byte = 0;
    const ssize_t n = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        report(StreamDirection::Input, StreamEvent::HasBytesAvailable);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    status = n == 0 ? StreamStatus::AtEnd : StreamStatus::Error;
    readNotifier->setEnabled(false);
    report(StreamDirection::Input, n == 0 ? StreamEvent::EndEncountered : StreamEvent::ErrorOccurred);
}

void SocketStreams::report(StreamDirection direction, StreamEvent event)
{
    if (eventHandler)
        eventHandler(direction, event);
}

}  // namespace tp
