// The stimulus window on Xvfb and Mesa: framed and full-screen forms, refused formats, clearing with
// every tag (read back), and the window's lists and settings.

#include <epoxy/gl.h>

#include "fakes/FakeInputDevices.h"
#include "model/files/Log.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/GLCaps.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/window/GLWindow.h"
#include "support/presentation/PresentationStateFields.h"

#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <algorithm>
#include <array>

namespace tp {
namespace {

using Rgb = std::array<int, 3>;

Rgb pixelAt(int x, int y)
{
    // Drawing that has not been swapped is in the back buffer. Naming it here keeps the result
    // independent of the read buffer chosen by earlier code.
    glReadBuffer(GL_BACK);
    // One GL_RGBA pixel takes four bytes, though alpha is left out of the result.
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Also leaves its colour behind as the OpenGL clear colour. A test that wants to tell a later
// clearing from this fill must call glClearColor again afterwards.
void fillBackBuffer(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

struct CurrentMode {
    float width = 0, height = 0;
    int rate = 0;
};
CurrentMode currentMode()
{
    // Init runs at each call, so that a test can compare the mode before and after a window has
    // used the display.
    displays.Init();
    const Dictionary mode = displays.CurrentModeDictionary(0).toDictionary();
    return {float(mode.intValue("Width")), float(mode.intValue("Height")),
            int(effectiveRefreshRate(mode.doubleValue("RefreshRate")))};
}

class FramedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = GLWindow::initWithFrameWindow(QRect(0, 0, 160, 120), 0, 0);
        ASSERT_NE(window, nullptr);
        // The viewport and the 2D setup below act on the current context, so the window's context
        // has to be current first.
        ASSERT_TRUE(window->makeCurrent());
        glViewport(0, 0, 160, 120);
        init2DOpenGL(0);
    }
    void TearDown() override
    {
        // A test may have closed the window already, and SetUp may have failed to open it. The 2D
        // state is closed only when there is a context to close it in.
        if (window && window->makeCurrent())
            close2DOpenGL(0);
    }
    // Owned through a pointer so that a test can close the window early with reset.
    std::unique_ptr<GLWindow> window;
};

TEST_F(FramedWindow, OpensWithTheRequestedFormatAndState)
{
    EXPECT_FALSE(window->isFullScreen());
    const QSurfaceFormat format = window->OpenGLContext()->format();
    // Only the core profile is ruled out, because a context below OpenGL 3.2 reports no profile at
    // all.
    EXPECT_EQ(format.profile() == QSurfaceFormat::CoreProfile, false);
    // Lower bounds, since a driver may give more bits than were asked for.
    EXPECT_GE(format.alphaBufferSize(), 8);
    EXPECT_GE(format.depthBufferSize(), 16);
    EXPECT_EQ(ChromaticMode, 0);
    EXPECT_EQ(TextureMapping, kGLLinear);
    EXPECT_EQ(window->getFixationMark().fixmark, 'O');
    EXPECT_EQ(window->getGLSize(), QSizeF(0, 0));
}

TEST_F(FramedWindow, FrameLoopsUseTheClockOfTheOpenWindowUntilItCloses)
{
    FrameClock* clock = currentFrameClock();
    ASSERT_NE(clock, nullptr);
    window->makeCurrent();
    const MonotonicTime before = MonotonicClock::now();
    clock->swapBuffers();
    // The refresh that shows the swap cannot lie before the moment at which the swap was
    // requested.
    EXPECT_GE(clock->waitForRefresh(), before);
    // Closing the window must also withdraw its clock from the frame loops. The pointer taken
    // above is not used after this line.
    window.reset();
    EXPECT_EQ(currentFrameClock(), nullptr);
}

TEST_F(FramedWindow, ClearsWithEachTag)
{
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    fillBackBuffer(1, 0, 0);
    // Without the swap tag there is no time to report, so the return value is 0.0. The null colour
    // leaves the red fill as it was.
    EXPECT_EQ(window->ClearStimuluswithBackColor(nullptr, 0), 0.0);
    EXPECT_EQ(pixelAt(80, 60), (Rgb{255, 0, 0}));

    EXPECT_EQ(window->ClearStimuluswithBackColor(green, 0), 0.0);
    EXPECT_EQ(pixelAt(80, 60), (Rgb{0, 255, 0}));

    // The returned time counts seconds since the start, so it must fall between two readings of
    // that same count taken around the call.
    const double before = GetSecsSinceStartTime();
    const double swapped = window->ClearStimuluswithBackColor(green, ClearTag::Swap);
    EXPECT_GE(swapped, before);
    EXPECT_LE(swapped, GetSecsSinceStartTime());

    // Tag 16 clears again after the swap with the same colour; tag 64 does nothing in a window.
    fillBackBuffer(1, 0, 0);
    // The fill is red and the clear colour is now blue, so the pixel can turn blue only through a
    // clearing made inside the call.
    glClearColor(0, 0, 1, 1);
    window->ClearStimuluswithBackColor(nullptr, ClearTag::Swap | ClearTag::ClearAfterSwap | ClearTag::KeepFrame);
    EXPECT_EQ(pixelAt(80, 60), (Rgb{0, 0, 255}));
}

// The swap of a clearing is timed as the frame loop times its frames: by the frame clock in use, at
// the refresh that shows it, not when the swap call returns.
TEST_F(FramedWindow, ClearingSwapsAreStampedByTheFrameClock)
{
    FixedRateFrameClock clock(60.0);
    // The clock keeps its own time but still swaps the real window through this callback.
    clock.setBufferSwap([this] { window->swapBuffers(); });
    FrameClock* windowClock = currentFrameClock();
    setCurrentFrameClock(&clock);
    const float black[4] = {0, 0, 0, 1};
    const double first = window->ClearStimuluswithBackColor(black, ClearTag::Swap);
    const double second = window->ClearStimuluswithBackColor(black, ClearTag::Swap);
    // Put back before ASSERT_EQ, which leaves the test at once when it fails. The global would
    // otherwise go on pointing at the local clock after its end.
    setCurrentFrameClock(windowClock);
    // Fatal on purpose: the next check reads the first stamp, which exists only if the swaps went
    // through this clock.
    ASSERT_EQ(clock.swapCount(), 2);
    // Compared exactly, because both sides convert the same stamp in the same way.
    EXPECT_EQ(first, GetSecsSinceStartTimeForDate(clock.timeStamps()[0]));
    // At 60 Hz the stamps lie 1/60 s, about 16.67 ms, apart, however quickly the two calls follow
    // each other.
    EXPECT_NEAR(second - first, 1.0 / 60.0, 1e-9);
}

// A display without a vertical retrace is paced on the grid of its nominal period: frames come one
// period apart, and a frame whose swap misses its slot is shown at the next free one, late by whole
// periods as on a real display.
TEST_F(FramedWindow, APacedClockKeepsItsGridAndShowsALateFrameAtTheNextSlot)
{
    // 100 Hz gives a period of 10 ms, the 0.01 by which periods divides: 30 ms between two stamps
    // counts as 3.0.
    PacedFrameClock clock(window->OpenGLContext(), window.get(), 100.0);
    const auto present = [&clock] {
        clock.swapBuffers();
        return clock.waitForRefresh();
    };
    const auto periods = [](MonotonicTime from, MonotonicTime to) {
        return std::chrono::duration<double>(to - from).count() / 0.01;
    };
    // A busy machine may make a frame late by itself: every stamp stays on the grid all the same.
    const auto onTheGrid = [](double count) { return std::abs(count - std::round(count)) < 1e-6; };
    const MonotonicTime first = present();
    const MonotonicTime second = present();
    EXPECT_TRUE(onTheGrid(periods(first, second)));
    EXPECT_GE(periods(first, second), 1.0 - 1e-6);
    // waitForRefresh returns only when the slot has come, so the present time cannot be earlier
    // than the stamp.
    EXPECT_GE(MonotonicClock::now(), second);
    // 25 ms of drawing: the slots at 10 and 20 ms are gone, the frame waits for a later one.
    WaitSecs(0.025);
    // Taken when the drawing is over, so that the last check can rule out a stamp from a slot that
    // passed while the frame was still being drawn.
    const MonotonicTime drawn = MonotonicClock::now();
    const MonotonicTime late = present();
    EXPECT_TRUE(onTheGrid(periods(second, late)));
    // The first slot left after 25 ms is the one at 30 ms, three periods on. It is a lower bound
    // because a busy machine may miss that slot too.
    EXPECT_GE(periods(second, late), 3.0 - 1e-6);
    EXPECT_GE(late, drawn);
}

TEST_F(FramedWindow, DrawsAtMostOneFixationMark)
{
    const float black[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    // Both marks get the same colour, so images of the two can differ only through what is drawn:
    // the first mark is still the default 'O', the other an 'X'.
    window->setFixationColor(white);
    window->setPreFixationColor(white);
    window->setPreFixationMark('X');
    // Returns all the pixels of the cleared window, 160 * 120 * 4 = 76800 bytes. The tags passed
    // below hold no swap, so the marks are still in the back buffer when it is read.
    const auto image = [&](long tag) {
        window->ClearStimuluswithBackColor(black, tag);
        std::vector<unsigned char> pixels(160 * 120 * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    const auto blank = image(0);
    const auto main = image(ClearTag::FixationMark);
    EXPECT_NE(main, blank);
    // With both tags set the picture equals that of the main mark alone, pixel for pixel: the main
    // mark wins and the other is not drawn over it.
    EXPECT_EQ(image(ClearTag::FixationMark | ClearTag::PreFixationMark), main);
    EXPECT_NE(image(ClearTag::PreFixationMark), main);
}

TEST_F(FramedWindow, KeepsSettingsListsAndBookings)
{
    const float red[4] = {1, 0, 0, 1};
    window->setFixationColor(red);
    EXPECT_EQ(window->getFixationMark().fixmarkcolor, window->getSecondFixationMark().fixmarkcolor);
    const float blue[4] = {0, 0, 1, 1};
    window->setFixationColor(blue);
    // The blue component reads 1.0 only if the second mark follows the colour set last and did not
    // keep the earlier red.
    EXPECT_EQ(window->getSecondFixationMark().fixmarkcolor[2], 1.0f);

    // The maximum remembers the highest booking: after 5 and then 3 it is still 5.
    window->setUsedTextureMemory(5);
    window->setUsedTextureMemory(3);
    EXPECT_EQ(window->getMaxUsedTextureMemory(), 5u);
    // Booking 0 also resets the maximum, so the following 2 becomes the new highest value instead
    // of staying below the old 5.
    window->setUsedTextureMemory(0);
    window->setUsedTextureMemory(2);
    EXPECT_EQ(window->getMaxUsedTextureMemory(), 2u);
    EXPECT_EQ(window->getUsedTextureMemory(), 2u);
    // Bookings and the display's memory beyond 4 GB keep their size.
    window->setUsedTextureMemory(std::uint64_t(5) << 30);
    // 5 << 30 is 5368709120, more than the 4294967295 that 32 bits can hold.
    EXPECT_EQ(window->getUsedTextureMemory(), std::uint64_t(5) << 30);
    // toLongLong gives 0 for a string that holds no number, so an unknown memory size leads to the
    // branch without a limit. A known size goes from megabytes back to bytes.
    const long long megabytes = textureVRAMForDisplay(unsigned(window->getDisplayIndex())).toLongLong();
    EXPECT_EQ(window->getAvailableTextureMemory(),
              megabytes > 0 ? std::uint64_t(megabytes) << 20 : std::numeric_limits<std::uint64_t>::max())
        << "a driver that does not tell its memory sets no limit";
    window->setUsedTextureMemory(0);

    // Both values have to be set before initFrameStatistics, after which the threshold is their
    // product: 1.5 * 0.01 s = 0.015 s.
    window->setPrecisionFrameDuration(1.5f);
    window->setFrameDuration(0.01f);
    window->initFrameStatistics();
    EXPECT_NEAR(FrameStatistics.threshold, 0.015, 1e-6);

    test::FakeBoxController box;
    test::ScriptedDeviceTable table;
    table.add(HIDUsage::Mouse, "Mouse");
    // The scripted table holds a mouse and no keyboard. The mouse gets index 0, asking for it
    // again returns the same 0 instead of a second entry, and the keyboard gives -1.
    EXPECT_EQ(window->AddIO("Mouse", QString(), -1), 0);
    EXPECT_EQ(window->AddIO("Mouse", QString(), -1), 0);
    EXPECT_EQ(window->AddIO("Keyboard", QString(), -1), -1);
    // Devices of both kinds share one list, so the box comes after the mouse at index 1.
    EXPECT_EQ(window->AddNonHIDIO("Button Box", &box, 0), 1);
    EXPECT_EQ(window->GetIONameAtIndex(1), "Button Box");
    EXPECT_EQ(window->GetIOProductAtIndex(0), "Pad");
    // Two devices fill the indexes 0 and 1; the next index gives null.
    EXPECT_EQ(window->GetIOAtIndex(2), nullptr);
    EXPECT_EQ(window->getIOIndexForDeviceType("Button Box"), 1);
    EXPECT_EQ(window->getIOIndexForDeviceType(QString()), -1);
    // Captured only from here, so that the message belongs to the unknown name and not to the null
    // name asked for before it.
    LogCapture log;
    EXPECT_EQ(window->getIOIndexForDeviceType("Keypad"), -1);
    EXPECT_TRUE(log.contains("Error: was looking for 'Keypad' in:"));

    const int first = window->AddFont("Helvetica", 24);
    EXPECT_EQ(first, 0);
    // A font is identified by its name and size together: the same pair returns its old index,
    // while another size of the same font takes a new one.
    EXPECT_EQ(window->AddFont("Helvetica", 24), first);
    EXPECT_EQ(window->AddFont("Helvetica", 36), 1);
    EXPECT_EQ(window->getFontSizeAtIndex(1), 36.0f);
    EXPECT_EQ(window->getFontAtIndex(2), nullptr);
    // unsigned(-1) is the largest index there is, as a failed lookup would give it, and it must
    // yield size 0 instead of a read past the list.
    EXPECT_EQ(window->getFontSizeAtIndex(unsigned(-1)), 0.0f);
}

TEST_F(FramedWindow, TextureGammaValuesAreSetWithOrWithoutReset)
{
    // The first element is the gamma and the second the gain.
    const double red[2] = {2.2, 0.9};
    LogCapture log;
    EXPECT_EQ(window->setDisplayTransfer(red, nullptr, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(redCorrectedGammaValue, 2.2f);
    EXPECT_FLOAT_EQ(redCorrectedGainValue, 0.9f);
    // No values were passed for green, so it stands at the neutral 1.0.
    EXPECT_EQ(greenCorrectedGammaValue, 1.0f);
    // The message puts the gain before the gamma, the reverse of the order in the array.
    EXPECT_TRUE(log.contains("Red Gamma = (0.900000,2.200000)"));
    window->setDisplayTransfer(nullptr, nullptr, nullptr, 0);
}

TEST_F(FramedWindow, PresentationInfoComesFromTheTrialAndTheWindow)
{
    test::FakeBoxController box;
    ASSERT_EQ(window->AddNonHIDIO("Button Box", &box, 0), 0);
    const float white[4] = {1, 1, 1, 1};
    window->setFixationColor(white);
    window->setFixationPosition(10, -5);
    window->setFixationDuration(0.25f);
    window->setFixationProbability(0.5f);
    window->setPostFixationMark('+');
    window->setRelativeIOTiming(0.3f);
    window->setPrecisionFrameDuration(1.2f);

    // The trial refers to the box by its index in the window's list, so the device has to be added
    // before the settings are used.
    TrialPresentationSettings trial;
    trial.window = window.get();
    trial.ioIndex = 0;
    trial.theDevice = 3;
    trial.theBBoxEvent = 0x102;
    trial.FrameDuration = 0.0125f;
    trial.TempDuration = 1.5f;
    trial.terminate = 2;
    trial.collection = 1;
    trial.waitRelease = true;
    WaitGenericInputEvent input;
    // The input starts with values that differ from the expected results. This shows which fields
    // setPresentationInfo writes: multiple goes from 3 to 0 and timelimited from 9 to -1, while
    // ioIndex and escapeHID keep what they had.
    input.escapeHID = window->GetIOAtIndex(0);
    input.ioIndex = 7;
    input.multiple = 3;
    input.timelimited = 9;
    TimingInfo timing;
    FixationInfo fixation;
    setPresentationInfo(trial, input, timing, fixation, 1);

    EXPECT_EQ(input.inputHID, window->GetIOAtIndex(0));
    EXPECT_EQ(input.Event.whichButton, 0x102);
    EXPECT_EQ(input.terminate, 2);
    EXPECT_TRUE(input.waitRelease);
    EXPECT_TRUE(input.RT);
    EXPECT_EQ(input.multiple, 0);
    EXPECT_EQ(input.timelimited, -1.0);
    EXPECT_EQ(input.ioIndex, 7);  // not written
    EXPECT_EQ(input.escapeHID, window->GetIOAtIndex(0));
    // The expected value is the float 0.0125f widened to double, because the setting passed
    // through a float. The double 0.0125 is a slightly different number; 1.5 is exact in both
    // types.
    EXPECT_DOUBLE_EQ(timing.frameDuration, 0.0125f);
    EXPECT_DOUBLE_EQ(timing.tempDuration, 1.5);
    EXPECT_FLOAT_EQ(timing.relativeIOTiming, 0.3f);
    EXPECT_FLOAT_EQ(timing.precisionFrameDuration, 1.2f);
    // The main mark was not set in this test and keeps its default, while its colour is the one
    // stored in the window.
    EXPECT_EQ(fixation.fixationMark.fixmark, 'O');
    EXPECT_EQ(fixation.fixationMark.fixmarkcolor, window->getFixationColor());
    EXPECT_EQ(fixation.postFixationMark.fixmark, '+');
    EXPECT_EQ(fixation.fixationXPos, 10.0f);
    EXPECT_EQ(fixation.fixationYPos, -5.0f);
    EXPECT_EQ(fixation.fixationProbability, 0.5f);

    // A device number that is not known is reported in the log, and the button of the previous
    // call stays in place.
    trial.theDevice = 8;
    LogCapture log;
    setPresentationInfo(trial, input, timing, fixation, 0);
    EXPECT_TRUE(log.contains("Input Device 8 not valid in setPresentationInfo!"));
    EXPECT_EQ(input.Event.whichButton, 0x102);

    ControlSettingsInfo settings;
    settings.terminate = 1;
    settings.ioIndex = 0;
    settings.theDevice = 3;
    // The log shows this event by the button's name, not by its number.
    settings.theBBoxEvent = 16;
    settings.loopwhilewaiting = true;
    logControlSettingsInfo(settings, *window, 2.0f);
    EXPECT_TRUE(log.contains("\tTerminate on Button Box (io #0) and loop while waiting"));
    EXPECT_TRUE(log.contains("\tBy pressing Bottom Button"));
}

// A format that cannot be met gives a null window and a reason in the log, so a caller has to
// check the pointer before using it.
TEST(GLWindowForms, RefusedPixelFormatGivesNoWindow)
{
    LogCapture log;
    const Dictionary tooManySamples{{"GL_ARB_multisample", true}, {"FSAABuffers", "1"}, {"FSAASamples", "64"}};
    EXPECT_EQ(GLWindow::initWithFrameWindow(QRect(0, 0, 64, 64), 0, tooManySamples, 0), nullptr);
    EXPECT_TRUE(log.contains("Error in initWithFramenew: Cannot create NSOpenGLPixelFormat"));
}

TEST(GLWindowForms, FramedStereoFallsBackToTheBlueLine)
{
    LogCapture log;
    auto window = GLWindow::initWithFrameWindow(QRect(0, 0, 64, 64), 0, 2);
    ASSERT_NE(window, nullptr);
    // Whether stereo buffers exist depends on the driver, so both outcomes are accepted: the
    // requested mode 2 stays, or it becomes 4 with a message. In either case the window itself
    // must open.
    if (window->OpenGLContext()->format().stereo())
        EXPECT_EQ(RenderingMode, 2);
    else {
        EXPECT_EQ(RenderingMode, 4);
        EXPECT_TRUE(log.contains("Falling back on Blue-Line technique"));
    }
    // RenderingMode is a global that outlives the window, so it goes back to 0 for the tests that
    // follow.
    RenderingMode = 0;
}

TEST(GLWindowForms, FullScreenOpensClearsAndRestoresTheDisplay)
{
    // The window asks for the mode already in use, which the display is sure to offer. The same
    // values serve at the end to show that the mode was kept.
    const CurrentMode mode = currentMode();
    ASSERT_GT(mode.width, 0);
    auto window = GLWindow::initWithFullScreenAtResolution(QSizeF(mode.width, mode.height), mode.rate, 0, 32,
                                                          10, 0, std::nullopt);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(displays.isCaptured(0));
    EXPECT_EQ(TextureMapping, kGLNearest);
    EXPECT_EQ(window->getGLSize(), QSizeF(mode.width, mode.height));
    ChromaticMode = 0;

    // Tag 64 keeps the cleared frame across the swap and the clear after it.
    ASSERT_TRUE(window->makeCurrent());
    glViewport(0, 0, int(mode.width), int(mode.height));
    // The fill is red and the clear colour blue, so a red pixel at the end shows that no clearing
    // with the current colour reached the kept frame. The same tags give blue in a framed window.
    fillBackBuffer(1, 0, 0);
    glClearColor(0, 0, 1, 1);
    window->ClearStimuluswithBackColor(nullptr, ClearTag::Swap | ClearTag::ClearAfterSwap | ClearTag::KeepFrame);
    EXPECT_EQ(pixelAt(10, 10), (Rgb{255, 0, 0}));

    // The display is released and the window destroyed before the capture and the mode are looked
    // at again.
    window->closeFullScreen();
    window.reset();
    EXPECT_FALSE(displays.isCaptured(0));
    const CurrentMode after = currentMode();
    EXPECT_EQ(after.width, mode.width);
    EXPECT_EQ(after.height, mode.height);
}

TEST(GLWindowForms, FailedFullScreenLeavesNothingCaptured)
{
    // Read before both attempts, so the comparison at the end covers the two ways of failing
    // together.
    const CurrentMode mode = currentMode();
    LogCapture log;
    // No display mode measures 123 by 45, so this attempt already ends at the mode switch.
    EXPECT_EQ(GLWindow::initWithFullScreenAtResolution(QSizeF(123, 45), mode.rate, 0, 32, 0, 0, std::nullopt),
              nullptr);
    EXPECT_TRUE(log.contains("Cannot switch to requested mode (SetDisplayMode failed)"));
    // 32 bits per gun are more than the server's visuals offer: the context is refused.
    EXPECT_EQ(GLWindow::initWithFullScreenAtResolution(QSizeF(mode.width, mode.height), mode.rate, 0, 128, 0, 0,
                                                       std::nullopt),
              nullptr);
    EXPECT_TRUE(log.contains("Error in initWithFullScreenAtResolution: Cannot create NSOpenGLPixelFormat"));
    // The second attempt asks for the current mode and fails only at the pixel format, later than
    // the first. The display must be free again after that path too.
    EXPECT_FALSE(displays.isCaptured(0));
    const CurrentMode after = currentMode();
    EXPECT_EQ(after.width, mode.width);
    EXPECT_EQ(after.height, mode.height);
}

TEST(GLSettings, ReadFromTheSettingsDictionary)
{
    // Without GL_ARB_multisample the other entries are ignored and all the fields stay 0. The
    // second case fills every field, the third shows that a technique and a quality are taken
    // without buffers or samples, and the last that an unknown technique gives 0. 0x1102 and
    // 0x1101 are OpenGL's values for GL_NICEST and GL_FASTEST.
    const struct {
        Dictionary settings;
        GLSettings expected;
    } cases[] = {
        {Dictionary{{"FSAABuffers", "1"}, {"FSAASamples", "4"}}, {0, 0, 0, 0}},
        {Dictionary{{"GL_ARB_multisample", true}, {"FSAABuffers", "1"}, {"FSAASamples", "4"},
                    {"FSAATechniqueHint", "Multisampling"}, {"FSAAQualityHint", "GL_NICEST"}},
         {1, 4, 59, 0x1102}},
        {Dictionary{{"GL_ARB_multisample", true}, {"FSAATechniqueHint", "Alpha blending"},
                    {"FSAAQualityHint", "GL_FASTEST"}},
         {0, 0, 61, 0x1101}},
        {Dictionary{{"GL_ARB_multisample", true}, {"FSAATechniqueHint", "Other"}}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const GLSettings got = createGLSettings(c.settings);
        EXPECT_EQ(got.sampleBuffers, c.expected.sampleBuffers);
        EXPECT_EQ(got.samples, c.expected.samples);
        EXPECT_EQ(got.techniqueAttribute, c.expected.techniqueAttribute);
        EXPECT_EQ(got.qualityHint, c.expected.qualityHint);
    }
    // No dictionary at all behaves like one without multisampling.
    EXPECT_EQ(createGLSettings(std::nullopt).samples, 0);
}

}  // namespace
}  // namespace tp
