/*
 * Checks how a trigger's list of commands turns into bytes on a serial port and changes of its
 * control lines, first through sendataSerialDevice and then through a SerialController. The
 * `trigger` helper builds the dictionary both take, a pseudo-terminal peer collects the bytes, and
 * recorders stand in for line changes and waits. The direct tests open port 1 in SetUp, while the
 * controller tests must call open() before anything can be sent. Results are a byte count from the
 * function, 2 for success from the controller, and -2 for failure from either.
 */
#include "devices/serialdevice/SerialController.h"
#include "devices/serialdevice/SerialTriggerEncoding_p.h"

#include "fakes/FakeSerialLine.h"
#include "model/files/Log.h"
#include "support/SerialPeerLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

struct Command {
    const char* command;
    const char* type;
    const char* value;
    // Null leaves the "Mode" key out of the command altogether; a TTL command without it raises
    // the line and then lowers it.
    const char* mode = nullptr;
};

// Optional parts are left out when null, so the defaults get tested too: no endianness means
// big-endian, and no separator means that writes are not joined.
Dictionary trigger(std::initializer_list<Command> commands, const char* endianness = nullptr,
                   const char* separator = nullptr)
{
    Array list;
    for (const Command& c : commands) {
        Dictionary command{{"Command", c.command}, {"Type", c.type}, {"Value", c.value}};
        if (c.mode)
            command.setValue("Mode", c.mode);
        list.append(command);
    }
    Dictionary info{{"Commands", list}};
    if (endianness)
        info.setValue("Endianness", endianness);
    if (separator) {
        info.setValue("ConcatenateData", true);
        info.setValue("ConcatenateSeparator", separator);
    }
    return info;
}

// Port 1 open on the peer, with waits recorded.
class SerialTrigger : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.peer.isValid());
        setDeviceWait(&waits);
        CaptureStdout();
        ASSERT_EQ(serialComm("open", 1, "115200,n,8,1", nullptr, nullptr), kSerialOK);
        GetCapturedStdout();
    }
    // The waits are a member of the fixture, so the global pointer to them is cleared before they
    // are destroyed.
    void TearDown() override { setDeviceWait(nullptr); }

    LogCapture log;
    test::SerialPeerLine line;
    test::RecordingWait waits;
};

TEST_F(SerialTrigger, CommandsBecomeTheirBytesAndLineChanges)
{
    // "send" gives raw bytes: 258 is 0x0102, so little-endian 02 01 00 00, and the byte 513
    // (0x201) keeps only its low 01. "write" gives text: the int "12.7" becomes "12", the byte 200
    // is signed and becomes "-56". Joined writes have no separator at the end, unless a TTL
    // command follows: then "1;2;" goes out ahead of the line change.
    const struct {
        const char* name;
        Dictionary info;
        QByteArray bytes;
        std::vector<QString> lines;
        // Counts bytes only, so line changes add nothing. "T<CR>", "12" and "0.500000" make 2 + 2
        // + 8 = 12.
        int total;
    } cases[] = {
        {"int little", trigger({{"send", "int", "258"}}, "Little"), QByteArray::fromHex("02010000"), {}, 4},
        {"int big", trigger({{"send", "int", "258"}}, "Big"), QByteArray::fromHex("00000102"), {}, 4},
        {"int negative", trigger({{"send", "int", "-2"}}, "Little"), QByteArray::fromHex("feffffff"), {}, 4},
        {"word hex", trigger({{"send", "word", "xABCD"}}, "Little"), QByteArray::fromHex("cdab"), {}, 2},
        {"word hex big", trigger({{"send", "word", "XabCD"}}), QByteArray::fromHex("abcd"), {}, 2},
        {"byte binary", trigger({{"send", "byte", "b101"}}), QByteArray::fromHex("05"), {}, 1},
        {"byte low bits", trigger({{"send", "byte", "513"}}), QByteArray::fromHex("01"), {}, 1},
        {"bool", trigger({{"send", "bool", "7"}, {"send", "bool", "0"}}), QByteArray::fromHex("0100"), {}, 2},
        {"long", trigger({{"send", "long", "4294967298"}}, "Little"), QByteArray::fromHex("0200000001000000"), {}, 8},
        {"long hex", trigger({{"send", "long", "xFFFFFFFF"}}, "Big"), QByteArray::fromHex("00000000ffffffff"), {}, 8},
        {"writes", trigger({{"write", "string", "T<CR>"}, {"write", "int", "12.7"}, {"write", "float", "0.5"}}),
         "T\r120.500000", {}, 12},
        {"write byte and bool", trigger({{"write", "byte", "200"}, {"write", "bool", "-3"}}), "-561", {}, 4},
        {"concatenated", trigger({{"write", "int", "1"}, {"write", "int", "2"}}, nullptr, ";"), "1;2", {}, 3},
        {"concatenated before TTL",
         trigger({{"write", "int", "1"}, {"write", "int", "2"}, {"TTL", "DTR (pin4)", "0", "OnOff"}}, nullptr, ";"),
         "1;2;", {"raise DTR", "lower DTR"}, 4},
        {"TTL modes",
         trigger({{"TTL", "DTR (pin4)", "3", "On"}, {"TTL", "RTS (pin7)", "3", "Off"}, {"TTL", "RTS (pin7)", "0"}}),
         "", {"raise DTR", "lower RTS", "raise RTS", "lower RTS"}, 0},
        {"unknown types skipped",
         trigger({{"write", "double", "1"}, {"send", "short", "1"}, {"TTL", "CTS (pin8)", "1", "On"},
                  {"TTL", "DTR (pin4)", "1", "Up"}, {"beep", "int", "1"}, {"send", "byte", "9"}}),
         QByteArray::fromHex("09"), {}, 1},
    };
    for (const auto& c : cases) {
        // The recorder keeps adding up, so it is emptied for each case; the peer is drained by
        // readAvailable.
        line.lines.calls.clear();
        EXPECT_EQ(sendataSerialDevice(1, c.info), c.total) << c.name;
        EXPECT_EQ(line.peer.readAvailable().toHex(), c.bytes.toHex()) << c.name;
        EXPECT_EQ(line.lines.calls, c.lines) << c.name;
    }
}

