/*
 * Runs the response-pad functions and the serial controller against a fake pad at the far end of a
 * serial line, checking both the commands sent and what is made of the answers. Opening queries
 * the pad and fills an info dictionary. Key packets then change the held keys in that dictionary's
 * Status, which reads, flushes and waits work on together. Raw key bits are kept there, while the
 * controller hands out a mask translated for the pad's model. A pad has to be opened before its
 * input is read, and closing drops its info.
 */
#include "devices/pads/CedrusResponsePad_p.h"
#include "devices/serialdevice/SerialController.h"

#include "fakes/FakeResponsePad.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "support/SerialPeerLine.h"

#include <gtest/gtest.h>


namespace tp {
namespace {

using test::FakeResponsePad;

// A pad on port 1, driven through the pad functions or through a controller of its entry.
class ResponsePad : public test::SerialPeerTest {
protected:
    // Gives null both when no controller can be made and when the device does not open, so callers
    // check one result. The local variable hides the member, which changes only when the caller
    // assigns the result.
    std::unique_ptr<SerialController> openController(const char* use = "Button Box")
    {
        auto controller = SerialController::initWithSetting(line.entry("Cedrus", use));
        if (controller && controller->openDevice(line.entry("Cedrus", use)) != 2)
            return nullptr;
        return controller;
    }

    // A closed device has no info, and the empty dictionary lets a test look up keys without
    // checking for that first.
    Dictionary info() { return controller->getDeviceInfo().value_or(Dictionary()); }

