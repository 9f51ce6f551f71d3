// The response wait of a trial on a real stimulus window: a key injected through XTest on the X
// server's keyboard, a scripted game pad and a scripted keyboard for Escape in the window's devices.
// Only one test injects a key, one that no other test of the shared server uses.

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "model/files/Log.h"
#include "presentation/clock/HostClock.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"
#include "support/SteppedHostClock.h"

#include "support/XTestKeys.h"

#include <chrono>
#include <thread>

namespace tp {
namespace {

using test::ScriptedSource;
using namespace std::chrono_literals;

constexpr int kWaitUsageEscape = 41;
constexpr double kNever = 1e9;

class TrialResponseWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        ASSERT_GE(RegisterHID(), 2);
        pad = addScripted(HIDUsage::GamePad, "Gamepad", "Pad", padSource);
        escapePad = addScripted(HIDUsage::Keyboard, "Keyboard", "Escape Pad", escapeSource);
        window = GLWindow::initWithFrameWindow(QRect(0, 0, 64, 64), 0, 0);
        ASSERT_NE(window, nullptr);
        keyboardIndex = window->AddIO("Keyboard", QString(), -1);  // the X server's, registered first
        padIndex = window->AddIO("Gamepad", pad->productName(), -1);
        escape = InputOutput::initWith("Keyboard", escapePad->productName(), -1);
        ASSERT_GE(keyboardIndex, 0);
        ASSERT_GE(padIndex, 0);
        ASSERT_NE(escape, nullptr);
        ASSERT_EQ(window->GetIOProductAtIndex(unsigned(keyboardIndex)), "Virtual core keyboard");
        trial.setWindow(window.get());
        GetSecsSinceStartTime();
    }
    void TearDown() override
    {
        escape.reset();
        window.reset();
        UnregisterHID();
    }
    std::unique_ptr<HIDDeviceRecord> addScripted(long usage, const QString& type, const QString& product,
                                                 ScriptedSource*& source)
    {
        auto device = test::makeScriptedDevice(usage, product, source);
        inputDeviceTable().addInputDevice(type, device->productName(), device.get());
        return device;
    }
    void useKeyboard(const char* keys)
    {
        trial.setIoIndex(keyboardIndex);
        trial.setTheDevice(2);
        trial.setKeysEvent(KeyboardEvent::createKeyboardEvent(keys));
    }

    ScriptedSource* padSource = nullptr;
    ScriptedSource* escapeSource = nullptr;
    std::unique_ptr<HIDDeviceRecord> pad, escapePad;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<InputOutput> escape;
    int keyboardIndex = -1, padIndex = -1;
    stimulusTrial trial;
};

TEST_F(TrialResponseWait, KeyResponseTimeCountsFromTheReferenceDate)
{
    useKeyboard("q");
    // The reference date lies 0.2 s before the wait starts; the key comes 0.15 s into it. A loaded
    // machine may press it late, so the response time is bounded by order: no earlier than the press
    // was sent, no later than the wait ended.
    const double since = GetSecsSinceStartTime() - 0.2;
    const MonotonicTime start = MonotonicClock::now();
    MonotonicTime sent{};
    std::thread subject([&sent] {
        test::XTestInjector injector;
        std::this_thread::sleep_for(150ms);
        sent = MonotonicClock::now();
        injector.key(XK_q, true);
        std::this_thread::sleep_for(100ms);
        injector.key(XK_q, false);
    });
    const double rt = trial.WaitResponseWithEscape(escape.get(), since);
    const double ended = GetSecsSinceStartTime();
    const double waited = GetSecsSince(start);
    subject.join();
    EXPECT_GT(rt, 0.33);
    EXPECT_GE(rt, GetSecsSinceStartTimeForDate(sent) - since);
    EXPECT_LE(rt, ended - since);
    EXPECT_GE(waited, 0.24) << "the wait lasts until the key is released";
}

TEST_F(TrialResponseWait, GamePadIsWaitedOnWithItsOwnMask)
{
    trial.setIoIndex(padIndex);
    trial.setTheDevice(4);
    trial.setTheGamingEvent(0x1);
    trial.setTheMouseEvent(0x2);  // not the mask of a game pad
    // The scripted pad and the wait run on a stepped host clock: the times are exact under any load.
    test::SteppedHostClock host;
    padSource->presses = {{2, 0.02, 0.08}, {1, 0.15, 0.2}};
    padSource->restart();
    const double rt = trial.WaitResponseWithEscape(escape.get(), hostSecsSinceStartTime());
    EXPECT_GT(rt, 0.13);
    EXPECT_LT(rt, 0.4);
}

TEST_F(TrialResponseWait, EscapeEndsTheWait)
{
    // The pad never answers; keys injected by tests running beside this one cannot either.
    trial.setIoIndex(padIndex);
    trial.setTheDevice(4);
    trial.setTheGamingEvent(0x1);
    escapeSource->presses = {{kWaitUsageEscape, 0.05, kNever}};
    escapeSource->restart();
    EXPECT_EQ(trial.WaitResponseWithEscape(escape.get(), GetSecsSinceStartTime()), -2.0);
}

TEST_F(TrialResponseWait, AnUnknownDeviceKindIsRefused)
{
    trial.setTheDevice(7);
    LogCapture log;
    EXPECT_EQ(trial.WaitResponseWithEscape(escape.get(), GetSecsSinceStartTime()), -1.0);
    EXPECT_EQ(log.lines(), QStringList{"Error in WaitResponseWithEscapeSinceStart: device tag 7 not recognized!"});
}

}  // namespace
}  // namespace tp
