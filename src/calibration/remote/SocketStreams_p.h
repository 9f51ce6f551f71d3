#pragma once
// The two directions of one connected TCP socket, served by the Qt event loop: the input reports
// that bytes arrived or that the peer ended, the output that there is room to write. Reads and
// writes never block: a read takes what has arrived, a write what the socket has room for.

#include "model/services/ConnectionScope.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include <QSocketNotifier>

namespace tp {

enum class StreamDirection { Input, Output };
enum class StreamEvent { OpenCompleted, HasBytesAvailable, HasSpaceAvailable, ErrorOccurred, EndEncountered };
// The status numbers the link's diagnostics show.
enum class StreamStatus { NotOpen = 0, Opening = 1, Open = 2, Reading = 3, Writing = 4, AtEnd = 5, Closed = 6, Error = 7 };

class SocketStreams final : public QObject {
    Q_OBJECT

public:
    // What a read returns when nothing has arrived yet.
    static constexpr qint64 kNothingYet = -2;

    // Takes the connected, non-blocking socket (closed when the streams close) and the peer's
    // address as text (empty when it could not be read).
    SocketStreams(int descriptor, QString peerAddress);
    ~SocketStreams() override;
    SocketStreams(const SocketStreams&) = delete;
    SocketStreams& operator=(const SocketStreams&) = delete;

    using EventHandler = std::function<void(StreamDirection, StreamEvent)>;
    void setEventHandler(EventHandler handler) { eventHandler = std::move(handler); }

    // Starts serving the socket; each direction then reports OpenCompleted from the event loop.
    void open();
    // Stops serving, closes the socket and reports nothing more.
    void close();
    bool isOpen() const { return descriptor >= 0; }

    // Bytes read (at most maxLength), 0 when the peer has ended, -1 on failure, kNothingYet.
    qint64 read(char* buffer, qint64 maxLength);
    // Bytes the socket took (0 when it has no room), -1 on failure. Output the socket did not take
    // is reported as HasSpaceAvailable once there is room, when waitForSpace asked for it.
    qint64 write(const char* bytes, qint64 length);
    void waitForSpace(bool wait);

    StreamStatus inputStatus() const { return status; }
    QString peerAddress() const { return address; }
    // The peer's address without its port.
    QString peerHost() const { return address.section(QLatin1Char(':'), 0, 0); }

private:
    void inputActivity();
    void report(StreamDirection direction, StreamEvent event);

    int descriptor;
    QString address;
    StreamStatus status = StreamStatus::NotOpen;
    EventHandler eventHandler;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