    LogCapture log;
    FakeResponsePad pad{line.peer};
    // Declared after the pad, so it is destroyed while the pad still exists.
    std::unique_ptr<SerialController> controller;
};

TEST_F(ResponsePad, OpenIdentifiesThePad)
{
    pad.product = '1';
    pad.model = '1';
    pad.baseClockMilliseconds = 0;
    controller = openController();
    ASSERT_NE(controller, nullptr);
    const Dictionary box = info();
    EXPECT_EQ(box.stringValue("productID"), "VoiceKey");
    EXPECT_EQ(box.stringValue("modelID"), "RB-530");
    EXPECT_EQ(box.intValue("modelNo"), 530);
    EXPECT_EQ(box.intValue("Buttons"), 5);
    EXPECT_EQ(box.intValue("VersionMajor"), 2);
    EXPECT_EQ(box.intValue("VersionMinor"), 7);
    EXPECT_EQ(box.stringValue("Name"), "RB-834 Pad");
    EXPECT_EQ(box.intValue("Status"), 0);
    EXPECT_GT(box.doubleValue("ResetTime"), 0.0);
    // The key appears only once a trial alarm has been started on this opening.
    EXPECT_FALSE(box.contains("TrialAlarmPeriod"));
    EXPECT_EQ(controller->getDeviceStatus(), 1);
    EXPECT_TRUE(log.contains("Cedrus Device Info: "));
    // The pad was put in its reaction-time mode, identified, its base clock zeroed and its alarm
    // stopped, and the line has no flow control.
    EXPECT_EQ(pad.commands, (std::vector<QByteArray>{"c10", "_d2", "_d3", "_d4", "_d5", "_d1", "e1", "e20000"}));
    EXPECT_FALSE(line.hardwareFlow());

    EXPECT_EQ(controller->closeDevice(std::nullopt), 2);
    EXPECT_EQ(pad.commands.back(), "f7");
    EXPECT_FALSE(controller->getDeviceInfo().has_value());
}

TEST_F(ResponsePad, AnUnknownModelIsNamedSo)
{
    // An answer that names no known model still opens the pad; only a missing answer fails. A zero
    // in one of the fake's fields makes it leave that query unanswered.
    pad.model = 'Z';
    pad.versionMajor = 0;
    controller = openController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(info().stringValue("modelID"), "Unknown Model");
    EXPECT_FALSE(info().contains("modelNo"));
    EXPECT_FALSE(info().contains("VersionMajor"));  // a missing answer leaves its key unset
}

TEST_F(ResponsePad, APadSilentToTheProductOrModelQueryFailsTheOpen)
{
    // Both fields are restored before one is silenced, so each round tests a single missing
    // answer.
    for (char* silent : {&pad.product, &pad.model}) {
        pad.product = '2';
        pad.model = '4';
        *silent = 0;
        pad.commands.clear();
        Dictionary box;
        EXPECT_EQ(CedrusResponseBox_Open(1, false, false, box), -1);
        const QByteArray query = silent == &pad.product ? "_d2" : "_d3";
        // An unanswered query is sent ten times before the open gives up.
        EXPECT_EQ(pad.count(query), 10);
        EXPECT_EQ(pad.commands.back(), "f7");  // closed
        // The purge serves as a probe: it reports a port that is not open, which shows that the
        // failed open released the line.
        EXPECT_EQ(serialComm("purge", 1, nullptr, nullptr, nullptr), kSerialNotOpen);
    }
    // The last round left the model silent, so the controller's own open fails in the same way.
    EXPECT_EQ(openController(), nullptr);
}

TEST_F(ResponsePad, KeysArriveAsTheCommonMask)
{
    pad.model = '1';  // RB-530
    controller = openController();
    ASSERT_NE(controller, nullptr);
    // A value no packet could produce shows whether the time was written.
    double time = -5.0;
    EXPECT_EQ(controller->getInputValue(0xFFFF, &time), 0);
    EXPECT_EQ(time, -5.0);  // no event, no time

    // The rows build on each other, since keys stay held until released. On this model key 2 gives
    // 0x8 and key 5 gives 0x4, so both together give 0xC, and releasing key 2 leaves 0x4. Packet
    // times are in milliseconds and are handed out in seconds.
    const struct {
        QByteArray packet;
        int mask;
        double time;
    } presses[] = {
        {FakeResponsePad::keyPacket(2, true, 1250), 0x8, 1.25},          // Top
        {FakeResponsePad::keyPacket(1, true, 1300), 0x8, 1.3},           // a key without a code
        {FakeResponsePad::keyPacket(5, true, 1400), 0xC, 1.4},           // Middle beside Top
        {FakeResponsePad::keyPacket(2, false, 1500), 0x4, 1.5},          // Top released
        {FakeResponsePad::keyPacket(7, true, 1600, 1), 0x4, 1.6},        // a second port: no mask bit
    };
    for (const auto& p : presses) {
        pad.send(p.packet);
        EXPECT_EQ(controller->getInputValue(0xFFFF, &time), p.mask);
        EXPECT_DOUBLE_EQ(time, p.time);
    }
    // Status keeps what the mask leaves out. Key 1 is bit 0x1 and key 5 is 0x10; key 7 would be
    // 0x40, but its port number 1 shifts it up eight bits to 0x4000.
    EXPECT_EQ(info().intValue("Status"), 0x4000 | 0x1 | 0x10);

    // A packet in two halves is read once it is whole.
    const QByteArray packet = FakeResponsePad::keyPacket(4, true, 2000);
    pad.send(packet.left(3));
    time = -5.0;
    EXPECT_EQ(controller->getInputValue(0xFFFF, &time), 0x4);
    EXPECT_EQ(time, -5.0);
    pad.send(packet.mid(3));
    EXPECT_EQ(controller->getInputValue(0xFFFF, &time), 0x4 | 0x1);
    EXPECT_DOUBLE_EQ(time, 2.0);
}

TEST_F(ResponsePad, FlushingReadsOutPendingPackets)
{
    pad.model = 'E';  // LSC-400
    controller = openController();
    ASSERT_NE(controller, nullptr);
    // A timer answer lies between the two key packets, and the flush has to read past it to find
    // the second key. Its size is given because it contains zero bytes.
    pad.send(FakeResponsePad::keyPacket(6, true, 10) + QByteArray("e3\0\0\0\0", 6)
             + FakeResponsePad::keyPacket(1, true, 20));
    Dictionary box = info();
    // The flush returns raw bits: 0x20 for key 6 and 0x1 for key 1.
    EXPECT_EQ(CedrusResponseBox_FlushEvents(1, box, true), 0x21);
    // The flush has already taken the packets from the line, so this mask comes from the held keys
    // it recorded. A null time is accepted.
    EXPECT_EQ(controller->getInputValue(0, nullptr), 0x100 | 0x1);
    controller->flushInputEvents();
    EXPECT_EQ(info().intValue("Status"), 0);

    // The reaction-time clock starts after a flush that forgets the held keys.
    pad.send(FakeResponsePad::keyPacket(2, true, 30));
    const double before = GetSecsSinceStartTime();
    // The returned reset time must lie between two host readings taken around the call.
    const double reset = controller->initInputTimer();
    EXPECT_GE(reset, before);
    EXPECT_LE(reset, GetSecsSinceStartTime());
    EXPECT_EQ(info().intValue("Status"), 0);
    pad.takeCommands();
    EXPECT_EQ(pad.commands.back(), "e5");
}

TEST_F(ResponsePad, WaitsEndAtTheFirstPressOrTheFirstPacket)
{
    controller = openController();
    ASSERT_NE(controller, nullptr);
    Dictionary box = info();
    // The fake sends each packet after a number of waits, so it arrives while the call is already
    // waiting. The release of key 2 does not end the wait for a press; key 5 at 250 ms does.
    pad.sendAfterWaits(FakeResponsePad::keyPacket(2, false, 100), 2);
    pad.sendAfterWaits(FakeResponsePad::keyPacket(5, true, 250), 4);
    const cedrusEvent press = CedrusResponseBox_WaitButtonPress(1, box);
    EXPECT_EQ(press.button, 5);
    EXPECT_DOUBLE_EQ(press.time, 0.25);
    EXPECT_EQ(box.intValue("Status"), 0x10);

    pad.sendAfterWaits(FakeResponsePad::keyPacket(5, false, 300), 3);
    // This wait takes a packet of either kind, so the release ends it and clears the key's bit.
    const cedrusEvent release = CedrusResponseBox_WaitButtons(1, box);
    EXPECT_EQ(release.action, 0);
    EXPECT_DOUBLE_EQ(release.time, 0.3);
    EXPECT_EQ(box.intValue("Status"), 0);
}

TEST_F(ResponsePad, TheTrialAlarmStartsOncePerOpenWithItsPeriod)
{
    controller = openController();
    ASSERT_NE(controller, nullptr);
    controller->initTrialAlarm(1.5);
    // A second start on the same opening is ignored: one command goes out and the period stays at
    // 1.5 s.
    controller->initTrialAlarm(2.0);
    const QByteArray start = QByteArray("e2") + QByteArray::fromHex("dc050000");  // 1500 ms
    EXPECT_EQ(pad.count(start), 1);
    EXPECT_EQ(pad.alarmPeriodMilliseconds, 1500u);
    EXPECT_DOUBLE_EQ(info().doubleValue("TrialAlarmPeriod"), 1.5);
    // The log prints the four bytes in hexadecimal without leading zeros, so dc 05 00 00 appears
    // as dc500.
    EXPECT_TRUE(log.contains("StartTrialAlarm (1500): dc500"));
    EXPECT_EQ(CedrusResponseBox_GetTrialAlarmPeriod(1), kSerialOK);
    EXPECT_TRUE(log.contains("Trial Alarm Period (7): _e2"));

    // Reopened, the alarm starts again; the period is limited to what four bytes hold.
    EXPECT_EQ(controller->closeDevice(std::nullopt), 2);
    ASSERT_EQ(controller->openDevice(line.entry("Cedrus", "Button Box")), 2);
    // Ten million seconds are 10,000,000,000 ms, above the four-byte limit of 4,294,967,295, so
    // all four bytes are sent as ff.
    controller->initTrialAlarm(1.0e7);
    EXPECT_EQ(pad.count(QByteArray("e2") + QByteArray::fromHex("ffffffff")), 1);
}

TEST_F(ResponsePad, TheBaseClockIsReadWithinATimeOut)
{
    controller = openController();
    ASSERT_NE(controller, nullptr);
    // The bytes all differ, so a wrong byte order would show. The value is 66051 ms, read as
    // 66.051 s.
    pad.baseClockMilliseconds = 0x00010203;
    double host = -1.0;
    const double before = GetSecsSinceStartTime();
    EXPECT_DOUBLE_EQ(CedrusResponseBox_GetBaseTimer(1, &host), 0x00010203 * 0.001);
    EXPECT_GE(host, before);

    pad.answerTime = false;
    host = -7.0;
    pad.waits.clear();
    // Without an answer the result is -1 and the host time is left as it was.
    EXPECT_EQ(CedrusResponseBox_GetBaseTimer(1, &host), -1.0);
    EXPECT_EQ(host, -7.0);
    double waited = 0.0;
    for (double w : pad.waits)
        waited += w;
    EXPECT_NEAR(waited, kCedrusAnswerTimeout, 0.001);
}

TEST_F(ResponsePad, ThePanelTestShowsKeysAndTheClockDrift)
{
    controller = openController("Trigger Out");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->testDeviceInput(0), -1);  // not a button box
    // The old controller is closed first, because the assignment below opens the new one before it
    // releases the old, and the port cannot be opened twice.
    ASSERT_EQ(controller->closeDevice(std::nullopt), 2);

