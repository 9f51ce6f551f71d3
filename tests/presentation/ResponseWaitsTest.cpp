/*
 * Tests the waits that collect a subject's answer from a mouse, keyboard or button box. Scripted
 * devices replay presses at given times while the stepped host clock moves on, so results and
 * elapsed times can be compared to within one poll. A test sets a script, which restarts the
 * script time, then starts a wait and checks what it returns: a reaction time, or kEscaped or
 * kNoResponse. Some tests also check how long the wait lasted, since returning an answer and
 * ending the wait are separate matters.
 */
#include "fakes/FakeInputDevices.h"
#include "model/files/Log.h"
#include "model/parameters/PresentationRecords.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/ResponseWaits.h"
#include "support/SteppedHostClock.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::FakeBoxController;
using test::ScriptedDeviceTable;
using test::ScriptedPress;
using test::ScriptedSource;

constexpr int kLeft = 1, kUsageA = 4, kUsageEscape = 41;
// Seconds far beyond each wait used here: a press or release with this date does not take place.
constexpr double kNever = 1e9;
// The waits run on a stepped host clock: each poll comes exactly one millisecond after the one
// before, so a press is seen at most that late and a wait lasts its length to the poll.
constexpr double kPoll = 0.001;
// One poll, plus a little for rounding in the floating-point seconds.
constexpr double kTolerance = kPoll + 1e-9;

// Provides a scripted mouse and keyboard, opened by name, and a key set that accepts "a". The
// inputs handed to the waits borrow raw pointers to these devices, which the fixture owns until
// the test is over.
class ResponseWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table keeps the source and the fixture keeps its address, so this pointer has to
        // stay valid when the keyboard is added next.
        mouseSource = &table.add(HIDUsage::Mouse, "Mouse");
        keyboardSource = &table.add(HIDUsage::Keyboard, "Keyboard");
        mouse = InputOutput::initWith("Mouse", QString(), -1);
        keyboard = InputOutput::initWith("Keyboard", QString(), -1);
        keys = KeyboardEvent::createKeyboardEvent("a");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // devices without checking them again.
        ASSERT_TRUE(mouse && keyboard && keys);
    }
    // Replaces both scripts and restarts them together. Press times therefore count from this
    // call, and a device given an empty list has nothing pressed.
    void script(std::vector<ScriptedPress> mousePresses, std::vector<ScriptedPress> keyPresses)
    {
        mouseSource->presses = std::move(mousePresses);
        keyboardSource->presses = std::move(keyPresses);
        mouseSource->restart();
        keyboardSource->restart();
    }
    // Describes a wait for the left button with the keyboard as the source of Escape. Tests that
    // answer by other devices overwrite the members they need.
    WaitGenericInputEvent mouseInput(double duration)
    {
        WaitGenericInputEvent input;
        input.inputHID = mouse.get();
        input.escapeHID = keyboard.get();
        input.theDevice = 1;
        input.Event.whichButton = kLeft;
        input.duration = duration;
        return input;
    }

    // Members are destroyed in reverse order, so the opened devices go before the table and the
    // clock they were used with.
    test::SteppedHostClock clock;
    ScriptedDeviceTable table;
    ScriptedSource* mouseSource = nullptr;
    ScriptedSource* keyboardSource = nullptr;
    std::unique_ptr<InputOutput> mouse, keyboard;
    std::shared_ptr<const KeyboardEvent> keys;
};