TEST_F(SerialTrigger, EachTransferIsLoggedAfterwards)
{
    sendataSerialDevice(1, trigger({{"write", "string", "AB"}, {"send", "word", "x0102"}, {"write", "short", "1"},
                                    {"TTL", "RTS (pin7)", "1", "Sideways"}}, "Little"));
    // The whole log is compared, so the order counts and an extra line fails. The hex dump shows
    // the bytes as sent, little-endian: x0102 gives 0201.
    EXPECT_EQ(log.lines(), (QStringList{"sendataSerialDevice sent (2 bytes): write 'AB'",
                                        "sendataSerialDevice sent 2 bytes with Hex dump: 0201",
                                        "Warning in sendataSerialDevice: unknow type for write 'short'",
                                        "Warning in sendataSerialDevice: unknow mode (Sideways) for TTL command"}));
}

TEST_F(SerialTrigger, TextsLongerThanASerialBlockAreNotCutButFail)
{
    const QByteArray block(4096, 'a');
    EXPECT_EQ(sendataSerialDevice(1, trigger({{"write", "text", block.constData()}})), 4096);
    EXPECT_EQ(line.peer.readAvailable().size(), 4096);

    const QByteArray tooLong(4097, 'a');
    // The text is refused as a whole, and the failure stops the commands after it, so this byte 1
    // is never sent.
    EXPECT_EQ(sendataSerialDevice(1, trigger({{"write", "text", tooLong.constData()}, {"send", "byte", "1"}})), -2);
    const QByteArray half(2048, 'b');
    // Two halves and the separator make 2048 + 1 + 2048 = 4097 bytes, one too many. The joined
    // text is written only after the last command, so this time the byte 1 is already out when it
    // fails. That is the single 01 read below.
    EXPECT_EQ(sendataSerialDevice(1, trigger({{"write", "text", half.constData()}, {"write", "text", half.constData()},
                                              {"send", "byte", "1"}},
                                             nullptr, ",")),
              -2);
    // The concatenated text went nowhere; the send before the end did.
    EXPECT_EQ(line.peer.readAvailable().toHex(), QByteArray("01"));
    EXPECT_EQ(sendataSerialDevice(1, trigger({{"write", "text", "caf\u00e9"}})), -2);
    EXPECT_TRUE(log.contains("Warning in sendataSerialDevice: write text of more than 4096 bytes not sent"));
    EXPECT_TRUE(log.contains("Warning in sendataSerialDevice: write text with characters outside ASCII not sent"));
}

TEST_F(SerialTrigger, AFailedTransferStopsTheCommandsAfterIt)
{
    // Refusing the line change makes the TTL command fail between two sends: the first byte is
    // out, the second must not follow.
    line.lines.refuse = true;
    CaptureStdout();
    EXPECT_EQ(sendataSerialDevice(1, trigger({{"send", "byte", "1"}, {"TTL", "DTR (pin4)", "1", "On"},
                                              {"send", "byte", "2"}})),
              -2);
    GetCapturedStdout();
    EXPECT_EQ(line.peer.readAvailable().toHex(), QByteArray("01"));
    EXPECT_EQ(sendataSerialDevice(2, trigger({{"send", "byte", "1"}})), -2);  // port 2 is not open
}

