// The button box's reader thread and its message queue, against the fake box's own sending thread.
#include "devices/buttonbox/IOLabBoxLink_p.h"

#include "fakes/FakeIOLabBox.h"
#include "fakes/FakeSerialLine.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace tp {
namespace {

using test::boxMessage;
using test::FakeIOLabBox;

// The n-th of a run of distinct messages: key events with the number in the counter.
IOLabMessage numbered(std::uint32_t n)
{
    // Number 9, for example, becomes 'U' for key 1 with counter 9. Kind and key repeat every eight
    // messages, so only the counter tells 1 from 9, and a lost or swapped message shows there.
    return boxMessage(n % 2 ? 'U' : 'D', std::uint8_t(n % 8), n);
}

// Each run starts again at 0, so two runs sent in one test share their first messages.
std::vector<IOLabMessage> numberedRun(std::uint32_t count)
{
    std::vector<IOLabMessage> run;
    for (std::uint32_t n = 0; n < count; ++n)
        run.push_back(numbered(n));
    return run;
}

int threadsOfProcess()
{
    // Linux shows one folder per thread of the process here, so counting the folders counts the
    // threads, the test's own included.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A joined thread has finished its work, but the kernel may list it among the process's tasks a
// little longer, the more so on a busy machine; so the count is read again until it settles at the
// expected one or two seconds have passed, and the last count is answered.
int threadsSettledAt(int expected)
{
    // A steady clock, because a change of the system time must not shorten or stretch the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = threadsOfProcess();
    while (count != expected && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadsOfProcess();
    }
    return count;
}

// The box is a member and the handles are locals of the tests, so a handle is always released
// while the box behind it still exists.
class IOLabBoxQueue : public testing::Test {
protected:
    FakeIOLabBox box;
};

TEST_F(IOLabBoxQueue, MessagesComeOutInArrivalOrderIntact)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    // The counters have distinct bytes or all bits set, so a swapped byte order or a sign
    // extension would show up in the comparison.
    const std::vector<IOLabMessage> sent{boxMessage('D', 2, 0x01020304), boxMessage('H', 0, 0xA0B0C0D0),
                                         boxMessage('U', 0x80, 0xFFFFFFFF)};
    box.inject(sent);
    // The messages come from another thread, and a read with time-out 0 does not wait for them.
    // Without this line the reads could run ahead and fail.
    box.waitUntilDelivered();
    for (const IOLabMessage& expected : sent) {
        IOLabMessage message{};
        ASSERT_EQ(ioLabBox_read(handle.get(), message, 0), 0);
        EXPECT_EQ(message, expected);
    }
    IOLabMessage none{};
    // The extra read proves that nothing was delivered twice; -1 stands for an empty queue.
    EXPECT_EQ(ioLabBox_read(handle.get(), none, 0), -1);
}

TEST_F(IOLabBoxQueue, AQueueFilledBeforeAnyReadGrowsAndLosesNothing)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    // Past the first size (100) and several doublings, with the ring's start moved by earlier reads.
    box.inject(numberedRun(30));
    box.waitUntilDelivered();
    IOLabMessage message{};
    for (std::uint32_t n = 0; n < 30; ++n)
        ASSERT_EQ(ioLabBox_read(handle.get(), message, 0), 0);
    // If the ring starts with 100 places and doubles, 777 messages need three doublings, to 800.
    // With its start moved to 30, the messages wrap past the end before the first growth, which
    // then has to put the two parts back in order.
    const std::vector<IOLabMessage> run = numberedRun(777);
    box.inject(run);
    box.waitUntilDelivered();
    for (const IOLabMessage& expected : run) {
        ASSERT_EQ(ioLabBox_read(handle.get(), message, 0), 0);
        ASSERT_EQ(message, expected);
    }
    EXPECT_EQ(ioLabBox_read(handle.get(), message, 0), -1);
}

TEST_F(IOLabBoxQueue, MessagesPastTheLimitAreDroppedAndSaidSo)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    testing::internal::CaptureStdout();
    box.inject(numberedRun(std::uint32_t(kIOLabQueueLimit + 3)));
    // The loss is reported while messages are being delivered, so the capture may end only after
    // the last one has arrived.
    box.waitUntilDelivered();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "could not increase size of message queue - message lost\n"
                       "could not increase size of message queue - message lost\n"
                       "could not increase size of message queue - message lost\n");
    IOLabMessage message{};
    // Messages 0 up to the limit are still there in order, so it is the newest that are dropped
    // and never the ones already queued.
    for (std::uint32_t n = 0; n < kIOLabQueueLimit; ++n) {
        ASSERT_EQ(ioLabBox_read(handle.get(), message, 0), 0);
        ASSERT_EQ(message, numbered(n));
    }
    EXPECT_EQ(ioLabBox_read(handle.get(), message, 0), -1);
}

TEST_F(IOLabBoxQueue, MessagesSentWhileTheCallerReadsAreNeitherLostNorReordered)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    constexpr std::uint32_t count = 1000;
    // No wait for delivery here, on purpose: the reads below are meant to overlap with the
    // arrivals.
    box.inject(numberedRun(count));
    IOLabMessage message{};
    for (std::uint32_t n = 0; n < count; ++n) {
        // The time-out lets a read wait for a message that is still on its way. It is reached only
        // if one is lost, and the ASSERT then ends the loop instead of waiting again for each
        // remaining message.
        ASSERT_EQ(ioLabBox_read(handle.get(), message, 2000), 0) << "message " << n;
        ASSERT_EQ(message, numbered(n));
    }
    box.waitUntilDelivered();
    EXPECT_EQ(ioLabBox_read(handle.get(), message, 0), -1);
}