TEST_F(ResponseWaits, FlagsDecideWhenTheWaitEnds)
{
    const struct {
        const char* name;
        // The flags add up: 1 ends the wait at the answer, 2 at the end of the duration, and 4
        // holds it until the release; with 0 Escape ends it. In the row with 7, the press at 0.05
        // is the result but the wait lasts until the release at 0.20.
        long flags;
        double pressAt, releaseAt, escapeAt, duration;
        double result;      // expected result; >= 0: a reaction time
        double minElapsed;  // the wait lasts at least this long
    } cases[] = {
        {"first response", 3, 0.10, kNever, kNever, 1.0, 0.10, 0.10},
        {"whole duration", 2, 0.10, kNever, kNever, 0.30, 0.10, 0.30},
        {"duration without answer", 3, kNever, kNever, kNever, 0.10, kNoResponse, 0.10},
        {"response only, Escape", 1, kNever, kNever, 0.10, 1.0, kEscaped, 0.10},
        {"Escape only ignores the answer", 0, 0.02, kNever, 0.15, 1.0, kEscaped, 0.15},
        {"wait for the release", 7, 0.05, 0.20, kNever, 1.0, 0.05, 0.20},
        {"same pass: Escape wins", 3, 0.05, kNever, 0.05, 1.0, kEscaped, 0.05},
    };
    for (const auto& c : cases) {
        WaitGenericInputEvent input = mouseInput(c.duration);
        script({{kLeft, c.pressAt, c.releaseAt}}, {{kUsageEscape, c.escapeAt, kNever}});
        const MonotonicTime start = hostClock().now();
        const double result = WaitEventSince(input, std::nullopt, c.flags);
        const double elapsed = hostSecsSince(start);
        // Reaction times may be late by a poll, while kNoResponse and kEscaped are codes and must
        // match exactly.
        if (c.result >= 0.0)
            EXPECT_NEAR(result, c.result, kTolerance) << c.name;
        else
            EXPECT_EQ(result, c.result) << c.name;
        // The comparison works both ways, so a wait that goes on too long fails as well.
        EXPECT_NEAR(elapsed, c.minElapsed, kTolerance) << c.name;
    }
}

TEST_F(ResponseWaits, EscapeEndsAWaitWhoseEscapeDeviceIsTheResponseDevice)
{
    WaitGenericInputEvent input;
    input.inputHID = keyboard.get();
    input.escapeHID = keyboard.get();
    input.theDevice = 2;
    input.Event.whichKeys = keys;
    input.duration = 5.0;
    // The subject answers first; the experimenter's Escape must still end an Escape-only wait.
    script({}, {{kUsageA, 0.02, kNever}, {kUsageEscape, 0.10, kNever}});
    // With flags 0 the "a" at 0.02 must not end the wait, nor may reading it hide the Escape that
    // follows at 0.10 on the same device.
    EXPECT_EQ(WaitEventSince(input, std::nullopt, 0), kEscaped);
    EXPECT_EQ(keyboard->statusKeyboard(64), 1);
    script({}, {});
    keyboard->statusKeyboard(64);
}

TEST_F(ResponseWaits, ReactionTimesCountFromTheReferenceDate)
{
    WaitGenericInputEvent input = mouseInput(1.0);
    const MonotonicTime since = hostClock().now();
    hostClock().sleep(0.1);
    script({{kLeft, 0.05, kNever}}, {});
    // The reference date lies 0.1 before the script starts and the press 0.05 after it, hence
    // 0.15.
    EXPECT_NEAR(WaitEventSince(input, since, 3), 0.15, kTolerance);
}