// The controller on its own port: opened by the test through openDevice.
class SerialTriggerController : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.peer.isValid());
        setDeviceWait(&waits);
        // Creates the controller for the peer's port without opening it, so tests can check the
        // state before the open.
        controller = SerialController::initWithSetting(line.entry());
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override { setDeviceWait(nullptr); }

    // Opens with the same entry the controller was made from and returns the result of openDevice,
    // holding back what it prints.
    long open()
    {
        CaptureStdout();
        const long result = controller->openDevice(line.entry());
        GetCapturedStdout();
        return result;
    }

    LogCapture log;
    test::SerialPeerLine line;
    test::RecordingWait waits;
    // Declared last, so it is destroyed first, while the line it uses still exists.
    std::unique_ptr<SerialController> controller;
};

TEST_F(SerialTriggerController, NothingIsSentBeforeTheOpen)
{
    EXPECT_EQ(controller->sendEventData(trigger({{"write", "text", "A"}})), -2);
    EXPECT_EQ(controller->sendEventData(std::nullopt), -2);
    EXPECT_TRUE(log.contains("sendEventData Error: 1"));
    EXPECT_TRUE(line.peer.readAvailable().isEmpty());
    EXPECT_TRUE(line.lines.calls.empty());
}

TEST_F(SerialTriggerController, OpenAppliesTheEntrysFlowControl)
{
    ASSERT_EQ(open(), 2);
    EXPECT_EQ(controller->getDeviceStatus(), 1);
    EXPECT_FALSE(line.hardwareFlow());
    CaptureStdout();
    EXPECT_EQ(controller->closeDevice(std::nullopt), 2);
    // The flow control is changed in a copy, and the port is closed first, so the new setting
    // takes effect with the second open.
    Dictionary cts = line.entry().deepMutableCopy();
    cts.setValue("Handshaking", "CTS & DTR");
    ASSERT_TRUE(controller->setSetting(cts));
    EXPECT_EQ(controller->openDevice(cts), 2);
    GetCapturedStdout();
    EXPECT_TRUE(line.hardwareFlow());
}

TEST_F(SerialTriggerController, SendsTriggersAndTheTestText)
{
    ASSERT_EQ(open(), 2);
    EXPECT_EQ(controller->sendEventData(trigger({{"write", "text", "S1"}, {"send", "byte", "x7F"}})), 2);
    EXPECT_EQ(controller->sendEventData(std::nullopt), 2);
    // The literal is split because a hex escape takes every hex digit that follows: "\x7fAT" would
    // read the A as part of the number.
    EXPECT_EQ(line.peer.readAvailable(), QByteArray("S1\x7f" "AT\r"));
    EXPECT_TRUE(log.contains("Total Writes: 3 bytes"));
    EXPECT_TRUE(log.contains("sendEventData Nb write: 3"));

    // addData and testDeviceSendData together send the test text once.
    controller->addData();
    controller->testDeviceSendData();
    EXPECT_EQ(line.peer.readAvailable(), QByteArray("AT\r"));
    EXPECT_TRUE(log.contains("Successed to send data stream: "));

    CaptureStdout();
    EXPECT_EQ(controller->closeDevice(std::nullopt), 2);
    GetCapturedStdout();
    EXPECT_EQ(controller->sendEventData(trigger({{"write", "text", "S1"}})), -2);  // the port is closed
    // The failure of this call is checked through the log, where the same call on the open port
    // reported success.
    controller->testDeviceSendData();
    EXPECT_TRUE(log.contains("Failed to send data stream: "));
}

TEST_F(SerialTriggerController, TestAndReset)
{
    // Never opened: the reset's close fails, and so does the test.
    CaptureStdout();
    EXPECT_EQ(controller->testDevice(), -2);
    EXPECT_EQ(controller->getDeviceStatus(), -2);
    GetCapturedStdout();
    ASSERT_EQ(open(), 2);
    EXPECT_EQ(controller->testDevice(), 2);
    CaptureStdout();
    // A reset closes the port and does not open it again, hence the status -2 afterwards.
    EXPECT_TRUE(controller->resetDevice());
    GetCapturedStdout();
    EXPECT_EQ(controller->getDeviceStatus(), -2);
}

}  // namespace
}  // namespace tp
