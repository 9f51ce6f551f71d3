// The control settings of a run on a real stimulus window: fixation marks, colours, font textures
// and position, the next-trial input, and the mouse position published in degrees.

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/ExperimentSettings.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::deviceEntry;
using test::experimentNode;
using test::experimentSettings;

// Each test starts with a run already initialised from a complete settings dictionary, with a
// scripted keyboard and mouse and a fake button box behind it. A test changes entries of that
// dictionary, hands it whole to the same run through apply(), and reads the outcome from the
// window, the run's variables or the log. Entries changed earlier in a test therefore stay in
// force for its later steps.
class ControlSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns before the run is initialised, so window stays null; the test body is
        // then not run, but TearDown still is.
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        // The source's address is kept so that a test can move the pointer later.
        mouse = &table.add(HIDUsage::Mouse, "Mouse", "Pointer");
        app.mainDisplay = Dictionary{{"Width", 320}, {"Height", 256}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        app.addDevice("Pad 1", &box);
        run.setWindowFrameClock(&clock);
        settings = experimentSettings();
        // The mouse is left out of this list, yet the next-trial tests still expect it to be found
        // by name.
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)"), deviceEntry("Button Box", "Pad 1")});
        ASSERT_EQ(run.initExperiment(experimentNode(settings), false), 0);
        window = run.getGLWindow();
    }
    void TearDown() override
    {
        // There may be no window to restore, because TearDown also follows a skipped or failed
        // SetUp.
        if (run.getGLWindow())
            run.restoreDisplay(false);
    }

    // Gives the set-up's result code: the tests below expect 0 for accepted settings, 4 for a
    // missing colour or mark and 5 for a next-trial device that is not found.
    int apply() { return run.setControlSettings(experimentNode(settings)); }

    test::ScriptedDeviceTable table;
    test::ScriptedSource* mouse = nullptr;
    test::FakeRunApplication app;
    // Xvfb has no vertical blank: the run is paced by a fixed-rate refresh.
    FixedRateFrameClock clock{60.0};
    test::OpenableBoxController box;
    Dictionary settings;
    // Declared after the clock, whose address it is given, so that it is destroyed first.
    Experiment run;
    GLWindow* window = nullptr;
};

TEST_F(ControlSettings, FixationMarksTakeOneOrTwoCharacters)
{
    struct Case {
        const char* text;
        char main;
        char second;
    };
    // A missing character becomes a blank and a third one is dropped. The empty text comes after
    // "+xy" on the same run, so its blanks also show that the earlier '+' and 'x' are not left
    // behind.
    const Case cases[] = {{"+", '+', ' '}, {"+x", '+', 'x'}, {"+xy", '+', 'x'}, {"", ' ', ' '}};
    for (const Case& c : cases) {
        settings.setValue("FixationMark", c.text);
        ASSERT_EQ(apply(), 0) << c.text;
        EXPECT_EQ(window->getFixationMark().fixmark, c.main) << c.text;
        EXPECT_EQ(window->getSecondFixationMark().fixmark, c.second) << c.text;
    }
    EXPECT_FALSE(run.IsError());

    // Unlike the main mark, this one takes a single character: "ab" is replaced by '?' and logged,
    // but the set-up still succeeds.
    settings.setValue("PreFixationMark", "ab");
    LogCapture log;
    ASSERT_EQ(apply(), 0);
    EXPECT_EQ(window->getPreFixationMark().fixmark, '?');
    EXPECT_TRUE(log.contains("Error in CheckFixationMark: FixationMark 'ab' should be one character only"));
}

TEST_F(ControlSettings, AMissingColourOrMarkGivesFour)
{
    for (const char* key : {"FixationColor", "PreFixationColor", "FixationMark", "PostFixationMark"}) {
        // A deep copy for each pass keeps settings complete, so exactly one key is missing each
        // time.
        Dictionary incomplete = settings.deepMutableCopy();
        incomplete.remove(key);
        EXPECT_EQ(run.setControlSettings(experimentNode(incomplete)), 4) << key;
    }
    EXPECT_FALSE(run.IsError()) << "an incomplete setting is reported by the set-up";
}