TEST_F(IOLabBoxQueue, ReadsOfAnEmptyQueue)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    test::RecordingWait waits;
    setDeviceWait(&waits);
    // Recognisable values, so that the comparison at the end shows that a failed read leaves the
    // caller's message untouched.
    IOLabMessage message{1, 2, 3, 4, 5, 6, 7, 8};
    // Without a time-out: at once, without a single pause.
    EXPECT_EQ(ioLabBox_read(handle.get(), message, 0), -1);
    // A negative time-out counts as none.
    EXPECT_EQ(ioLabBox_read(handle.get(), message, -5), -1);
    EXPECT_TRUE(waits.waits.empty());
    // With one: in 100 µs pauses until it has passed.
    EXPECT_EQ(ioLabBox_read(handle.get(), message, 3), -1);
    // The recorder is a local, so it is taken out before an ASSERT can leave the test. The pauses
    // it holds are in seconds, hence 0.0001 for 100 µs.
    setDeviceWait(nullptr);
    ASSERT_FALSE(waits.waits.empty());
    EXPECT_EQ(waits.waits.front(), 0.0001);
    EXPECT_EQ(message, (IOLabMessage{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ioLabBox_read(nullptr, message, 0), -1);
}

TEST_F(IOLabBoxQueue, OpeningAndClosingLeavesNoThreadBehind)
{
    // Counted with the fixture's box already built, so what comes on top is the one thread that an
    // open handle adds.
    const int threadsBefore = threadsOfProcess();
    for (int round = 0; round < 5; ++round) {
        IOLabBoxHandle handle = ioLabBox_open();
        ASSERT_TRUE(handle);
        EXPECT_EQ(threadsSettledAt(threadsBefore + 1), threadsBefore + 1);
        // Nobody reads this press, so each round closes with a message queued or still on its way.
        box.pressKey(round, 10);
        ioLabBox_close(handle);
        EXPECT_FALSE(handle);
        // The first close has emptied the handle; a second one must do nothing, which the counts
        // of opens and open devices after the loop confirm.
        ioLabBox_close(handle);
    }
    EXPECT_EQ(threadsSettledAt(threadsBefore), threadsBefore);
    EXPECT_EQ(box.opens(), 5);
    EXPECT_EQ(box.openDevices(), 0);
}

// A null handle has several causes, and the last error separates two of them: -1 when the bus
// could not be listed, 0 when it was listed and no box was on it.
TEST_F(IOLabBoxQueue, WhatTheOpenFindsOnTheBus)
{
    testing::internal::CaptureStdout();
    box.setListFails(true);
    EXPECT_FALSE(ioLabBox_open());
    EXPECT_EQ(ioLabBox_last_error(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't obtain an IO iterator\n");

    box.setListFails(false);
    box.setAttached(false);
    EXPECT_FALSE(ioLabBox_open());
    EXPECT_EQ(ioLabBox_last_error(), 0);

    box.setAttached(true);
    box.setOpenRefused(true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ioLabBox_open());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open the HID device /dev/hidraw1\n");
    // A refused open must not count as a device in use.
    EXPECT_EQ(box.openDevices(), 0);
}

TEST_F(IOLabBoxQueue, WritesSendTheFirstFourBytesAndReportFailure)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    EXPECT_EQ(ioLabBox_write(handle.get(), IOLabMessage{'Q', 1, 2, 3, 4, 5, 6, 7}), 0);
    // The last four bytes are recorded as zeros: 4 to 7 never reach the box.
    EXPECT_EQ(box.commands(), (std::vector<IOLabMessage>{{'Q', 1, 2, 3, 0, 0, 0, 0}}));
    box.setWritesFail(true);
    EXPECT_EQ(ioLabBox_write(handle.get(), ioLabCommand('Q')), -1);
    EXPECT_EQ(ioLabBox_write(nullptr, ioLabCommand('Q')), -1);
}

TEST_F(IOLabBoxQueue, AnUnpluggedBoxStillClosesAndNothingMoreArrives)
{
    IOLabBoxHandle handle = ioLabBox_open();
    ASSERT_TRUE(handle);
    box.setUnplugged(true);
    IOLabMessage message{};
    // With the box gone the read still has to come back after its time-out with the usual empty
    // answer and must not hang.
    EXPECT_EQ(ioLabBox_read(handle.get(), message, 20), -1);
    ioLabBox_close(handle);
    EXPECT_EQ(box.openDevices(), 0);
}

TEST(IOLabBoxTimes, MicrosecondsBetweenTwoTimes)
{
    // The second row needs a borrow: one second less 899'900 µs is 100'100. The third shows that a
    // later time before the earlier one gives a negative result. The last has seconds beyond 32
    // bits and a result near 4e15, so the sum has to be done in 64 bits.
    const struct {
        timeval later;
        timeval earlier;
        long long micro;
    } cases[] = {
        {{10, 500}, {10, 200}, 300},
        {{11, 100}, {10, 900'000}, 100'100},
        {{10, 0}, {12, 0}, -2'000'000},
        {{4'000'000'000LL, 0}, {0, 1}, 3'999'999'999'999'999LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_diff_micro(c.later, c.earlier), c.micro);
}

}  // namespace
}  // namespace tp
