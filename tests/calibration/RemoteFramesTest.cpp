/*
 * Tests RemoteFrameReader, which rebuilds archives sent as a four-byte little-endian length
 * followed by that many bytes. ArrivingBytes plays the peer and hands out its pieces through a
 * read function that gather() calls. One gather() call reads until it has a frame, runs out of
 * arrived bytes, meets a length over the limit or sees the peer end. Partial progress stays in the
 * reader, so the same reader has to be used until its frame is complete.
 */
#include "calibration/remote/RemoteFrames_p.h"
#include "calibration/remote/SocketStreams_p.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace tp {
namespace {

// A peer whose bytes arrive in the pieces given: each read takes from the current piece only, and
// between pieces nothing has arrived yet. At the end of the last piece the peer has ended, unless
// it stays connected.
class ArrivingBytes {
public:
    explicit ArrivingBytes(std::vector<QByteArray> pieces, bool staysConnected = true)
        : pieces(std::move(pieces)), staysConnected(staysConnected)
    {
    }

    // The function returned holds a pointer to this object, so the object must outlive it. The
    // position is kept here and not in the function, which lets a test call reader() afresh for
    // each gather() and carry on where the last one stopped.
    RemoteFrameReader::ReadFunction reader()
    {
        return [this](char* buffer, qint64 maxLength) -> qint64 {
            // Noted before the answer is known, so reads that find nothing, or the end, are
            // counted too.
            requests.push_back(maxLength);
            // Past the last piece, 0 means the peer has ended, while kNothingYet means it may
            // still send.
            if (piece >= pieces.size())
                return staysConnected ? SocketStreams::kNothingYet : 0;
            const QByteArray& current = pieces[piece];
            // A used-up piece costs one read that yields nothing before the next piece opens. An
            // empty piece therefore also gives one kNothingYet.
            if (offset == current.size()) {
                ++piece;
                offset = 0;
                return SocketStreams::kNothingYet;
            }
            const qint64 n = std::min<qint64>(maxLength, current.size() - offset);
            std::copy_n(current.constData() + offset, n, buffer);
            offset += n;
            return n;
        };
    }

    std::vector<qint64> requests;

private:
    std::vector<QByteArray> pieces;
    bool staysConnected;
    size_t piece = 0;
    qsizetype offset = 0;
};

// Builds a length without its archive, so a test can announce huge sizes cheaply: 10 becomes the
// bytes 0A 00 00 00.
QByteArray lengthOnly(quint32 length)
{
    char bytes[4];
    qToLittleEndian(length, bytes);
    return QByteArray(bytes, 4);
}

TEST(RemoteFrames, ArchivesAreReadInPiecesOfAtMost2048Bytes)
{
    struct Case {
        qsizetype size;
        std::vector<qint64> requests;
    };
    // The reader asks for exactly what is missing, capped at 2048: 5000 is 2048 + 2048 + 904. No
    // request follows the last byte, so it never reads into the next frame.
    const Case cases[] = {
        {1, {4, 1}},
        {2047, {4, 2047}},
        {2048, {4, 2048}},
        {2049, {4, 2048, 1}},
        {5000, {4, 2048, 2048, 904}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray archive(c.size, 'a');
        ArrivingBytes peer({remoteFrame(archive)});
        RemoteFrameReader reader;
        const RemoteFrameReader::Result result = reader.gather(peer.reader());
        EXPECT_EQ(result.outcome, RemoteFrameReader::Outcome::Frame);
        EXPECT_EQ(result.archive, archive);
        EXPECT_EQ(peer.requests, c.requests);
    }
}

TEST(RemoteFrames, AFrameIsGatheredAsItsBytesArrive)
{
    const QByteArray first = remoteFrame("first archive");
    const QByteArray second = remoteFrame(QByteArray(3000, 'b'));
    // The first frame byte by byte, the second split inside its length and inside its archive.
    std::vector<QByteArray> pieces;
    for (char byte : first)
        pieces.emplace_back(1, byte);
    pieces.push_back(second.left(2));
    // Holds the last 2 length bytes and 2498 archive bytes; the remaining 502 of the 3004 come in
    // the final piece.
    pieces.push_back(second.mid(2, 2500));
    pieces.push_back(second.mid(2502));
    ArrivingBytes peer(pieces);
    RemoteFrameReader reader;

    QList<QByteArray> frames;
    int waits = 0;
    // The peer stays connected and would answer kNothingYet for ever, so the limit of 100 waits
    // ends the loop if a frame is never completed.
    while (frames.size() < 2 && waits < 100) {
        const RemoteFrameReader::Result result = reader.gather(peer.reader());
        if (result.outcome == RemoteFrameReader::Outcome::Frame)
            frames.append(result.archive);
        else {
            ASSERT_EQ(result.outcome, RemoteFrameReader::Outcome::Waiting);
            ++waits;
        }
    }
    EXPECT_EQ(frames, (QList<QByteArray>{"first archive", QByteArray(3000, 'b')}));
    // The first frame has 17 one-byte pieces and each ends in one wait, the 17th at the start of
    // the second frame. The pieces of 2 and 2500 bytes add one each, giving 19.
    EXPECT_EQ(waits, int(first.size()) + 2);
}

TEST(RemoteFrames, LengthsPastTheLimitAreRefusedBeforeTheArchiveIsRead)
{
    // The last two lengths would be negative as signed 32-bit numbers and slip under the limit, so
    // the comparison has to be unsigned.
    for (const quint32 length : {kRemoteFrameLimit + 1, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        ArrivingBytes peer({lengthOnly(length) + QByteArray(100, 'x')});
        RemoteFrameReader reader;
        const RemoteFrameReader::Result result = reader.gather(peer.reader());
        EXPECT_EQ(result.outcome, RemoteFrameReader::Outcome::TooLong);
        EXPECT_EQ(result.expected, length);
        EXPECT_EQ(peer.requests, (std::vector<qint64>{4}));
    }
    // The limit itself is taken.
    ArrivingBytes peer({lengthOnly(kRemoteFrameLimit)});
    RemoteFrameReader reader;
    EXPECT_EQ(reader.gather(peer.reader()).outcome, RemoteFrameReader::Outcome::Waiting);
}

TEST(RemoteFrames, APeerEndingTellsWhereTheFrameStood)
{
    struct Case {
        const char* what;
        QByteArray sent;
        bool readingLength;
        quint32 received;
        quint32 expected;
    };
    // received counts archive bytes only: three of the four length bytes have arrived in the
    // second case, yet both counts are still 0.
    const Case cases[] = {
        {"between frames", {}, true, 0, 0},
        {"inside the length", lengthOnly(10).left(3), true, 0, 0},
        {"inside the archive", lengthOnly(10) + "abcd", false, 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrivingBytes peer({c.sent}, false);
        RemoteFrameReader reader;
        RemoteFrameReader::Result result = reader.gather(peer.reader());
        // The end of the piece shows up as Waiting first; the peer's end is only seen by a later
        // gather().
        while (result.outcome == RemoteFrameReader::Outcome::Waiting)
            result = reader.gather(peer.reader());
        EXPECT_EQ(result.outcome, RemoteFrameReader::Outcome::Ended);
        EXPECT_EQ(result.readingLength, c.readingLength);
        EXPECT_EQ(result.received, c.received);
        EXPECT_EQ(result.expected, c.expected);
    }
}

}  // namespace
}  // namespace tp
