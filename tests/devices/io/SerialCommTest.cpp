/*
 * Exercises the serial command interface on a pseudo-terminal, with the modem lines and waits
 * replaced by recorders. Each test opens port 1, issues commands by name and checks three things:
 * the result code, the bytes at the far end, and the port's record. That record holds the
 * descriptor, the receive buffer with its count, and the end-of-line code, and it lasts from one
 * call to the next, so the order of calls within a test matters. Messages go to standard output
 * and are captured where they are compared or would clutter the run.
 */
#include "devices/serial/SerialComm.h"

#include "devices/serial/SerialPorts.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/PseudoTerminalPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <sys/ioctl.h>
#include <termios.h>

namespace tp {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Port 1 is a pseudo-terminal whose far end is the peer; modem lines, breaks and waits are recorded.
class SerialLine : public ::testing::Test {
protected:
    // The reading mode has to be known when the peer is built, so a derived fixture passes it
    // through here.
    explicit SerialLine(test::PseudoTerminalPeer::Reading reading = test::PseudoTerminalPeer::Reading::Collect)
        : peer(reading)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(peer.isValid());
        // Ports are numbered from 1 in the order they are added, so this is port 1 and port 2 does
        // not exist.
        ports.add(peer.path());
        setSerialPortProvider(&ports);
        setSerialLineControl(&lines);
        setDeviceWait(&waits);
    }

    void TearDown() override
    {
        // The ports are closed while the replacements are still installed; after the lines below,
        // a close would no longer go through the recorders.
        closeAll();
        setSerialPortProvider(nullptr);
        setSerialLineControl(nullptr);
        setDeviceWait(nullptr);
    }

    // Results are ignored, since closing a port that is not open only returns an error. Going
    // through all ports leaves no open record for the next test.
    static void closeAll()
    {
        CaptureStdout();
        for (int port = 1; port <= kSerialPortCount; ++port)
            serialComm("close", port, nullptr, nullptr, nullptr);
        GetCapturedStdout();
    }

    // A null configuration selects the default settings. What the call prints is kept in opened,
    // which holds the text of the latest open only.
    int open(const char* configuration = nullptr)
    {
        CaptureStdout();
        const int result = serialComm("open", 1, configuration, nullptr, nullptr);
        opened = GetCapturedStdout();
        return result;
    }

    // Port numbers start at 1 but the records at 0. The reference shows the live state, so it
    // reflects later commands too.
    PORTINFO& record() { return portInfo()[0]; }

