// The set-up of a run on Xvfb: the stimulus window framed on a main display the application
// describes (or full screen on the virtual screen), the display description, the devices of the
// experiment with controllers that record their use, the keyboards watched for Escape, the default
// trial and the restoring of the display.

#include <epoxy/gl.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/textures/HighPrecisionEncodings.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/TestEnvironment.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/FullScreenSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace tp {
namespace {

using test::deviceEntry;
using test::experimentNode;
using test::experimentSettings;

// The set-up finds the video processor by this name, so the application's device table and the
// experiment's entry both have to use it. The tests also look for it spelled out in the logged
// messages.
const QString kBitsSharp = QStringLiteral("Cambridge Research Systems Bits#");
// The order matters: expectColourWarnings() takes indexes into this list. 0 and 2 are the LMS
// matrices, 1 and 3 the XYZ matrices, 4 the reference white.
constexpr const char* kColourWarnings[] = {
    "No color calibration data for the LMS to RGB matrix: set to the default Identity matrix!",
    "No color calibration data for the XYZ to RGB matrix: set to the default Identity matrix!",
    "No color calibration data for the RGB to LMS matrix: set to the default Identity matrix!",
    "No color calibration data for the RGB to XYZ matrix: set to the default Identity matrix!",
    "No color calibration data for the Reference White: set to Equal Energy white point!",
};

class RunSetUp : public ::testing::Test {
protected:
    // Called by the test framework before each test; it opens no window. The tests themselves
    // start the run through setUp(), which differs from this name only in its first letter.
    void SetUp() override
    {
        // The skip leaves this function at once and the test body is not run, but TearDown() still
        // is. That is why TearDown() asks for a window before it restores anything.
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        // The one keyboard of the test machine. Tests that list no keyboard in the experiment get
        // this one as the default for Escape, and the log then names it 'Keys'.
        keyboard = &table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        // The windowed tests compute their window origins from this size. The refresh rate of 0
        // stands for a display that reports none, which makes the run fall back on 60 Hz.
        app.mainDisplay = Dictionary{{"Width", 1280}, {"Height", 1024}, {"BitsPerPixel", 32}, {"RefreshRate", 0}};
        // The calibration source and the clock are handed over by address and have to be in place
        // before initExperiment(), which reads the colour matrices and opens the window.
        run.attachCalibrationController(&calibrations);
        run.setWindowFrameClock(&clock);
        settings = experimentSettings();
    }
    // Closes the window of a test that left one open. After a failed set-up, or when the test
    // restored the display itself, getGLWindow() is null and nothing is left to do.
    void TearDown() override
    {
        if (run.getGLWindow())
            run.restoreDisplay(fullScreen);
    }

    // Runs the set-up and returns its status. The tests here meet 0 for success, 4 for incomplete
    // control settings, 5 for a device that does not open or a missing keyboard, and 7 for a frame
    // rate that cannot be measured precisely enough.
    int setUp(bool full = false)
    {
        // Kept so that TearDown() restores the display in the same mode it was set up in.
        fullScreen = full;
        node = experimentNode(settings);
        // Each stimulus goes in at the current child count, that is, at the end, so the children
        // already in the tree keep their positions and the stimuli keep their order.
        for (const std::shared_ptr<SimpleTreeNode>& stimulus : stimuli)
            node->insertChild(stimulus, node->numberOfChildren());
        return run.initExperiment(node, fullScreen);
    }
    // Colour matrices in the calibration manager and a keyboard in the experiment: a set-up with
    // nothing to warn about.
    void quietSetUp()
    {
        // Twice the identity, so that a test can tell this matrix from the identity fallback. The
        // white's third value of 1.09 likewise differs from the fallback's, which is about 1.0003.
        calibrations.matrix = std::array<double, 9>{2, 0, 0, 0, 2, 0, 0, 0, 2};
        calibrations.white = std::array<double, 3>{0.95, 1.0, 1.09};
        // This only extends the local list. The experiment sees the keyboard once listDevices()
        // has been called.
        devices.append(deviceEntry("Keyboard", "Keys (Test)"));
    }
    // Puts the collected entries into the settings. Call it after the last append and before
    // setUp(); without it the experiment lists none of them.
    void listDevices() { settings.setValue("Devices", devices); }

