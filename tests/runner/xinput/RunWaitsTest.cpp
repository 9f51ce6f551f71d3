// The runner's waits on a set-up run: Escape on a scripted keyboard and, once, on the X server's
// keyboard through XTest; the special keys, a box button and a plain duration; the messages shown
// while waiting and the waiting-screen animation.

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/X11Input.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/ExperimentSettings.h"

#include <QImage>

#include "support/XTestKeys.h"

#include <chrono>
#include <thread>

namespace tp {
namespace {

using namespace std::chrono_literals;
using test::experimentNode;
using test::experimentSettings;

constexpr int kUsageReturn = 40;
constexpr int kUsageEscape = 41;
// The runner's own waits sleep and measure on the real clock, which a loaded machine may hold far past
// a wait's end. A wait that must end by itself is checked to end within this: not never, and not
// after a length read in the wrong unit.
constexpr double kEndsWithin = 10.0;

class RunWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        keys = &table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        app.mainDisplay = Dictionary{{"Width", 320}, {"Height", 256}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        run.setWindowFrameClock(&clock);
        ASSERT_EQ(run.initExperiment(experimentNode(experimentSettings()), false), 0);
    }
    void TearDown() override
    {
        if (run.getGLWindow())
            run.restoreDisplay(false);
    }

    // The scripted keyboard holds the key from..to seconds from now.
    void hold(int usage, double from, double to)
    {
        keys->presses = {{usage, from, to}};
        keys->restart();
    }

    test::ScriptedDeviceTable table;
    test::ScriptedSource* keys = nullptr;
    test::FakeRunApplication app;
    // Xvfb has no vertical blank: the run is paced by a fixed-rate refresh.
    FixedRateFrameClock clock{60.0};
    Experiment run;
};

TEST_F(RunWaits, EscapeNotPressedInTimeGivesFalseAfterTheTimeOut)
{
    const MonotonicTime start = MonotonicClock::now();
    EXPECT_FALSE(run.WaitEscape(0.05f));
    const double waited = GetSecsSince(start);
    EXPECT_GE(waited, 0.05);
    EXPECT_LT(waited, kEndsWithin);
}

TEST_F(RunWaits, EscapeCountsOnceItIsReleased)
{
    // Measured from before the script starts: a delay between the two lengthens the wait seen, never
    // shortens it.
    const MonotonicTime start = MonotonicClock::now();
    hold(kUsageEscape, 0.05, 0.15);
    EXPECT_TRUE(run.WaitEscape(2.0f));
    EXPECT_GE(GetSecsSince(start), 0.15);

    hold(kUsageEscape, 0.02, 0.08);
    EXPECT_TRUE(run.checkEscape());
    hold(kUsageEscape, 0.0, 0.05);
    run.WaitEscapeRelease();
    EXPECT_FALSE(run.GetKeyboardHID()->statusKeyboard(64));
}

TEST_F(RunWaits, TheStartMessageWaitsForEscape)
{
    hold(kUsageEscape, 0.05, 0.1);
    EXPECT_TRUE(run.InitWithMessage("Press the ESC key to start."));
    // Escape still held from the start key is let go before the closing message counts.
    const MonotonicTime start = MonotonicClock::now();
    hold(kUsageEscape, 0.0, 0.05);
    keys->presses.push_back({kUsageEscape, 0.1, 0.15});
    EXPECT_TRUE(run.CloseWithMessage("Experiment ended. Press the ESC key."));
    EXPECT_GE(GetSecsSince(start), 0.15);
}

TEST_F(RunWaits, SpecialKeysButtonsAndDurations)
{
    MonotonicTime start = MonotonicClock::now();
    hold(kUsageReturn, 0.03, 0.08);
    run.WaitSpecial();
    EXPECT_GE(GetSecsSince(start), 0.08);

    test::OpenableBoxController box;
    box.script = {{0.05, 1.0, 0x4, 0.05}};
    auto pad = InputOutput::initDevice("Button Box", &box, -1);
    // The wait starts a little after the box's script, so it sees the press a little sooner; it can
    // report no more than the time it took.
    box.start = MonotonicClock::now();
    const double seconds = run.WaitUntilEvent(pad.get());
    const double took = GetSecsSince(box.start);
    EXPECT_GE(seconds, 0.04);
    EXPECT_LE(seconds, took);

    start = MonotonicClock::now();
    run.WaitDuration(0.05f);
    EXPECT_GE(GetSecsSince(start), 0.05);
    EXPECT_LT(GetSecsSince(start), kEndsWithin);
}

TEST_F(RunWaits, ACalibrationPatchStaysUntilEscape)
{
    const float back[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float fore[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const MonotonicTime start = MonotonicClock::now();
    hold(kUsageEscape, 0.05, 0.1);
    run.DisplayPatch(40, back, fore);
    EXPECT_GE(GetSecsSince(start), 0.1);
    // The patch is still in the back buffer (Mesa's software swap copies the frame).
    const QSize size = run.getGLWindow()->size() * run.getGLWindow()->devicePixelRatio();
    unsigned char centre[4] = {0, 0, 0, 0}, corner[4] = {9, 9, 9, 9};
    glReadPixels(size.width() / 2, size.height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glReadPixels(size.width() - 2, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(corner[0], 0);
}

TEST_F(RunWaits, TheLogoTurnsWhileTheTimedWaitLasts)
{
    const QImage logo(paths::resource("images/logo100.gif"));
    ASSERT_EQ(logo.size(), QSize(100, 100));
    run.setupLogoAnimationRenderTimer();
    ASSERT_TRUE(run.isLogoAnimationRunning());
    EXPECT_FALSE(run.WaitEscape(0.05f));
    // The last frame shows the cube lit by the logo in the middle of the black screen (Mesa's
    // software swap copies the frame, so the back buffer still holds it).
    ASSERT_TRUE(run.getGLWindow()->makeCurrent());
    const QSize size = run.getGLWindow()->size() * run.getGLWindow()->devicePixelRatio();
    unsigned char centre[4] = {0, 0, 0, 0}, corner[4] = {9, 9, 9, 9};
    glReadPixels(size.width() / 2, size.height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_GT(int(centre[0]) + centre[1] + centre[2], 0);
    EXPECT_EQ(int(corner[0]) + corner[1] + corner[2], 0);

    run.stopLogoAnimationRenderTimer();
    EXPECT_FALSE(run.isLogoAnimationRunning());
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The two-dimensional drawing coordinates are back: one unit per pixel.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / float(size.width()));
}

TEST(RunWaitsOnTheServerKeyboard, EscapePressedAndReleasedEndsTheWait)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    ASSERT_GE(RegisterHID(), 2);
    {
        test::FakeRunApplication app;
        app.mainDisplay = Dictionary{{"Width", 320}, {"Height", 256}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        Experiment run;
        ASSERT_EQ(run.initExperiment(experimentNode(experimentSettings()), false), 0);
        ASSERT_EQ(run.GetKeyboardHID()->getDeviceProduct(), "Virtual core keyboard");
        const MonotonicTime start = MonotonicClock::now();
        std::thread subject(test::pressKeyLater, XK_Escape, 100ms, 100ms);
        const bool pressed = run.WaitEscape(float(kEndsWithin));
        const double waited = GetSecsSince(start);
        subject.join();
        EXPECT_TRUE(pressed) << "ended by the key, not by the time-out";
        EXPECT_GE(waited, 0.15) << "the wait lasts until the key is released";
        EXPECT_LT(waited, kEndsWithin);
        run.restoreDisplay(false);
    }
    UnregisterHID();
}

}  // namespace
}  // namespace tp
