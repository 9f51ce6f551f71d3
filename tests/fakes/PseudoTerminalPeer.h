#pragma once
// The far end of a serial line: a pseudo-terminal whose terminal side a test opens as a serial
// port. The peer sends bytes to the port and, on its own thread, collects every byte the port
// writes. It keeps the terminal side open itself, so the line stays up between a port's close and
// the next open, and so a test can read the attributes the port set.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tp::test {

class PseudoTerminalPeer {
public:
    enum class Reading { Collect, Never };

    explicit PseudoTerminalPeer(Reading reading = Reading::Collect);
    ~PseudoTerminalPeer();
    PseudoTerminalPeer(const PseudoTerminalPeer&) = delete;
    PseudoTerminalPeer& operator=(const PseudoTerminalPeer&) = delete;

    bool isValid() const { return master >= 0 && terminal >= 0; }
    // The terminal side, the path a port opens.
    QString path() const { return terminalPath; }
    // The peer's descriptor of the terminal side (for its attributes).
    int terminalDescriptor() const { return terminal; }

    // Sends bytes to the port; true when all were accepted.
    bool send(const QByteArray& bytes);
    // Everything the port has written so far.
    QByteArray received() const;
    // For a peer that does not collect: what the port has written since the last call, read at
    // once without waiting.
    QByteArray readAvailable();
    // Waits until at least count bytes have arrived; false after timeoutMs.
    bool waitForReceived(qsizetype count, int timeoutMs = 2000) const;

private:
    void collect();

    int master = -1;
    int terminal = -1;
    QString terminalPath;
    std::atomic<bool> stopping{false};
    std::thread reader;
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    QByteArray bytes;
};

}  // namespace tp::test
