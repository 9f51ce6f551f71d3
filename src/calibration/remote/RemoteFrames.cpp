/*
 * Puts a length in front of an archive, and gathers such frames again from bytes that arrive in
 * pieces of any size. gather keeps its place in lengthReceived, expected and archive, so after
 * Waiting the next call goes on where the last one stopped. A whole frame clears that state; after
 * any other outcome it stays until reset.
 */
#include "calibration/remote/RemoteFrames_p.h"

#include "calibration/remote/SocketStreams_p.h"

#include <QtEndian>

#include <algorithm>

namespace tp {

QByteArray remoteFrame(const QByteArray& archive)
{
    QByteArray frame(kRemoteFrameLengthSize, Qt::Uninitialized);
    // An archive of 300 bytes, 0x012C, gets the length bytes 2C 01 00 00.
    qToLittleEndian(quint32(archive.size()), frame.data());
    frame.append(archive);
    return frame;
}

RemoteFrameReader::Result RemoteFrameReader::gather(const ReadFunction& read)
{
    while (lengthReceived < kRemoteFrameLengthSize) {
        const qint64 n = read(lengthBytes + lengthReceived, kRemoteFrameLengthSize - lengthReceived);
        if (n == SocketStreams::kNothingYet)
            return result(Outcome::Waiting);
        if (n <= 0)
            return result(n == 0 ? Outcome::Ended : Outcome::Failed);
        lengthReceived += n;
        if (lengthReceived < kRemoteFrameLengthSize)
            continue;
        expected = qFromLittleEndian<quint32>(lengthBytes);
        // A length of exactly 65536 is still taken.
        if (expected > kRemoteFrameLimit)
            return result(Outcome::TooLong);
        archive.reserve(qsizetype(expected));
    }
    char buffer[kRemoteFrameReadSize];
    while (quint32(archive.size()) < expected) {
        // Never asks past the end of this frame, so the bytes of the next one stay with the
        // source. An archive of 5000 bytes takes at least three reads, of 2048, 2048 and 904. A
        // length of 0 skips the loop and gives an empty archive.
        const qint64 remaining = qint64(expected) - archive.size();
        const qint64 n = read(buffer, std::min(remaining, kRemoteFrameReadSize));
        if (n == SocketStreams::kNothingYet)
            return result(Outcome::Waiting);
        if (n <= 0)
            return result(n == 0 ? Outcome::Ended : Outcome::Failed);
        archive.append(buffer, qsizetype(n));
    }
    // Copied out before reset empties the archive.
    Result frame = result(Outcome::Frame);
    reset();
    return frame;
}

void RemoteFrameReader::reset()
{
    lengthReceived = 0;
    expected = 0;
    archive = QByteArray();
}

RemoteFrameReader::Result RemoteFrameReader::result(Outcome outcome) const
{
    Result r;
    r.outcome = outcome;
    r.readingLength = lengthReceived < kRemoteFrameLengthSize;
    r.expected = expected;
    r.received = quint32(archive.size());
    if (outcome == Outcome::Frame)
        r.archive = archive;
    return r;
}

}  // namespace tp
