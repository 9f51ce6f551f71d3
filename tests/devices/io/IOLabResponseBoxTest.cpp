// The button box's commands and its opening, against the fake box.
#include "devices/buttonbox/IOLabResponseBox_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "fakes/FakeIOLabBox.h"
#include "fakes/FakeSerialLine.h"
#include "model/timing/Timing.h"

#include <gtest/gtest.h>

#include <functional>

namespace tp {
namespace {

using test::boxMessage;
using test::FakeIOLabBox;
using test::ShortReplyTimeout;

// Opens only the link with ioLabBox_open(), not the full ioLabBox_Open() that the other fixture
// tests, so the tests begin without the opening's commands. Members are destroyed in reverse
// order: the handle goes first, while the box is still there, and the time-out last.
class IOLabResponseBox : public testing::Test {
protected:
    void SetUp() override
    {
        handle = ioLabBox_open();
        ASSERT_TRUE(handle);
    }
    // The handle keeps ownership; the pointer is valid only as long as the test runs.
    IOLabBox* open() const { return handle.get(); }

    ShortReplyTimeout timeout;
    FakeIOLabBox box;
    IOLabBoxHandle handle;
};

TEST_F(IOLabResponseBox, CommandsGoOutAsTheBoxReadsThem)
{
    // An alarm travels as whole milliseconds, high byte first: 1.5 s is 1500, or 0x05 0xDC, and
    // 0.0109 s is cut to 10. A mask is split into its line bits, 0x0C of the high byte, and its
    // key byte, so 0xFFFF goes out as 0x0C 0xFF and 0x040F as 0x04 0x0F.
    const struct {
        const char* what;
        // Answers 0 for success. The counter's function returns the counter itself or -1, so its
        // row turns any value from 0 up into 0.
        std::function<int(IOLabBox*)> send;
        IOLabMessage command;
    } cases[] = {
        {"a trial alarm of 0.25 s", [](IOLabBox* b) { return ioLabBox_StartTrialAlarm(b, 0.25); },
         {'H', 0x00, 0xFA, 0, 0, 0, 0, 0}},
        {"a trial alarm of 1.5 s", [](IOLabBox* b) { return ioLabBox_StartTrialAlarm(b, 1.5); },
         {'H', 0x05, 0xDC, 0, 0, 0, 0, 0}},
        {"milliseconds truncated", [](IOLabBox* b) { return ioLabBox_StartTrialAlarm(b, 0.0109); },
         {'H', 0x00, 0x0A, 0, 0, 0, 0, 0}},
        {"the alarm stopped (no reply awaited)", [](IOLabBox* b) { return ioLabBox_StopTrialAlarm(b); },
         {'H', 0, 0, 0, 0, 0, 0, 0}},
        {"every key and both lines", [](IOLabBox* b) { return ioLabBox_SetMask(b, 0xFFFF); },
         {'M', 0, 0x0C, 0xFF, 0, 0, 0, 0}},
        {"keys 1-4 and line 0", [](IOLabBox* b) { return ioLabBox_SetMask(b, 0x040F); },
         {'M', 0, 0x04, 0x0F, 0, 0, 0, 0}},
        {"the clear command", [](IOLabBox* b) { return clear_queued_messages(b); }, {'Q', 0, 0, 0, 0, 0, 0, 0}},
        {"the status", [](IOLabBox* b) { return get_inputport_status(b); }, {'G', 0, 0, 0, 0, 0, 0, 0}},
        {"the counter reset", [](IOLabBox* b) { return reset_realtime_counter(b); }, {'R', 0, 0, 0, 0, 0, 0, 0}},
        {"the counter", [](IOLabBox* b) { return ioLabBox_GetRTTimer(b) >= 0 ? 0 : -1; },
         {'T', 0, 0, 0, 0, 0, 0, 0}},
        {"the version", [](IOLabBox* b) { return get_software_version(b, nullptr, nullptr); },
         {'Y', 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the earlier rows' commands lets the comparison also prove that the call sent
        // exactly one.
        box.clearCommands();
        EXPECT_EQ(c.send(open()), 0);
        EXPECT_EQ(box.commands(), std::vector<IOLabMessage>{c.command});
    }
}

TEST_F(IOLabResponseBox, RepliesCarryTheKeysTheCounterAndTheVersion)
{
    box.setVersion(3, 14);
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    ASSERT_EQ(get_software_version(open(), &major, &minor), 0);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 14);

    box.pressKey(1, 40);
    box.pressKey(6, 41);
    box.lineDown(1, 42);
    // All three events must be queued before the command goes out, or they would not lie ahead of
    // its reply.
    box.waitUntilDelivered();
    std::uint8_t keys = 0;
    std::uint8_t lines = 0;
    // Set to a value above the limit checked below, so a counter that was never filled in fails
    // the test.
    std::uint32_t counter = 12345;
    // The three events ahead of the reply are dropped while waiting for it.
    ASSERT_EQ(reset_realtime_counter(open(), &keys, &lines, &counter), 0);
    EXPECT_EQ(keys, 0x42);
    EXPECT_EQ(lines, 0x08);
    EXPECT_LT(counter, 100u);
    EXPECT_EQ(ioLabBox_GetButtonStatus(open()), 0x42);
    IOLabMessage left{};
    // Neither the skipped events nor the replies themselves stay in the queue.
    EXPECT_EQ(ioLabBox_read(open(), left, 0), -1);
}

TEST_F(IOLabResponseBox, AMissingReplyIsAFailureNeverAStaleValue)
{
    box.setSilent('T');
    EXPECT_EQ(ioLabBox_GetRTTimer(open()), -1);

    // A reply behind five other messages counts as missing.
    box.inject({boxMessage('H', 0, 1), boxMessage('H', 0, 2), boxMessage('H', 0, 3), boxMessage('H', 0, 4),
                boxMessage('H', 0, 5)});
    box.waitUntilDelivered();
    // A value the box would not report here, so that finding it unchanged shows that a failed
    // command does not write to its output.
    std::uint8_t keys = 0xAA;
    EXPECT_EQ(get_inputport_status(open(), &keys), -1);
    EXPECT_EQ(keys, 0xAA);
    EXPECT_EQ(ioLabBox_GetButtonStatus(open()), 0x00);  // the reply left by the last command is taken now

    // When the write itself fails there is no reply to wait for, and that also holds for the
    // commands that await none.
    box.setWritesFail(true);
    EXPECT_EQ(set_inputport_masks(open(), 0xFF, 0x0C), -1);
    EXPECT_EQ(clear_queued_messages(open()), -1);
    EXPECT_EQ(ioLabBox_StopTrialAlarm(open()), -1);
}

TEST_F(IOLabResponseBox, TheTimerResetIsTimedAtTheMiddleOfItsRoundTrip)
{
    // The two readings enclose the call on the clock that the result uses. They prove only that
    // the reset time lies within the call, not that it is the exact middle.
    const double before = GetSecsSinceStartTime();
    // Starts with all bits set, so the 0 expected later must come from the reply.
    std::uint8_t keys = 0xFF;
    const double reset = ioLabBox_ResetRTTimer(open(), &keys);
    const double after = GetSecsSinceStartTime();
    EXPECT_GE(reset, before);
    EXPECT_LE(reset, after);
    EXPECT_EQ(keys, 0);

    box.setSilent('R');
    // A time is returned, so failure is the negative time -1.0, which a real reset does not give.
    EXPECT_EQ(ioLabBox_ResetRTTimer(open()), -1.0);
}

TEST_F(IOLabResponseBox, FlushingKeepsOrClearsTheStatus)
{
    // Key 1 and the bit 0x400 are set at the start. The press of key number 2 makes 0x405 of
    // 0x401, the release of number 0 makes it 0x404, and the three messages after that leave 0x404
    // in the end.
    Dictionary info{{"Status", 0x401}};
    box.inject({boxMessage('D', 2, 1), boxMessage('U', 0, 2), boxMessage('D', 0x40, 3), boxMessage('K', 0xFF, 4),
                boxMessage('H', 0, 5)});
    box.waitUntilDelivered();
    EXPECT_EQ(ioLabBox_FlushEvents(open(), info, true), 0x404);
    // The result is both returned and stored, so the next call continues from it.
    EXPECT_EQ(info.intValue("Status"), 0x404);
    IOLabMessage message{};
    EXPECT_EQ(ioLabBox_read(open(), message, 0), -1);

    box.pressKey(5, 6);
    box.waitUntilDelivered();
    // Without keeping, the status is simply cleared: the waiting press of key 5 is not looked at,
    // or its bit would be set.
    EXPECT_EQ(ioLabBox_FlushEvents(open(), info, false), 0);
    EXPECT_EQ(info.intValue("Status"), 0);
    // Not keeping leaves the queue as it was.
    EXPECT_EQ(ioLabBox_read(open(), message, 0), 0);
    EXPECT_EQ(message, boxMessage('D', 5, 6));
}

TEST_F(IOLabResponseBox, PollsStoreTheStatusOfTimedEventsOnly)
{
    test::RecordingWait waits;
    setDeviceWait(&waits);
    Dictionary info{{"Status", 0}};
    // The middle message is a version reply and no event: its poll prints the code of 'Y', 89,
    // gives the time -1.0 and leaves the status alone.
    box.inject({boxMessage('D', 0, 1000), boxMessage('Y', 0, 0), boxMessage('H', 0, 1100)});
    box.waitUntilDelivered();
    testing::internal::CaptureStdout();
    const iolabEvent first = ioLabBox_GetButtons(open(), info);
    const iolabEvent second = ioLabBox_GetButtons(open(), info);
    const iolabEvent third = ioLabBox_GetButtons(open(), info);
    const iolabEvent none = ioLabBox_GetButtons(open(), info);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unprocessed msg: 89\n");
    setDeviceWait(nullptr);
    // Button IDs are one higher than key numbers, and the box's milliseconds become seconds: key 0
    // at 1000 is button 1 at 1.0.
    EXPECT_EQ(first.buttonID, 1);
    EXPECT_EQ(first.time, 1.0);
    EXPECT_EQ(second.time, -1.0);
    EXPECT_EQ(third.buttonID, 11);
    EXPECT_EQ(none.time, -1.0);
    // A poll that finds nothing still reports the stored status: 0x001 from the key and 0x400 from
    // the alarm.
    EXPECT_EQ(none.status, 0x401);
    EXPECT_EQ(info.intValue("Status"), 0x401);
    // Each poll pauses a millisecond.
    EXPECT_EQ(waits.waits, std::vector<double>(4, 0.001));

    // No wait for delivery is needed, as the two calls below wait for an event themselves.
    box.inject({boxMessage('U', 0, 1200), boxMessage('H', 0, 1300), boxMessage('D', 7, 1400)});
    // The release ahead of the alarm is taken from the queue but not returned, because only
    // presses end this wait.
    const iolabEvent press = ioLabBox_WaitButtonPress(open(), info);
    EXPECT_EQ(press.buttonID, 11);  // the alarm counts as a press
    EXPECT_EQ(ioLabBox_WaitButtons(open(), info).buttonID, 8);
    // Only key 7's bit is left. The release cleared 0x001, and 0x400, which the first alarm had
    // set, is gone after the second one.
    EXPECT_EQ(info.intValue("Status"), 0x80);
}

// The handle starts empty, as these tests call ioLabBox_Open() themselves.
class IOLabOpen : public testing::Test {
protected:
    ShortReplyTimeout timeout;
    FakeIOLabBox box;
    // The opening takes its mask from this entry: keys 1-4 in the low byte and both lines, 0x0C,
    // in the high one.
    Dictionary info{{"Mask", 0x0C0F}};
    IOLabBoxHandle handle;
};

TEST_F(IOLabOpen, OpeningPutsTheBoxInAKnownState)
{
    box.setVersion(1, 9);
    // Pressed before the box is opened and not released, so the opening has to ask for the keys
    // held at that moment; key number 2 is the bit 0x04 expected below.
    box.pressKey(2, 5);
    testing::internal::CaptureStdout();
    const double before = GetSecsSinceStartTime();
    ASSERT_EQ(ioLabBox_Open(handle, info), 0);
    const double after = GetSecsSinceStartTime();
    // A reset that a loaded machine delays past a millisecond adds its warning; nothing else may be
    // printed.
    std::string printed = testing::internal::GetCapturedStdout();
    const std::string slowReset = "Warning: ioLabBox Timer Reset slow: ";
    if (const auto at = printed.find(slowReset); at != std::string::npos)
        printed.erase(at, printed.find('\n', at) + 1 - at);
    EXPECT_EQ(printed, "Opening ioLab...\n");
    ASSERT_TRUE(handle);
    std::vector<std::uint8_t> kinds;
    for (const IOLabMessage& command : box.commands())
        kinds.push_back(command[0]);
    // Order matters as much as content: the queue is cleared and the counter reset twice, and the
    // last reset comes after the status has been read.
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{'Q', 'Y', 'H', 'M', 'R', 'Q', 'G', 'R'}));
    EXPECT_EQ(box.commands()[3], (IOLabMessage{'M', 0, 0x0C, 0x0F, 0, 0, 0, 0}));
    EXPECT_EQ(info.stringValue("productID"), "ioLabBox");
    EXPECT_EQ(info.stringValue("modelID"), "ioLabBox");
    EXPECT_EQ(info.stringValue("Name"), "ioLabBox");
    EXPECT_EQ(info.intValue("Buttons"), 8);
    EXPECT_EQ(info.intValue("VersionMajor"), 1);
    EXPECT_EQ(info.intValue("VersionMinor"), 9);
    EXPECT_EQ(info.intValue("Status"), 0x04);  // key 3 is held
    EXPECT_GT(info.doubleValue("ResetTime"), before);
    EXPECT_LT(info.doubleValue("ResetTime"), after);