TEST_F(ControlSettings, ColoursPositionAndReservedVariablesAreSet)
{
    settings.setValue("FixationColor", "1.000000;0.000000;0.000000;1.000000");
    settings.setValue("FixationXPos", "2");
    settings.setValue("FixationYPos", "-1");
    ASSERT_EQ(apply(), 0);
    EXPECT_FLOAT_EQ(window->getFixationColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(window->getFixationColor()[1], 0.0f);
    // The settings are in degrees while the window holds pixels, so the expected value goes
    // through the same conversion on the run's display.
    EXPECT_FLOAT_EQ(window->getFixationXPos(), DegToPix(2.0f, thePsychDisplay));
    EXPECT_FLOAT_EQ(window->getFixationYPos(), DegToPix(-1.0f, thePsychDisplay));
    EXPECT_LT(window->getFixationYPos(), 0.0f);
    // The variable keeps the degrees of the setting, 2, and not the converted pixels.
    EXPECT_FLOAT_EQ(run.getFloatVariable("[XFIXPOS]"), 2.0f);
    EXPECT_FLOAT_EQ(run.getFloatVariable("[XMOUSEPIX]"), -1.0f);
    EXPECT_FLOAT_EQ(run.getFloatVariable("[TAPERIOD]"), 0.0f);
}

TEST_F(ControlSettings, AnInstalledFontDrawsTheMarksAsTextures)
{
    settings.setValue("FixationMark", "+x");
    settings.setValue("FixationFont", "Helvetica 36");
    ASSERT_EQ(apply(), 0);
    // Texture name 0 is no texture in OpenGL, so a non-zero name shows that the mark was really
    // made into one.
    EXPECT_NE(window->getFixationMark().textureName, 0u);
    EXPECT_NE(window->getPostFixationMark().textureName, 0u);
    EXPECT_GT(window->getFixationMark().w, 0.0f);

    // A font that cannot be found is only logged; the set-up still gives 0.
    settings.setValue("FixationFont", "NoSuchFontAnywhere 36");
    LogCapture log;
    ASSERT_EQ(apply(), 0);
    EXPECT_TRUE(log.contains("Specified font for fixation marks not found: NoSuchFontAnywhere 36"));
}

TEST_F(ControlSettings, AnAutomaticNextTrialLeavesTheNextTrialInputEmpty)
{
    settings.setValue("NextTrialTrigger", "Automatic");
    // A valid device and input are given on purpose: the automatic trigger must win over both.
    settings.setValue("NextTrialDevice", "Mouse");
    settings.setValue("NextTrialInput", "Left Button");
    ASSERT_EQ(apply(), 0);
    EXPECT_EQ(run.getNextTrialMode(), 0);
    EXPECT_EQ(run.getNextTrialHID(), nullptr);
    EXPECT_TRUE(run.getNextTrialInput().isEmpty());
    EXPECT_EQ(run.getNextTrialInputEvent().theDevice, 0);
}

TEST_F(ControlSettings, TheNextTrialInputFollowsItsDevice)
{
    struct Case {
        const char* trigger;
        const char* device;
        const char* input;
        long mode;
        int theDevice;
        int buttons;
        bool waitRelease;
    };
    // Buttons are a bit mask in which button n sets bit n - 1: "Button 10" gives 1 << 9 = 0x200,
    // and left with right gives 0x1 | 0x2 = 0x3. The keyboard row has mask 0 because its keys are
    // held in whichKeys. That row must stay last, since the checks after the loop read the state
    // it leaves in the run.
    const Case cases[] = {
        {"Self-Paced", "Button Box", "Button 1", 1, 3, 0x1, true},
        {"Self-Paced", "Button Box", "Button 10", 1, 3, 0x200, false},
        {"Pause", "Mouse", "Left Button,Right Button", 2, 1, 0x3, true},
        {"Self-Paced", "Keyboard", "sb", 1, 2, 0, true},
    };
    for (const Case& c : cases) {
        settings.setValue("NextTrialTrigger", c.trigger);
        settings.setValue("NextTrialDevice", c.device);
        settings.setValue("NextTrialInput", c.input);
        ASSERT_EQ(apply(), 0) << c.input;
        const WaitGenericInputEvent& input = run.getNextTrialInputEvent();
        EXPECT_EQ(run.getNextTrialMode(), c.mode) << c.input;
        ASSERT_NE(run.getNextTrialHID(), nullptr) << c.input;
        EXPECT_EQ(run.getNextTrialHID()->getDeviceName(), c.device);
        EXPECT_EQ(input.inputHID, run.getNextTrialHID());
        EXPECT_EQ(input.theDevice, c.theDevice) << c.input;
        EXPECT_EQ(input.Event.whichButton, c.buttons) << c.input;
        EXPECT_EQ(input.waitRelease, c.waitRelease) << c.input;
    }
    ASSERT_NE(run.getNextTrialInputEvent().Event.whichKeys, nullptr);
    EXPECT_TRUE(run.getNextTrialInputEvent().Event.whichKeys->getspacebarAccepted());
}

TEST_F(ControlSettings, ANextTrialDeviceThatCannotBeFoundGivesFive)
{
    // The trigger must not be automatic here, since that mode succeeds without any device.
    settings.setValue("NextTrialTrigger", "Self-Paced");
    settings.setValue("NextTrialDevice", "Gamepad");
    settings.setValue("NextTrialInput", "Button 1");
    LogCapture log;
    EXPECT_EQ(apply(), 5);
    EXPECT_TRUE(log.contains("'Gamepad' device specified for self-paced trial not found"));
}

TEST_F(ControlSettings, TheMousePositionIsPublishedRelativeToTheFixation)
{
    // With the fixation one degree to the right, a pointer at the display's centre lies at 0 - 1 =
    // -1 degree across and 0 up, while the pixel variable keeps the global 960.
    settings.setValue("FixationXPos", "1");
    ASSERT_EQ(apply(), 0);
    auto pointer = InputOutput::initWith("Mouse", QString(), -1);
    ASSERT_NE(pointer, nullptr);
    // The display's centre, in global coordinates.
    mouse->x = 960.0f;
    mouse->y = 540.0f;
    pointer->statusButton(InputBits::LeftButton);  // the poll that reads the position
    run.recordMousePosition(pointer.get());
    EXPECT_FLOAT_EQ(run.getFloatVariable("[XMOUSEPIX]"), 960.0f);
    EXPECT_NEAR(run.getFloatVariable("[XMOUSEDEG]"), -1.0f, 1e-5);
    EXPECT_NEAR(run.getFloatVariable("[YMOUSEDEG]"), 0.0f, 1e-5);

    // Another device leaves the variables as they are.
    mouse->x = 0.0f;
    run.recordMousePosition(run.GetKeyboardHID());
    EXPECT_FLOAT_EQ(run.getFloatVariable("[XMOUSEPIX]"), 960.0f);
}

}  // namespace
}  // namespace tp
