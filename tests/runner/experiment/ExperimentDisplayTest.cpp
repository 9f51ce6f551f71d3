// The display of a run on its own, before any window is opened: the settings read into it, its run
// errors on the log it is given, and nothing drawn without a window.

#include "model/files/Log.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/XRandRDisplayBackend.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"
#include "support/presentation/EdidBlocks.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/runs/ExperimentSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

// Builds an ExperimentDisplay on a run log and a run state and calls it with no window open.
// Settings go in through setDisplaySettings; what comes out is read from the display's getters,
// from the run log's error count and from the captured log lines. The tests share the fixture's
// members but each gets a fresh set. The last one also changes the process-wide display list,
// which it fills from a fake backend and hands back to the XRandR one.
class DisplayWithoutWindow : public ::testing::Test {
protected:
    LogCapture captured;
    ExperimentLog log;
    RunState state;
    // Declared last because it is constructed from log and state, which must exist before it and
    // outlive it.
    ExperimentDisplay display{log, state};
};

TEST_F(DisplayWithoutWindow, SettingsAreReadAndNothingIsDrawn)
{
    ASSERT_EQ(display.setDisplaySettings(test::experimentSettings()), 0);
    EXPECT_EQ(display.getDisplayWidth(), 1920);
    EXPECT_EQ(display.getDisplayFrameRate(), 60);
    float rgba[4] = {};
    display.getBackColor(rgba);
    EXPECT_EQ((std::vector<float>(rgba, rgba + 4)), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));

    EXPECT_EQ(display.getGLWindow(), nullptr);
    EXPECT_EQ(display.getFrameDuration(), 0.0);
    EXPECT_EQ(display.windowOrigin(), QPointF());
    // Without a window the patch is refused by the return value alone; the error check at the end
    // covers these calls too.
    EXPECT_FALSE(display.showPatch(40, rgba, rgba));
    display.ShowMessage("Checking Video Timing...");
    display.initDefaultGL();
    display.release();
    EXPECT_FALSE(log.IsError());
}

TEST_F(DisplayWithoutWindow, ItsRunErrorsAndItsDescriptionGoToItsLogOutsidePreviews)
{
    // Empty settings are refused with 1 and counted as one run error, and that error does not keep
    // the later calls from returning 0.
    EXPECT_EQ(display.setDisplaySettings(Dictionary()), 1);
    EXPECT_EQ(log.errorCount(), 1);

    // The preview comes first because captured is not cleared in between: a description logged
    // earlier would still be found here.
    state.preview = true;
    ASSERT_EQ(display.setDisplaySettings(test::experimentSettings()), 0);
    EXPECT_FALSE(captured.contains("Display: 'Test Display' as Screen #0"));
    state.preview = false;
    ASSERT_EQ(display.setDisplaySettings(test::experimentSettings()), 0);
    EXPECT_TRUE(captured.contains("Display: 'Test Display' as Screen #0"));
}

TEST_F(DisplayWithoutWindow, AnExperimentThatNamesNoDisplayIsLoggedWithTheDisplayItRunsOn)
{
    const struct {
        const char* name;
        bool edid;
        const char* output;
        const char* line;
    } cases[] = {
        {"identified", true, "DP-1", "Display: 'TP Lab 24 DEL SN:00000000 12/2011' as Screen #0"},
        {"no EDID", false, "Virtual-1", "Display: 'Virtual-1 (no EDID identification)' as Screen #0"},
        {"no EDID, no output name", false, "", "Display: 'Display #0 (no EDID identification)' as Screen #0"},
    };
    // With both names gone, the logged name has to come from the listed display: its EDID, else
    // its output name, else its number.
    Dictionary settings = test::experimentSettings();
    settings.remove(QStringLiteral("DisplayName"));
    settings.remove(QStringLiteral("CalibrationName"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = test::twoDisplays();
        for (test::FakeDisplay& screen : server->screens) {
            screen.edid = c.edid ? test::edidBlock() : std::vector<std::uint8_t>{};
            screen.output = c.output;
        }
        displayList().setBackend(std::make_unique<test::FakeDisplayBackend>(server));
        displayList().Init();  // as the application's start lists the displays
        // Lines left from the previous case could otherwise satisfy the checks below.
        captured.clear();
        ASSERT_EQ(display.setDisplaySettings(settings), 0);
        EXPECT_TRUE(captured.contains(QLatin1String(c.line))) << qPrintable(captured.lines().join(u'\n'));
        EXPECT_TRUE(captured.contains(QStringLiteral("Calibration: none")));
        EXPECT_FALSE(captured.contains(QStringLiteral("undefined")));
    }
    // The list outlives this test, so the fake backend must not stay in it for tests that follow.
    displayList().setBackend(std::make_unique<XRandRDisplayBackend>());
}

}  // namespace
}  // namespace tp