    testing::internal::CaptureStdout();
    EXPECT_EQ(ioLabBox_Close(handle), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Closing ioLab...\n");
    EXPECT_FALSE(handle);
    EXPECT_EQ(box.openDevices(), 0);
}

TEST_F(IOLabOpen, AFailedStepClosesTheBoxAgain)
{
    // The text is what follows the opening line. With failing writes the clearing command is the
    // first to fail, yet the message is about the version, so a failed clear alone does not end
    // the opening. A missing status prints nothing and shows only in the result.
    const struct {
        const char* what;
        std::function<void(FakeIOLabBox&)> arrange;
        const char* printed;
    } cases[] = {
        {"no box", [](FakeIOLabBox& b) { b.setAttached(false); }, "ioLabBox Error: could not find device!\n"},
        {"no version", [](FakeIOLabBox& b) { b.setSilent('Y'); },
         "ioLabBox Error: failed to get software version!\n"},
        {"gone before it was asked", [](FakeIOLabBox& b) { b.setWritesFail(true); },
         "ioLabBox Error: failed to get software version!\n"},
        {"no mask", [](FakeIOLabBox& b) { b.setSilent('M'); }, "ioLabBox Error (-1): failed to set mask!\n"},
        {"no reset", [](FakeIOLabBox& b) { b.setSilent('R'); },
         "ioLabBox Error: failed to reset realtime counter!\n"},
        {"no status", [](FakeIOLabBox& b) { b.setSilent('G'); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made while the fixture's own box still exists, and it is the one that opening reaches:
        // the first row finds no device although the other box is attached.
        FakeIOLabBox failing;
        c.arrange(failing);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ioLabBox_Open(handle, info), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Opening ioLab...\n") + c.printed);
        // The handle is shared by the rows, so a failed opening must leave it empty for the next
        // one.
        EXPECT_FALSE(handle);
        EXPECT_EQ(failing.openDevices(), 0);
    }
}

}  // namespace
}  // namespace tp
