#pragma once
// A run whose stimulus window opens under Xvfb, framed or full screen, paced by a fixed 60 Hz
// refresh: a keyboard watched for Escape, a 640 x 480 main display, the experiment settings of
// experimentSettings() and, full screen, the current mode with its gamma calibration. Tests of
// events presented on the window derive from it and add their devices before open().

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/window/GLWindow.h"
#include "runner/core/Experiment.h"
#include "support/ExperimentSettings.h"
#include "support/FullScreenSettings.h"

#include <gtest/gtest.h>

namespace tp::test {

class PacedRunWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        run.attachCalibrationController(&calibrations);
        run.setWindowFrameClock(&clock);
        settings = experimentSettings();
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)")});
    }
    void TearDown() override
    {
        if (run.getGLWindow())
            run.restoreDisplay(fullScreen);
    }

    void open(bool full = false)
    {
        fullScreen = full;
        if (full)
            useCurrentModeFullScreen(settings, calibrations);
        // What the run call stores before it sets the run up.
        run.setFullScreenMode(full);
        ASSERT_EQ(run.initExperiment(experimentNode(settings), full), 0);
        window = run.getGLWindow();
        ASSERT_TRUE(window->makeCurrent());
    }

    ScriptedDeviceTable table;
    FakeRunApplication app;
    FakeCalibrationSource calibrations;
    // Xvfb has no vertical blank: the run is paced by a fixed-rate refresh.
    FixedRateFrameClock clock{60.0};
    Dictionary settings;
    bool fullScreen = false;
    Experiment run;
    GLWindow* window = nullptr;
};

}  // namespace tp::test