// The devices are read for their state. A key or button already down when a response window opens
// (the response timing starts, or a wait flushes the device) was pressed before it: it is no answer
// until it has been let go, and the reaction time counts to the next press.
TEST_F(ResponseWaits, AnInputHeldWhenTheWindowOpensAnswersOnlyOncePressedAgain)
{
    constexpr double kOpens = 0.05;  // the window opens this long after the script starts
    // Press times count from the start of the script, results from the opening at 0.05. A second
    // press at 0.20 thus gives 0.15, and a key let go at 0.02 is free to answer at 0.10, which
    // gives 0.05.
    const struct {
        const char* name;
        bool onKeyboard;
        bool flushingWait;  // the window is the pre-stimulus wait's, not the presentation's
        std::vector<ScriptedPress> presses;
        double result;  // from the window's opening
    } cases[] = {
        {"key held throughout", true, false, {{kUsageA, 0.0, kNever}}, kNoResponse},
        {"key let go, then pressed", true, false, {{kUsageA, 0.0, 0.10}, {kUsageA, 0.20, kNever}}, 0.15},
        {"key let go before the window", true, false, {{kUsageA, 0.0, 0.02}, {kUsageA, 0.10, kNever}}, 0.05},
        {"key pressed in the window", true, false, {{kUsageA, 0.08, kNever}}, 0.03},
        {"button held throughout", false, false, {{kLeft, 0.0, kNever}}, kNoResponse},
        {"button let go, then pressed", false, false, {{kLeft, 0.0, 0.10}, {kLeft, 0.20, kNever}}, 0.15},
        {"pre-stimulus wait, key held", true, true, {{kUsageA, 0.0, kNever}}, kNoResponse},
        {"pre-stimulus wait, key pressed again", true, true, {{kUsageA, 0.0, 0.10}, {kUsageA, 0.20, kNever}}, 0.15},
    };
    for (const auto& c : cases) {
        // The window covers script time 0.05 to 0.35, so the presses at 0.20 fall well inside it
        // and a held input lets it run out.
        WaitGenericInputEvent input = mouseInput(0.3);
        if (c.onKeyboard) {
            input.inputHID = keyboard.get();
            // A wait without an escape device must work too.
            input.escapeHID = nullptr;
            input.theDevice = 2;
            input.Event.whichKeys = keys;
        }
        script(c.onKeyboard ? std::vector<ScriptedPress>{} : c.presses,
               c.onKeyboard ? c.presses : std::vector<ScriptedPress>{});
        hostClock().sleep(kOpens);
        double result = 0.0;
        if (c.flushingWait) {
            // Without a reference date this wait flushes the device and counts from its own start,
            // so it opens the window itself.
            result = WaitEventDurationGetInputSince(input, std::nullopt);
        } else {
            // This call opens the window for the presentation. It has to come after the sleep,
            // when a held input is already down, and before the wait that reads the device.
            InitInputTimer(input);
            result = WaitEventSince(input, hostClock().now(), WaitFlags::FirstResponse | WaitFlags::Duration);
        }
        if (c.result >= 0.0)
            EXPECT_NEAR(result, c.result, kTolerance) << c.name;
        else
            EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(ResponseWaits, DurationWaitRunsOutAndReportsTheFirstPress)
{
    WaitGenericInputEvent input = mouseInput(0.25);
    // The second press falls within the duration but does not replace the first: the result stays
    // 0.05 although the wait goes on to 0.25.
    script({{kLeft, 0.05, 0.08}, {kLeft, 0.15, kNever}}, {});
    const MonotonicTime start = hostClock().now();
    EXPECT_NEAR(WaitEventDurationGetInputSince(input, std::nullopt), 0.05, kTolerance);
    EXPECT_NEAR(hostSecsSince(start), 0.25, kTolerance);

    script({}, {{kUsageEscape, 0.05, kNever}});
    EXPECT_EQ(WaitEventDurationGetInputSince(input, std::nullopt), kEscaped);
    script({}, {});
    EXPECT_EQ(WaitEventDurationGetInputSince(mouseInput(0.05), std::nullopt), kNoResponse);
}

TEST_F(ResponseWaits, BoxAnswersWithItsOwnClock)
{
    // Declared before the box, which receives its address, so the controller outlives it.
    FakeBoxController controller;
    auto box = InputOutput::initDevice("Button Box", &controller, 0);
    WaitGenericInputEvent input;
    input.inputHID = box.get();
    input.escapeHID = keyboard.get();
    input.theDevice = 3;
    input.Event.whichButton = 31;
    input.duration = 0.15;
    input.trialalarmperiod = 2.0;
    script({}, {});

    // Starting the timing resets the box's own timer once and hands it the alarm period from the
    // input.
    EXPECT_GE(InitInputTimer(input), 0.0);
    EXPECT_EQ(controller.timerResets, 1);
    EXPECT_EQ(controller.alarmPeriod, 2.0);

    controller.start = hostClock().now();
    // The press comes at 0.05 on the host clock, but the box stamps it 0.321. The two differ on
    // purpose, to show which clock a result comes from.
    controller.script = {{0.05, kNever, 2, 0.321}};
    // Measured on the host clock from this date, the answer would be about 100.05; a result of
    // 0.321 shows that the box's time is used and the date is not.
    const MonotonicTime longAgo = hostClock().now() - std::chrono::seconds(100);
    EXPECT_EQ(WaitEventSince(input, longAgo, 3), 0.321);

    // The controller's start is set again before each wait so that the scripted press lies ahead
    // once more.
    controller.start = hostClock().now();
    EXPECT_EQ(WaitEventDurationGetInputSince(input, longAgo), 0.321);
    EXPECT_EQ(controller.flushes, 0);
    controller.start = hostClock().now();
    controller.script = {{0.05, kNever, 2, 0.321}};
    // With no reference date the box is flushed and the result is host time from the start of the
    // wait, so 0.05 replaces 0.321.
    EXPECT_NEAR(WaitEventDurationGetInputSince(input, std::nullopt), 0.05, kTolerance);
    EXPECT_EQ(controller.flushes, 1);

    controller.start = hostClock().now();
    EXPECT_EQ(WaitBBoxUntilEventSince(box.get(), 1, 31, nullptr, longAgo), 0.321);
    WaitGenericInputEvent none;
    // An input without a device gives -1.0, which callers can tell from the non-negative value of
    // a started timer.
    EXPECT_EQ(InitInputTimer(none), -1.0);
}

TEST_F(ResponseWaits, DeviceWaitsHoldUntilReleaseWithTerminateFive)
{
    script({{kLeft, 0.03, 0.20}}, {});
    const MonotonicTime start = hostClock().now();
    // The result is the time of the press at 0.03, yet the call returns only after the release at
    // 0.20.
    EXPECT_NEAR(WaitMouseUntilEvent(mouse.get(), kTerminateOnRelease, kLeft, keyboard.get()), 0.03,
                kTolerance);
    EXPECT_NEAR(hostSecsSince(start), 0.20, kTolerance);

    script({}, {{kUsageA, 0.03, 0.05}});
    // With 1 the press itself ends the wait. The null argument leaves out a separate escape
    // device, and the next wait shows that Escape on the response keyboard still works.
    EXPECT_NEAR(WaitKeyboardUntilEvent(keyboard.get(), 1, *keys, nullptr), 0.03, kTolerance);
    script({}, {{kUsageEscape, 0.03, kNever}});
    EXPECT_EQ(WaitKeyboardUntilEvent(keyboard.get(), 1, *keys, nullptr), kEscaped);
    script({}, {});
    keyboard->statusKeyboard(64);

    script({{kLeft, 0.03, kNever}}, {});
    EXPECT_NEAR(WaitEventDurationGetMouse(mouse.get(), kLeft, 0.1), 0.03, kTolerance);
    script({}, {{kUsageA, 0.03, kNever}});
    EXPECT_NEAR(WaitEventDurationGetKeyboard(keyboard.get(), *keys, 0.1), 0.03, kTolerance);
}

TEST_F(ResponseWaits, UnsupportedDeviceCodesAreReported)
{
    WaitGenericInputEvent input = mouseInput(1.0);
    // No device has the tag 9. The waits must come back with kNoResponse and a log entry instead
    // of polling for an answer that cannot come.
    input.theDevice = 9;
    LogCapture log;
    EXPECT_EQ(WaitEventSince(input, std::nullopt, 1), kNoResponse);
    EXPECT_TRUE(log.contains("Device 9 not supported yet by WaitEventSince"));
    WaitInputRelease(input);
    EXPECT_TRUE(log.contains("Device 9 not supported yet by WaitInputRelease"));
    EXPECT_EQ(WaitUntilEventSince(input, std::nullopt, 1), kNoResponse);
    EXPECT_TRUE(log.contains("Error in WaitUntilEventSince: device tag 9 not recognized!"));
}

}  // namespace
}  // namespace tp
