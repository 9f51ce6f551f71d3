#pragma once
// The companion device's side of the remote link on loopback: a TCP client that sends and reads
// the link's frames. It runs on the test's thread, serving the Qt event loop (where the desktop's
// side runs) while it waits.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace tp::test {

// A message of the remote link as either side sends it: the command, sender 0 and the value, if any.
inline Dictionary linkMessage(int command, const Value& value = Value())
{
    Dictionary m{{"command", command}, {"sender", 0}};
    if (!value.isNull())
        m.setValue("value", value);
    return m;
}

class FakeCompanion {
public:
    FakeCompanion() = default;
    ~FakeCompanion();
    FakeCompanion(const FakeCompanion&) = delete;
    FakeCompanion& operator=(const FakeCompanion&) = delete;

    // Connects to 127.0.0.1 on the port; receiveBuffer (when not 0) shrinks the socket's receive
    // buffer first, so the desktop's output fills up sooner.
    bool connectTo(quint16 port, int receiveBuffer = 0);
    bool isConnected() const { return socket >= 0; }
    void close();

    // Sends one message as a frame, or raw bytes; true when all were sent.
    bool send(const Dictionary& message);
    bool sendBytes(const QByteArray& bytes);

    // The next message from the desktop; nothing after timeoutMs, at the desktop's end, or for a
    // frame that does not decode.
    std::optional<Dictionary> receive(int timeoutMs = 5000);
    // Every message that arrives until none has come for quietMs.
    QList<Dictionary> receiveUntilQuiet(int quietMs = 300);
    // True once the desktop has closed the connection (or reset it) within timeoutMs.
    bool waitForEnd(int timeoutMs = 5000);
    // Bytes that arrived and are not part of a whole frame yet.
    qsizetype pendingBytes() const { return buffer.size(); }

private:
    // Reads what has arrived; false at the desktop's end.
    bool readAvailable();
    std::optional<QByteArray> takeFrame();

    int socket = -1;
    bool ended = false;
    QByteArray buffer;
};

}  // namespace tp::test