    // Waits until the port has at least count bytes to read.
    bool waitForInput(int count)
    {
        // The byte count is polled without consuming anything, about once a millisecond for some
        // two seconds at least. Bytes already moved into the record's receive buffer are not
        // counted.
        for (int i = 0; i < 2000; ++i) {
            int waiting = 0;
            if (::ioctl(record().descriptor, FIONREAD, &waiting) == 0 && waiting >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Sends bytes from the peer and waits until they are at the port.
    void arrive(const QByteArray& bytes)
    {
        // Earlier bytes still unread at the port would count towards the number waited for, so
        // tests drain the port before they call this again.
        ASSERT_TRUE(peer.send(bytes));
        ASSERT_TRUE(waitForInput(int(bytes.size())));
    }

    termios peerAttributes()
    {
        // The settings are read through the peer's own descriptor, so they can be compared before
        // the port is opened and after it is closed.
        termios attributes{};
        ::tcgetattr(peer.terminalDescriptor(), &attributes);
        return attributes;
    }

    test::PseudoTerminalPeer peer;
    test::FixedSerialPorts ports;
    test::RecordingLineControl lines;
    test::RecordingWait waits;
    std::string opened;
};

// Every error of the command interface, with the check that comes first winning.
TEST_F(SerialLine, ErrorsComeInTheirCheckOrder)
{
    // One byte more than the largest block allowed.
    const QByteArray longText(kSerialBufferSize + 1, 'x');
    struct Case {
        const char* what;
        bool open;
        bool refuseLines;
        const char* command;
        int port;
        std::optional<QByteArray> argument;
        bool data;
        std::optional<int> length;
        int expected;
    };
    // Most rows break more than one rule, or sit next to a row that does, to fix which check wins:
    // port number, then command name, then whether the port is open, then arguments and sizes. In
    // the first row, for instance, both the port and the name are wrong, and the port error is
    // returned.
    const Case cases[] = {
        {"port 0 before the command name", false, false, "frobnicate", 0, {}, true, 0, kSerialBadPort},
        {"port 9", true, false, "read", 9, {}, true, 0, kSerialBadPort},
        {"unknown command before the closed port", false, false, "frobnicate", 1, {}, true, 0, kSerialBadCommand},
        {"command names match exactly", true, false, "Read", 1, {}, true, 0, kSerialBadCommand},
        {"read on a closed port", false, false, "read", 1, {}, true, 0, kSerialNotOpen},
        {"close on a closed port", false, false, "close", 1, {}, false, {}, kSerialNotOpen},
        {"open twice", true, false, "open", 1, {}, false, {}, kSerialAlreadyOpen},
        {"open a port that is not there", false, false, "open", 2, {}, false, {}, kSerialOpenFailed},
        {"read without an output", true, false, "read", 1, {}, false, {}, kSerialMissingArgument},
        {"aread without a count", true, false, "aread", 1, {}, true, 0, kSerialMissingArgument},
        {"write without text", true, false, "write", 1, {}, false, 0, kSerialMissingArgument},
        {"ttl with one character", true, false, "ttl", 1, QByteArray("4"), false, {}, kSerialMissingArgument},
        {"hshake with an unknown letter", true, false, "hshake", 1, QByteArray("hx"), false, {}, kSerialIOError},
        {"ttl the port refuses", true, true, "ttl", 1, QByteArray("41"), false, {}, kSerialIOError},
        {"write over 4096 bytes", true, false, "write", 1, longText, false, 0, kSerialSizeLimit},
        {"send over 4096 bytes", true, false, "send", 1, longText, false, int(longText.size()), kSerialSizeLimit},
        {"aread over 4096 bytes", true, false, "aread", 1, QByteArray("4097"), true, 0, kSerialSizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.open) {
            ASSERT_EQ(open(), kSerialOK);
        }
        // Set after the open, so that only the command under test meets the refusal.
        lines.refuse = c.refuseLines;
        QByteArray data;
        // The command may write to the length, so it gets a copy and the case stays constant.
        std::optional<int> length = c.length;
        CaptureStdout();
        const int result = serialComm(c.command, c.port, c.argument ? c.argument->constData() : nullptr,
                                      c.data ? &data : nullptr, length ? &*length : nullptr);
        GetCapturedStdout();
        EXPECT_EQ(result, c.expected);
        // Lifted before the close, so the refusal cannot carry into the cleanup or the next case.
        lines.refuse = false;
        closeAll();
    }
}

TEST_F(SerialLine, OpensRawWithFlowControlAndReceiverAndRestoresOnClose)
{
    // Taken before the open, as the state that closing has to bring back.
    const termios before = peerAttributes();
    ASSERT_EQ(open("9600,n,8,2"), kSerialOK);
    EXPECT_EQ(opened, "Opened device: '" + peer.path().toStdString() + "'\n");

    // (A pseudo-terminal always keeps eight bits without parity, so those cannot be read back.)
    const termios during = peerAttributes();
    EXPECT_EQ(::cfgetospeed(&during), speed_t(B9600));
    EXPECT_EQ(::cfgetispeed(&during), speed_t(B9600));
    // CSTOPB comes from the 2 in the configuration. All the bits have to be set, so the masked
    // value is compared with the whole mask and not with zero.
    const tcflag_t wanted = CRTSCTS | CREAD | CLOCAL | CSTOPB;
    EXPECT_EQ(during.c_cflag & wanted, wanted);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // With both values zero a read returns at once with whatever is there, so the calling loop is
    // not held up by a silent line.
    EXPECT_EQ(during.c_cc[VMIN], 0);
    EXPECT_EQ(during.c_cc[VTIME], 0);
    EXPECT_EQ(lines.calls, std::vector<QString>{"set DTR RTS CTS DSR"});

    ASSERT_EQ(serialComm("close", 1, nullptr, nullptr, nullptr), kSerialOK);
    const termios after = peerAttributes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    // A closed port is marked by descriptor -1, and its receive buffer is released.
    EXPECT_EQ(record().descriptor, -1);
    EXPECT_EQ(record().receiveBuffer, nullptr);
}

// A configuration that cannot be applied leaves the port closed, without its buffer, and says why.
TEST_F(SerialLine, BadConfigurationLeavesThePortClosed)
{
    // Each row spoils one item of an otherwise good configuration, and the message names that
    // item. A speed of 0 is rejected like any unknown speed, although terminals know it as a
    // hang-up.
    const struct {
        const char* configuration;
        const char* message;
    } cases[] = {
        {"19200,x,8,1", "Bad parity specification.\n"},
        {"19200,n,9,1", "Bad word size specification.\n"},
        {"19200,n,8,3", "Bad stop bits specification.\n"},
        {"19200,n", "Less than four items found in configuration string.\n"},
        {"12345,n,8,1", "Error setting speed - Invalid argument(22).\n"},
        {"0,n,8,1", "Error setting speed - Invalid argument(22).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration);
        // Every round expects this same error; a port left open by the round before would be
        // reported as already open instead.
        EXPECT_EQ(open(c.configuration), kSerialOpenFailed);
        EXPECT_EQ(opened, c.message);
        EXPECT_EQ(record().descriptor, -1);
        EXPECT_EQ(record().receiveBuffer, nullptr);
        QByteArray data;
        int length = 0;
        EXPECT_EQ(serialComm("read", 1, nullptr, &data, &length), kSerialNotOpen);
    }
}

TEST_F(SerialLine, ReadLineHandsOutTextUpToEachEndOfLine)
{
    ASSERT_EQ(open(), kSerialOK);
    // The first call moves all five bytes into the receive buffer, returns AB and drops the line
    // feed. The second finds no end of line in CD, so it succeeds with an empty line and keeps the
    // two bytes.
    arrive("AB\nCD");
    QByteArray line;
    ASSERT_EQ(serialComm("readl", 1, nullptr, &line, nullptr), kSerialOK);
    EXPECT_EQ(line, "AB");
    ASSERT_EQ(serialComm("readl", 1, nullptr, &line, nullptr), kSerialOK);
    EXPECT_EQ(line, "");
    EXPECT_EQ(QByteArray(record().receiveBuffer.get(), record().bufferedCount), "CD");

    // The buffer becomes CD, line feed, EF, carriage return. The line feed completes the waiting
    // CD, and EF stays behind until a call names the carriage return, decimal 13, as the end of
    // line.
    arrive("\nEF\r");
    ASSERT_EQ(serialComm("readl", 1, nullptr, &line, nullptr), kSerialOK);
    EXPECT_EQ(line, "CD");
    // A new end-of-line code is kept for later calls.
    ASSERT_EQ(serialComm("readl", 1, "13", &line, nullptr), kSerialOK);
    EXPECT_EQ(line, "EF");
    EXPECT_EQ(record().endOfLine, '\r');
    EXPECT_EQ(record().bufferedCount, 0);
}

TEST_F(SerialLine, ReadLineFailsOnAFullBufferWithoutEndOfLine)
{
    ASSERT_EQ(open(), kSerialOK);
    ASSERT_TRUE(peer.send(QByteArray(kSerialBufferSize, 'x')));
    QByteArray line("unset");
    int result = kSerialOK;
    // The block may arrive in parts, so the call is repeated. While the buffer has room, a missing
    // end of line is no error and gives an empty line; once it is full no line can ever be
    // completed, and the call fails.
    for (int i = 0; i < 2000 && result == kSerialOK; ++i) {
        result = serialComm("readl", 1, nullptr, &line, nullptr);
        if (result == kSerialOK) {
            EXPECT_EQ(line, "");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(result, kSerialSizeLimit);
    // The failure does not discard the bytes; they stay in the buffer.
    EXPECT_EQ(record().bufferedCount, kSerialBufferSize);
}

TEST_F(SerialLine, ReadHandsOutWhatIsBufferedWithinItsLimit)
{
    ASSERT_EQ(open(), kSerialOK);
    arrive("abcdef");
    QByteArray data;
    int length = -1;
    // Only four of the six bytes are asked for, and the other two remain for the next call. The
    // length is an output here and is overwritten with the number handed out.
    ASSERT_EQ(serialComm("read", 1, "4", &data, &length), kSerialOK);
    EXPECT_EQ(data, "abcd");
    EXPECT_EQ(length, 4);
    ASSERT_EQ(serialComm("read", 1, nullptr, &data, &length), kSerialOK);
    EXPECT_EQ(data, "ef");
    // An empty line is a success with length 0, not an error.
    ASSERT_EQ(serialComm("read", 1, nullptr, &data, &length), kSerialOK);
    EXPECT_EQ(length, 0);
}

// A six-byte packet arriving in pieces is collected over several calls, never past its size.
TEST_F(SerialLine, AsyncReadCollectsAPacketOverSeveralCalls)
{
    ASSERT_EQ(open(), kSerialOK);
    QByteArray data;
    int length = -1;
    ASSERT_EQ(serialComm("aread", 1, "6", &data, &length), kSerialOK);
    EXPECT_EQ(length, 0);

    // Each call hands out the whole packet as collected so far, not just the new bytes: two, then
    // five, then six. In the last step two bytes arrive but only one is missing, so the extra k is
    // not taken.
    const struct {
        QByteArray arriving;
        QByteArray handedOut;
    } steps[] = {
        {QByteArray("k\x01", 2), QByteArray("k\x01", 2)},
        {QByteArray("\x02\x03\x04", 3), QByteArray("k\x01\x02\x03\x04", 5)},
        {QByteArray("\x05k", 2), QByteArray("k\x01\x02\x03\x04\x05", 6)},
    };
    for (const auto& step : steps) {
        arrive(step.arriving);
        ASSERT_EQ(serialComm("aread", 1, "6", &data, &length), kSerialOK);
        EXPECT_EQ(data, step.handedOut);
        EXPECT_EQ(length, step.handedOut.size());
    }
    // The full packet emptied the buffer; the next packet's first byte was left at the port.
    EXPECT_EQ(record().bufferedCount, 0);
    ASSERT_EQ(serialComm("aread", 1, "6", &data, &length), kSerialOK);
    EXPECT_EQ(data, "k");

    // One byte of the next packet is in the buffer at this point, and the purge has to drop it.
    ASSERT_EQ(serialComm("purge", 1, nullptr, nullptr, nullptr), kSerialOK);
    EXPECT_EQ(record().bufferedCount, 0);
}

TEST_F(SerialLine, WrittenAndSentBytesArriveWhole)
{
    ASSERT_EQ(open(), kSerialOK);
    int length = 0;
    // A write measures its text itself: the length goes in as 0 and comes back as 3.
    ASSERT_EQ(serialComm("write", 1, "AT\r", nullptr, &length), kSerialOK);
    EXPECT_EQ(length, 3);

    const QByteArray binary("\x02\x01\x00\x00\xff", 5);
    // The data contains zero bytes, which would end a text early, so send takes its size from the
    // length passed in.
    length = int(binary.size());
    ASSERT_EQ(serialComm("send", 1, binary.constData(), nullptr, &length), kSerialOK);
    EXPECT_EQ(length, 5);

    // Exactly the limit is still accepted; one byte more is refused.
    const QByteArray block(kSerialBufferSize, 'z');
    ASSERT_EQ(serialComm("write", 1, block.constData(), nullptr, &length), kSerialOK);
    EXPECT_EQ(length, kSerialBufferSize);

    const QByteArray expected = QByteArray("AT\r") + binary + block;
    ASSERT_TRUE(peer.waitForReceived(expected.size()));
    // One comparison covers order and content, and shows that neither the carriage return nor the
    // zero bytes were altered on the way.
    EXPECT_EQ(peer.received(), expected);
}

// Same line, but the peer takes nothing, so written bytes pile up until there is no room.
class SerialLineWithoutReader : public SerialLine {
protected:
    SerialLineWithoutReader() : SerialLine(test::PseudoTerminalPeer::Reading::Never) {}
};

// When the far end takes nothing, a write waits for room as long as the line could need, then
// reports the failure with what did go out; it never claims the whole block was sent.
TEST_F(SerialLineWithoutReader, AWriteThatCannotGoOutWholeIsAnError)
{
    ASSERT_EQ(open(), kSerialOK);
    const QByteArray block(kSerialBufferSize, 'w');
    int result = kSerialOK;
    int length = 0;
    // The first blocks may still fit into the system's queues, so writing goes on until one fails.
    // Sixty-four blocks of 4096 bytes, 256 KiB, bound the loop. The length is cleared each time so
    // that it describes the last write alone.
    for (int i = 0; i < 64 && result == kSerialOK; ++i) {
        length = 0;
        result = serialComm("write", 1, block.constData(), nullptr, &length);
    }
    EXPECT_EQ(result, kSerialIOError);
    EXPECT_LT(length, kSerialBufferSize);
    // At 19200 bits per second a full queue and the block need a little over four seconds.
    EXPECT_GT(waits.total(), 4.0);
}

TEST_F(SerialLine, LineChangesAndBreakReachTheLineControl)
{
    ASSERT_EQ(open(), kSerialOK);
    // The first digit picks the line, 4 for DTR and 7 for RTS; the second picks the change, 1 to
    // raise and 2 to lower. With 0 or 9 the line is raised and then lowered, a pulse.
    const struct {
        const char* argument;
        std::vector<QString> calls;
    } cases[] = {
        {"41", {"raise DTR"}},
        {"42", {"lower DTR"}},
        {"70", {"raise RTS", "lower RTS"}},
        {"72", {"lower RTS"}},
        {"49", {"raise DTR", "lower DTR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // Opening also records a call, and so does each earlier case, so the list starts empty for
        // every comparison.
        lines.calls.clear();
        EXPECT_EQ(serialComm("ttl", 1, c.argument, nullptr, nullptr), kSerialOK);
        EXPECT_EQ(lines.calls, c.calls);
    }

    arrive("pending");
    QByteArray data;
    int length = 0;
    // Seven bytes are fewer than the hundred asked for, so they stay buffered as an unfinished
    // packet, which the break then has to clear.
    ASSERT_EQ(serialComm("aread", 1, "100", &data, &length), kSerialOK);
    lines.calls.clear();
    waits.waits.clear();
    ASSERT_EQ(serialComm("break", 1, nullptr, nullptr, nullptr), kSerialOK);
    EXPECT_EQ(lines.calls, (std::vector<QString>{"break on", "break off"}));
    EXPECT_EQ(waits.waits, std::vector<double>{0.05});
    EXPECT_EQ(record().bufferedCount, 0);
}

TEST_F(SerialLine, BreakTheLineRefusesIsAnError)
{
    ASSERT_EQ(open(), kSerialOK);
    lines.refuse = true;
    CaptureStdout();
    EXPECT_EQ(serialComm("break", 1, nullptr, nullptr, nullptr), kSerialIOError);
    EXPECT_EQ(GetCapturedStdout(), "Error setting break - Input/output error(5).\n");
    // After the refusal no attempt is made to end a break that did not start.
    EXPECT_EQ(lines.calls.back(), "break on");
}

TEST_F(SerialLine, HandshakeLettersSetTheFlowControlFlags)
{
    ASSERT_EQ(open(), kSerialOK);
    // The letters h, r and t all switch on the same hardware flow control, and letters can be
    // combined. Each call sets both kinds anew: s directly after t turns the hardware kind off
    // again, and an empty text acts like n.
    const struct {
        const char* letters;
        bool hardware;
        bool software;
    } cases[] = {
        {"n", false, false}, {"h", true, false}, {"r", true, false}, {"t", true, false},
        {"s", false, true},  {"hs", true, true}, {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        ASSERT_EQ(serialComm("hshake", 1, c.letters, nullptr, nullptr), kSerialOK);
        const termios attributes = peerAttributes();
        EXPECT_EQ((attributes.c_cflag & CRTSCTS) != 0, c.hardware);
        EXPECT_EQ((attributes.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.software);
    }

    // A bad letter changes nothing, even after good ones.
    ASSERT_EQ(serialComm("hshake", 1, "h", nullptr, nullptr), kSerialOK);
    CaptureStdout();
    EXPECT_EQ(serialComm("hshake", 1, "sq", nullptr, nullptr), kSerialIOError);
    EXPECT_EQ(GetCapturedStdout(), "Bad handshake specification.\n");
    const termios attributes = peerAttributes();
    EXPECT_NE(attributes.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(attributes.c_iflag & (IXON | IXOFF), 0u);
}

TEST_F(SerialLine, StatusPrintsTheSettingsAndModemLines)
{
    ASSERT_EQ(open(), kSerialOK);
    CaptureStdout();
    ASSERT_EQ(serialComm("status", 1, nullptr, nullptr, nullptr), kSerialOK);
    const std::string printed = GetCapturedStdout();
    EXPECT_NE(printed.find(peer.path().toStdString()), std::string::npos);
    // The port was opened without a configuration, so this is also the default speed.
    EXPECT_NE(printed.find("Input speed: 19200, output speed: 19200"), std::string::npos);
    EXPECT_NE(printed.find("Handshake lines currently set to 0x0000\n"), std::string::npos);
}

}  // namespace
}  // namespace tp