    test::ScriptedDeviceTable table;
    test::ScriptedSource* keyboard = nullptr;
    test::FakeRunApplication app;
    // Xvfb has no vertical blank: the run is paced by a fixed-rate refresh.
    FixedRateFrameClock clock{60.0};
    test::FakeCalibrationSource calibrations;
    Dictionary settings;
    Array devices;
    // The experiment's stimuli, of which only their colours count here.
    std::vector<std::shared_ptr<SimpleTreeNode>> stimuli;
    // The tree of the last setUp(), kept because closeIODevices() is given the same tree the
    // devices were opened from.
    std::shared_ptr<SimpleTreeNode> node;
    bool fullScreen = false;
    // Declared last and so destroyed first among these members, while the clock and the
    // calibration source it was given by address still exist.
    Experiment run;
};

// The window is centred on the 1280 x 1024 display: (1280 - 1000) / 2 = 140 and (1024 - 800) / 2 =
// 112. At the assumed 60 Hz a frame lasts 1000 / 60 = 16.67 ms.
TEST_F(RunSetUp, AWindowedRunOpensCentredOnTheMainDisplayWithTheTheoreticalFrameRate)
{
    LogCapture log;
    ASSERT_EQ(setUp(), 0);
    GLWindow* window = run.getGLWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(window->size(), QSize(1000, 800));
    EXPECT_EQ(run.windowOrigin(), QPointF(140, 112));
    EXPECT_EQ(window->title(), "Running...");
    EXPECT_EQ(run.getDisplayFrameRate(), 60) << "a refresh rate of 0 counts as 60 Hz";
    EXPECT_FLOAT_EQ(window->getFrameDuration(), 1.0f / 60.0f);
    EXPECT_TRUE(log.contains("Window Mode on Main Display: 1000 x 800 32 bits 60 Hz"));
    EXPECT_TRUE(log.contains("Theoretical Frame Rate was used: 60 Hz (16.67 ms/frame)"));
    // The reserved display variables of the run.
    EXPECT_FLOAT_EQ(run.getFloatVariable("[FRATE]"), 60.0f);
    EXPECT_FLOAT_EQ(run.getFloatVariable("[WFOV]"), 49.0f);
    EXPECT_FLOAT_EQ(run.getFloatVariable("[NYQ]"), run.getDisplayNyquist());
    EXPECT_EQ(run.getTrial(), Value(0));
}

// A stimulus in a colour space that converts through the calibration's colour matrices, nested as
// the sheets store it.
std::shared_ptr<SimpleTreeNode> stimulusIn(const char* space, const char* key = "ContrastColorSpace")
{
    // The colour sits three levels deep: an element list, an element, and under the given key a
    // dictionary with the space's name. The key varies because stimuli store their colours under
    // different names, such as "LightContrastColorSpace" or "ColorSpace".
    auto stimulus = SimpleTreeNode::create(SimpleNodeData::leafDataWithName(space, "Visual Stimulus", false, 4));
    stimulus->simpleData()->setProperties(Dictionary{
        {"VisualName", "Advanced"},
        {"ElementList", Array{Dictionary{{key, Dictionary{{"Name", space}, {"Val1", "1"}}}}}}});
    return stimulus;
}

TEST_F(RunSetUp, WithoutColourDataTheDisplayGetsIdentityMatricesAndFiveWarnings)
{
    LogCapture log;
    // Between them these two spaces need both LMS matrices, both XYZ matrices and the reference
    // white, so all five warnings are due.
    stimuli = {stimulusIn("LMS"), stimulusIn("L*a*b*", "LightContrastColorSpace")};
    ASSERT_EQ(setUp(), 0);
    ASSERT_NE(thePsychDisplay, nullptr);
    EXPECT_EQ(thePsychDisplay->LMStoRGB, idMatrix);
    EXPECT_EQ(thePsychDisplay->RGBtoXYZ, idMatrix);
    ASSERT_TRUE(thePsychDisplay->XYZref.has_value());
    // The equal energy white has x = y = 0.3333, which leaves z = 1 - 0.6666 = 0.3334. Scaled to Y
    // = 1, its Z is z / y, about 1.0003 and not exactly 1.
    EXPECT_DOUBLE_EQ((*thePsychDisplay->XYZref)[2], 0.3334 / 0.3333);
    // The pixel size is the mean of the two pitches: 520 mm over 1920 pixels is 0.2708 and 290 mm
    // over 1080 is 0.2685, giving about 0.2697 mm.
    EXPECT_NEAR(thePsychDisplay->pixelSize, (520.0 / 1920 + 290.0 / 1080) / 2, 1e-6);
    for (const char* warning : kColourWarnings)
        EXPECT_TRUE(log.contains(warning)) << warning;
    // The sixth is the keyboard the experiment did not list.
    EXPECT_EQ(run.warningCount(), 6);
}

// A calibration without colour data warns only of the matrices the experiment's colours convert
// through (indexes of kColourWarnings); the display still gets identity matrices for all of them.
void expectColourWarnings(const LogCapture& log, const std::vector<int>& warned)
{
    EXPECT_EQ(thePsychDisplay->LMStoRGB, idMatrix);
    EXPECT_EQ(thePsychDisplay->XYZtoRGB, idMatrix);
    // Compares in both directions: a listed warning has to be in the log, and one that is not
    // listed must be absent. An empty list therefore demands that none of the five appears.
    for (int i = 0; i < int(std::size(kColourWarnings)); ++i)
        EXPECT_EQ(log.contains(kColourWarnings[i]), std::find(warned.begin(), warned.end(), i) != warned.end())
            << kColourWarnings[i];
}

TEST_F(RunSetUp, RGBAndAchromaticColoursNeedNoColourCalibration)
{
    LogCapture log;
    stimuli = {stimulusIn("RGB"), stimulusIn("Achromatic", "ColorSpace")};
    ASSERT_EQ(setUp(), 0);
    expectColourWarnings(log, {});
    EXPECT_EQ(run.warningCount(), 1) << "only the keyboard the experiment did not list";
}

TEST_F(RunSetUp, AnXyYColourWarnsOfTheXYZMatricesOnly)
{
    LogCapture log;
    stimuli = {stimulusIn("xyY")};
    ASSERT_EQ(setUp(), 0);
    // Indexes 1 and 3 are XYZ to RGB and RGB to XYZ. With the warning for the unlisted keyboard
    // that makes the count of 3 below.
    expectColourWarnings(log, {1, 3});
    EXPECT_EQ(run.warningCount(), 3);
}

// Neither the missing colour data nor the unlisted keyboard counts as a warning in a preview,
// though the identity matrices are still filled in. The 128-pixel window is centred on the main
// display: (1280 - 128) / 2 = 576 and (1024 - 128) / 2 = 448.
TEST_F(RunSetUp, APreviewWarnsOfNothingAndOpensAtThePreviewSize)
{
    run.setPreviewMode(true);
    run.setPreviewSize(128, 2.0f);
    app.propertiesSheet = QRect(0, 0, 256, 256);
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(run.warningCount(), 0);
    EXPECT_EQ(thePsychDisplay->XYZtoRGB, idMatrix);
    EXPECT_EQ(run.getGLWindow()->size(), QSize(128, 128));
    EXPECT_EQ(run.getGLWindow()->title(), "Previewing...");
    EXPECT_EQ(run.windowOrigin(), QPointF(576, 448));
    // What the preview shows: the sheet's width at the scaling, over the preview's size.
    EXPECT_FLOAT_EQ(run.getDisplayWidthMM(), 520.0f * 2.0f * 256.0f / 128.0f);
}

TEST_F(RunSetUp, ColourMatricesComeFromTheCalibrationManager)
{
    quietSetUp();
    listDevices();
    // The key has to equal the "CalibrationName" set below, which is how the experiment picks its
    // calibration.
    calibrations.calibrations["Lab"] = Dictionary{{"ColorCalibration", Dictionary{{"White", 1}}}};
    settings.setValue("CalibrationName", "Lab");
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(run.warningCount(), 0);
    // One set-up asks the manager for its matrices once and synchronises it once; a repeated
    // request would show up in these counters.
    EXPECT_EQ(calibrations.matrixUpdates, 1);
    EXPECT_EQ(calibrations.synchronisations, 1);
    EXPECT_EQ(thePsychDisplay->XYZtoRGB, calibrations.matrix);
    EXPECT_DOUBLE_EQ((*thePsychDisplay->XYZref)[2], 1.09);
}

TEST_F(RunSetUp, RestoringTheDisplayClosesTheWindowAndReports)
{
    QTextDocument document;
    // The view is attached before the set-up so that the summary has a document to go to.
    run.setLogView(&document);
    ASSERT_EQ(setUp(), 0);
    run.restoreDisplay(false);
    EXPECT_EQ(run.getGLWindow(), nullptr);
    const QString text = document.toPlainText();
    for (const char* line : {"SETUP SUMMARY\n", "\tDisplay: 'Test Display' as Screen #0\n",
                             "\tTheoretical Frame Rate was used: 60 Hz (16.67 ms/frame)\n",
                             "\tMaximum VRAM used: 0 MB\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << text.toStdString();
    EXPECT_FALSE(text.contains("Missed frames:")) << "only full-screen runs report their frames";
    // The keyboard the run made for Escape outlives the window.
    ASSERT_NE(run.GetKeyboardHID(), nullptr);
    // Asking for Escape must still work once the window is gone, and with no key pressed the
    // answer is no.
    EXPECT_FALSE(run.checkEscape());
}

TEST_F(RunSetUp, TheMainDisplayIsCoveredWhileBlankedAndReleasedAfterwards)
{
    ASSERT_EQ(setUp(), 0);
    // Without a colour there is nothing to cover the display with, so no blanking window is made.
    run.blankMainDisplay(std::nullopt);
    EXPECT_EQ(run.getMainScreenWindow(), nullptr);
    run.blankMainDisplay(RGBAColor{0.0, 0.0, 0.0, 1.0});
    QWindow* blanking = run.getMainScreenWindow();
    ASSERT_NE(blanking, nullptr);
    DirectDisplay& displays = displayList();
    // The index is looked up, not taken to be 0, so the test also holds where the main display is
    // not the first in the list.
    const int main = int(DisplayServices(displays).getMainDisplayIndex());
    DisplayBounds bounds;
    ASSERT_TRUE(displays.bounds(main, bounds));
    EXPECT_EQ(blanking->geometry(), QRect(bounds.x, bounds.y, bounds.width, bounds.height));
    EXPECT_TRUE(blanking->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(blanking->isVisible());
    EXPECT_TRUE(displays.isCaptured(main));

    // Restoring the display ends the blanking as well: it removes the covering window and gives up
    // the capture of the display.
    run.restoreDisplay(false);
    EXPECT_EQ(run.getMainScreenWindow(), nullptr);
    EXPECT_FALSE(displays.isCaptured(main));
}

TEST_F(RunSetUp, UnusableDevicesAreSkippedWithAWarning)
{
    test::RecordingDeviceController usable, missing, disabled;
    app.addDevice("Line A", &usable);
    // Enabled but with the index -1, which the set-up reports as missing. Line C below is present
    // but not enabled, and Line D is not registered at all; the last two give the same message.
    app.addDevice("Line B", &missing, true, -1);
    app.addDevice("Line C", &disabled, false);
    // Supplies a listed keyboard, so the three warnings counted below come from the three unusable
    // lines alone.
    quietSetUp();
    devices.append(deviceEntry("Serial", "Line A"));
    devices.append(deviceEntry("Serial", "Line B"));
    devices.append(deviceEntry("Serial", "Line C"));
    devices.append(deviceEntry("Serial", "Line D"));  // unknown to the application
    listDevices();
    LogCapture log;
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(run.getIODevicesList(), QStringList{"Line A"});
    EXPECT_EQ(usable.opens, 1);
    EXPECT_EQ(missing.opens + disabled.opens, 0);
    EXPECT_TRUE(log.contains("Serial Device Line B is enabled but is missing on this setup!"));
    EXPECT_TRUE(log.contains("Serial Device Line C is used by the experiment but has not been enabled on this setup!"));
    EXPECT_TRUE(log.contains("Serial Device Line D is used by the experiment but has not been enabled on this setup!"));
    EXPECT_EQ(run.warningCount(), 3);

    // Closing follows what was opened: the tree names all four lines, but the controllers that
    // were skipped must not receive a close.
    run.closeIODevices(node);
    EXPECT_EQ(usable.closes, 1);
    EXPECT_EQ(missing.closes + disabled.closes, 0);
}

// Devices are opened in the order the experiment lists them. Line A opens, Line B answers -2 and
// stops the set-up with status 5, so Line C is not tried.
TEST_F(RunSetUp, ADeviceThatFailsToOpenEndsTheSetUpWithEverythingClosed)
{
    test::RecordingDeviceController first, failing, never;
    failing.openAnswer = -2;
    app.addDevice("Line A", &first);
    app.addDevice("Line B", &failing);
    app.addDevice("Line C", &never);
    devices.append(deviceEntry("Serial", "Line A"));
    devices.append(deviceEntry("Serial", "Line B"));
    devices.append(deviceEntry("Serial", "Line C"));
    listDevices();
    LogCapture log;
    EXPECT_EQ(setUp(), 5);
    EXPECT_TRUE(log.contains("Failed to open the device 'Line B': Check the Serial connection and settings for the "
                             "device!"));
    EXPECT_EQ(first.closes, 1) << "an opened device is closed again, so the next run can open it";
    EXPECT_EQ(failing.closes, 0) << "a device never opened has nothing to close";
    EXPECT_EQ(never.opens, 0);
    EXPECT_FALSE(log.contains("Failed to close"));
    EXPECT_EQ(run.getGLWindow(), nullptr);
}

TEST_F(RunSetUp, AButtonBoxIsOpenedAndAttachedToTheWindow)
{
    test::OpenableBoxController box;
    app.addDevice("Pad 1", &box);
    devices.append(deviceEntry("Button Box", "Pad 1", true));
    listDevices();
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(run.getIODevicesList(), QStringList{"Pad 1"});
    GLWindow* window = run.getGLWindow();
    EXPECT_GE(window->getIOIndexForDeviceType("Button Box"), 0);
    // The box is the default device of the stimuli run outside a procedure.
    const stimulusTrial* trial = run.getDefaultTrial();
    EXPECT_EQ(trial->getTheDevice(), 3);
    EXPECT_EQ(trial->getTheBBoxEvent(), 0x1f);
    // The trial refers to the box by its index in the window's device list, so both have to agree
    // or the trial would wait on another device.
    EXPECT_EQ(trial->getIoIndex(), window->getIOIndexForDeviceType("Button Box"));
}

TEST_F(RunSetUp, AKeyboardIsAddedForEscapeWhenTheExperimentListsNone)
{
    LogCapture log;
    ASSERT_EQ(setUp(), 0);
    EXPECT_TRUE(log.contains("Keyboard device 'Keys' set as default (Mandatory for Escape) because none has "
                             "been specified!"));
    EXPECT_GE(run.getGLWindow()->getIOIndexForDeviceType("Keyboard"), 0);
    EXPECT_NE(run.GetKeyboardHID(), nullptr);
    // With no default device the stimuli answer the keyboard's space bar.
    const stimulusTrial* trial = run.getDefaultTrial();
    // The device type is 2 for the keyboard, where the button box test above gets 3.
    EXPECT_EQ(trial->getTheDevice(), 2);
    ASSERT_NE(trial->getKeysEvent(), nullptr);
    EXPECT_TRUE(trial->getKeysEvent()->getspacebarAccepted());
    EXPECT_FLOAT_EQ(trial->getFrameDuration(), 1.0f / 60.0f);
    EXPECT_EQ(trial->getWindow(), run.getGLWindow());
}

TEST_F(RunSetUp, APreviewAddsTheKeyboardSilently)
{
    run.setPreviewMode(true);
    run.setPreviewSize(64, 1.0f);
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(run.warningCount(), 0);
    EXPECT_NE(run.GetKeyboardHID(), nullptr);
}

TEST_F(RunSetUp, WithoutAnyKeyboardTheRunCannotStart)
{
    // Takes away the keyboard that SetUp() added, so not even the fallback for Escape has a device
    // to use.
    inputDeviceTable().clear();
    LogCapture log;
    EXPECT_EQ(setUp(), 5);
    EXPECT_TRUE(log.contains("No Keyboard device found (Mandatory for Escape)"));
    EXPECT_EQ(run.getGLWindow(), nullptr);
}

TEST_F(RunSetUp, IncompleteControlSettingsEndTheSetUp)
{
    // One missing colour is enough to make the control settings incomplete.
    settings.remove("PostFixationColor");
    LogCapture log;
    EXPECT_EQ(setUp(), 4);
    EXPECT_TRUE(log.contains("The Control Settings of the experiment have not been correctly set up"));
    EXPECT_EQ(run.getGLWindow(), nullptr);
}

TEST_F(RunSetUp, ASessionWhoseSetUpFailsLeavesNoEmptyFiles)
{
    test::TemporaryHome home;
    // The folder has to exist: listing a missing folder also gives an empty list, and the check at
    // the end would pass without proving anything.
    QDir().mkpath(home.file("Data"));
    // With the events report switched on, a set-up that got far enough would have a file to write.
    app.createEventsReport = 1;
    settings.setValue("Session",
                      Dictionary{{"Session", 1}, {"Subject", Dictionary{{"Name", "S1"}}}, {"Path", "~/Data"}});
    settings.remove("PostFixationColor");
    LogCapture log;
    EXPECT_EQ(setUp(), 4);
    // The log says why; the folder holds no report, journal or data of a run that never began.
    EXPECT_TRUE(log.contains("The Control Settings of the experiment have not been correctly set up"));
    EXPECT_EQ(QDir(home.file("Data")).entryList(QDir::Files), QStringList());
}

TEST_F(RunSetUp, SessionVariablesAreLoaded)
{
    // Variables come from two places, the experiment's own parameters and those of the session's
    // subject. Both are stored as text, read back as numbers, and looked up with their names in
    // square brackets.
    settings.setValue("Parameters", Array{Dictionary{{"varName", "CONTRAST"}, {"valueName", "0.25"}}});
    settings.setValue("Session", Dictionary{{"Session", 1},
                                            {"Subject", Dictionary{{"Name", "S1"},
                                                                   {"Parameters", Array{Dictionary{
                                                                                      {"varName", "AGE"},
                                                                                      {"valueName", "31"}}}}}}});
    ASSERT_EQ(setUp(), 0);
    EXPECT_FLOAT_EQ(run.getFloatVariable("[CONTRAST]"), 0.25f);
    EXPECT_FLOAT_EQ(run.getFloatVariable("[AGE]"), 31.0f);
}

// Full screen on the virtual screen in its current mode, with a gamma calibration for the mode.
class FullScreenSetUp : public RunSetUp {
protected:
    void SetUp() override
    {
        RunSetUp::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        // Has to follow the base SetUp(), which assigns fresh settings and would wipe out the
        // full-screen ones.
        test::useCurrentModeFullScreen(settings, calibrations);
        // The keyboard is now in the device list but not yet in the settings: each test still
        // calls listDevices() or listBitsSharp().
        quietSetUp();
    }
    // The video processor, opened for the run.
    void listBitsSharp()
    {
        app.addDevice(kBitsSharp, &bits);
        devices.append(deviceEntry("USB", kBitsSharp));
        listDevices();
    }

    test::RecordingDeviceController bits;
};

TEST_F(FullScreenSetUp, TheVideoProcessorModesTakeTheirCorrectionValues)
{
    settings.setValue("DisplayChromaticMode", "Mono Bits++");
    listBitsSharp();
    LogCapture log;
    ASSERT_EQ(setUp(true), 0);
    EXPECT_TRUE(run.getGLWindow()->isFullScreen());
    EXPECT_EQ(run.warningCount(), 0) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(run.IsError());
    const BitsGamma correction = textureGammaValues();
    const float redCorrectedGammaValue = correction.gamma[0];
    const float blueCorrectedGainValue = correction.gain[2];
    EXPECT_FLOAT_EQ(redCorrectedGammaValue, 0.5f);
    EXPECT_FLOAT_EQ(blueCorrectedGainValue, 0.5f);

    // Drops the messages of the set-up, so the checks below speak only for what restoring the
    // display logs.
    log.clear();
    run.restoreDisplay(true);
    EXPECT_FALSE(log.contains("Missed frames")) << "a run that showed no frame has no frame figures";
    EXPECT_FALSE(log.contains("Frame duration"));
    EXPECT_EQ(run.getGLWindow(), nullptr);
}

TEST_F(FullScreenSetUp, TheFrameRateIsMeasuredWhenTheApplicationAsksForIt)
{
    app.timingCheckSeconds = 2;
    // A larger value is more lenient: 100 accepts the first measurement, hence "repeated 1 times",
    // while the 1 of the next test rejects both attempts and ends the set-up with status 7.
    app.precisionFrameDuration = 100.0f;  // any measurement will do
    listDevices();
    LogCapture log;
    ASSERT_EQ(setUp(true), 0);
    EXPECT_TRUE(log.contains("Frame Rate Estimation (repeated 1 times"));
    EXPECT_TRUE(log.contains("Beam Position:\tNot supported!"));
    EXPECT_TRUE(log.contains("Frame Duration:\t"));
    // The measured duration depends on the machine, so the test asks only that there is one.
    EXPECT_GT(run.getGLWindow()->getFrameDuration(), 0.0f);
    EXPECT_FALSE(log.contains("Theoretical Frame Rate"));
    // Linux has no beam position: that is said in the application log, never as a run warning.
    EXPECT_TRUE(log.contains("Could not use beam position to estimate the display frame rate"));
    EXPECT_EQ(run.warningCount(), 0);
}

TEST_F(FullScreenSetUp, AFrameRateThatCannotBeMeasuredPreciselyGivesSeven)
{
    app.timingCheckSeconds = 2;
    app.precisionFrameDuration = 1.0f;  // no measurement is that precise
    listDevices();
    LogCapture log;
    EXPECT_EQ(setUp(true), 7);
    EXPECT_TRUE(log.contains("Frame Rate Estimation (repeated 2 times"));
    EXPECT_TRUE(log.contains("Could not measure the display frame rate with enough accuracy"));
    EXPECT_EQ(run.getGLWindow(), nullptr);
}

// An unsuitable mode with the device present is only a warning: the set-up returns 0 and the run
// is not in error, unlike a Bits# mode without its device in the next test.
TEST_F(FullScreenSetUp, TheBitsSharpDeviceWarnsOfModesNotMadeForIt)
{
    settings.setValue("DisplayChromaticMode", "RGB");
    listBitsSharp();
    LogCapture log;
    ASSERT_EQ(setUp(true), 0);
    EXPECT_TRUE(log.contains("Attempt to use a chromatic mode (RGB) not optimized for the Bits# device"));
    EXPECT_TRUE(log.contains("Corrected Red Gamma: 0.000000, 0.500000, 0.500000"));
    EXPECT_FALSE(run.IsError());
}

TEST_F(FullScreenSetUp, TheBitsSharpModesStopTheRunBeforeItsFirstTrial)
{
    settings.setValue("DisplayChromaticMode", "Mono Bits#");
    listDevices();
    // A status of 0 is not enough to go on with a run: IsError() has to be asked as well.
    LogCapture log;
    // The set-up completes; the logged error stops the event build that follows.
    ASSERT_EQ(setUp(true), 0);
    EXPECT_TRUE(log.contains("The selected chromatic mode (Mono Bits#) requires a 'Cambridge Research Systems Bits#'"));
    EXPECT_TRUE(run.IsError());

    // The first run gives up its full-screen window before the second one opens its own;
    // TearDown() then finds no window left in it.
    run.restoreDisplay(true);
    listBitsSharp();
    // A fresh run starts without the first one's error. It needs its own calibration source and
    // clock, since SetUp() attached them only to the fixture's run.
    Experiment second;
    second.attachCalibrationController(&calibrations);
    second.setWindowFrameClock(&clock);
    log.clear();
    ASSERT_EQ(second.initExperiment(experimentNode(settings), true), 0);
    // With the device now listed and opened, the complaint changes from a missing device to a
    // failed switch of its mode.
    EXPECT_TRUE(log.contains("Failed to switch Bits# to 'Mono Bits#' chromatic mode!"));
    EXPECT_FALSE(log.contains("requires a 'Cambridge Research Systems Bits#'"));
    // TearDown() knows only the fixture's run, so this one has to be restored here.
    second.restoreDisplay(true);
}

}  // namespace
}  // namespace tp