    controller = openController();
    ASSERT_NE(controller, nullptr);
    pad.send(FakeResponsePad::keyPacket(3, true, 50));
    EXPECT_EQ(controller->testDeviceInput(0), 3);

    // No key: the base clock is read against the host time since its reset.
    const double elapsed = GetSecsSinceStartTime() - info().doubleValue("ResetTime");
    // The pad's clock is set two seconds ahead of the host, so the drift comes out positive.
    pad.baseClockMilliseconds = std::uint32_t(elapsed * 1000.0) + 2000;
    EXPECT_EQ(controller->testDeviceInput(0), 0);
    // The text holds whole elapsed seconds, and a second may tick over between the reading above
    // and the one inside the test, so two values are accepted.
    EXPECT_TRUE(controller->clockDriftText().endsWith(" ms/s (" + QString::number(int(elapsed)) + " s)")
                || controller->clockDriftText().endsWith(" ms/s (" + QString::number(int(elapsed) + 1) + " s)"))
        << controller->clockDriftText().toStdString();
    EXPECT_GT(controller->clockDriftText().section(QLatin1Char(' '), 0, 0).toDouble(), 0.0);

    // Mode 1 waits for the release.
    pad.sendAfterWaits(FakeResponsePad::keyPacket(3, false, 90), 3);
    EXPECT_EQ(controller->testDeviceInput(1), 0);
    EXPECT_EQ(info().intValue("Status"), 0);
}

TEST_F(ResponsePad, APlainLineIsNoResponseBox)
{
    controller = SerialController::initWithSetting(line.entry());
    ASSERT_EQ(controller->openDevice(line.entry()), 2);
    const double before = GetSecsSinceStartTime();
    // Without a pad the timer still returns a host time, so a caller can measure from it.
    EXPECT_GE(controller->initInputTimer(), before);
    double time = -3.0;
    EXPECT_EQ(controller->getInputValue(0xFF, &time), 0);
    EXPECT_EQ(time, -3.0);
    EXPECT_EQ(controller->testDeviceInput(0), 0);
    controller->initTrialAlarm(1.0);
    EXPECT_TRUE(pad.commands.empty());
}

}  // namespace
}  // namespace tp
