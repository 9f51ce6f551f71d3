#pragma once
// Frames of the link, both ways: a 4-byte little-endian length, then that many bytes of keyed
// archive. A frame is gathered as its bytes arrive, so a slow or stalled peer never holds up the
// event loop, and a length past kRemoteFrameLimit is refused before anything is buffered for it.

#include <QByteArray>

#include <functional>

namespace tp {

inline constexpr qsizetype kRemoteFrameLengthSize = 4;
// The most asked of one read of an archive.
inline constexpr qint64 kRemoteFrameReadSize = 2048;
// The longest archive taken from the peer: its messages are a few hundred bytes.
inline constexpr quint32 kRemoteFrameLimit = 64 * 1024;

// The frame of an archive.
QByteArray remoteFrame(const QByteArray& archive);

class RemoteFrameReader {
public:
    // Reads at most the given count into the buffer; answers as SocketStreams::read does: the bytes
    // read, 0 at the peer's end, -1 on failure, SocketStreams::kNothingYet.
    using ReadFunction = std::function<qint64(char* buffer, qint64 maxLength)>;

    enum class Outcome {
        Frame,     // archive holds a whole frame's archive
        Waiting,   // everything that has arrived is taken; the frame goes on with the next bytes
        Ended,     // the peer ended (in the middle of a frame when received or expected is not 0)
        Failed,    // a read failed
        TooLong,   // the length announced is past kRemoteFrameLimit
    };
    struct Result {
        Outcome outcome = Outcome::Waiting;
        QByteArray archive;
        bool readingLength = true;  // the frame's length was not complete yet
        quint32 expected = 0;       // the archive's announced length
        quint32 received = 0;       // bytes of the archive gathered
    };

    // Reads what has arrived up to the end of one frame.
    Result gather(const ReadFunction& read);
    // Forgets a frame begun.
    void reset();
    // Part of a frame has arrived, and not all of it.
    bool isInFrame() const { return lengthReceived > 0; }

private:
    Result result(Outcome outcome) const;

    char lengthBytes[kRemoteFrameLengthSize] = {};
    qsizetype lengthReceived = 0;
    quint32 expected = 0;
    QByteArray archive;
};

}  // namespace tp
