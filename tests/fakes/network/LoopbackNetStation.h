#pragma once
// An EEG recording station on 127.0.0.1 that answers nothing: it accepts connections on a port the
// system chooses and records, on its own thread, every byte the program sends, in order. It can
// close its end of every connection, as a station that was switched off, or stop reading, as a
// station that hangs.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tp::test {

class LoopbackNetStation {
public:
    LoopbackNetStation();
    ~LoopbackNetStation();
    LoopbackNetStation(const LoopbackNetStation&) = delete;
    LoopbackNetStation& operator=(const LoopbackNetStation&) = delete;

    // A loopback port on which nothing listens: a connection there is refused.
    static int unusedPort();

    bool isValid() const { return listener >= 0; }
    int port() const { return listenPort; }
    QString portText() const { return QString::number(listenPort); }

    // Everything received so far, over every connection.
    QByteArray received() const;
    // Waits until at least count bytes have arrived; false after timeoutMs.
    bool waitForReceived(qsizetype count, int timeoutMs = 3000) const;
    // Connections accepted so far, and those the program has closed.
    int connections() const;
    int closedByProgram() const;
    // Waits until the program has closed this many connections; false after timeoutMs.
    bool waitForClosed(int count, int timeoutMs = 3000) const;
    // Closes the station's end of every connection and takes no more.
    void closeConnections();
    // A station that stops reading (its connections stay open) and reads again. Its receive
    // buffers are small, so that what it does not read soon fills the sender's.
    void setReading(bool on);
    // Forgets the bytes received.
    void clear();

private:
    void serve();

    int listener = -1;
    int listenPort = 0;
    int wake[2] = {-1, -1};
    std::thread server;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    QByteArray bytes;
    int accepted = 0;
    int closed = 0;
    bool stopping = false;
    bool closing = false;
    bool closeDone = false;
    bool reading = true;
};

}  // namespace tp::test
