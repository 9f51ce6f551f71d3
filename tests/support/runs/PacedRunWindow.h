#pragma once
// A run whose stimulus window opens under Xvfb, framed or full screen, paced by a fixed 60 Hz
// refresh: a keyboard watched for Escape, a 640 x 480 main display, the experiment settings of
// experimentSettings() and, full screen, the current mode with its gamma calibration. Tests of
// events presented on the window derive from it and add their devices before open(); present()
// shows what was started into a trial as a procedure does. OpenRunWindow opens the window framed
// before each test; RunWindowTrial adds a trial of the window's 60 Hz frames.

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/FullScreenSettings.h"
#include "support/runs/StandInContrastStimulus.h"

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

    // The trial's records presented through the frame loop on the run's background; the caller is
    // the event the loop reports to.
    TimingResult present(stimulusTrial& trial, EventContext& caller)
    {
        WaitGenericInputEvent input;
        TimingInfo timing;
        FixationInfo fixation;
        setPresentationInfo(trial.getPresentationSettings(), input, timing, fixation, 1);
        float background[4];
        run.getBackColor(background);
        return WaitGenericEventRT(timing, GenericEventInfo{trial.getGenEventsList(), trial.getGenEventsListNumber()},
                                  fixation, input, background, caller);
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

// The window opened framed before each test, the run's log in view. opened() is a test's own set-up
// on the open window.
class OpenRunWindow : public PacedRunWindow {
protected:
    void SetUp() override
    {
        PacedRunWindow::SetUp();
        if (IsSkipped())
            return;
        open();
        if (!HasFatalFailure())
            opened();
    }
    virtual void opened() {}

    LogCapture log;
};

// The open window and a trial of its 60 Hz frames for the events a test builds itself.
class RunWindowTrial : public OpenRunWindow {
protected:
    void opened() override { trial.setFrameDuration(1.0f / 60.0f); }

    // The group event of kind named name, with its tree node, built as the factory builds it.
    template <class Interval>
    std::unique_ptr<RunEvent> makeGroup(const Dictionary& properties, const char* kind, const char* name,
                                        EventList children)
    {
        EventCreation creation = groupRecord(properties, kind, name, std::move(children), &run);
        return Interval::createEvent(creation);
    }
    template <class Interval>
    std::unique_ptr<RunEvent> makeGroup(const Dictionary& properties, const char* kind, const char* name,
                                        std::unique_ptr<RunEvent> child)
    {
        EventList children;
        children.push_back(std::move(child));
        return makeGroup<Interval>(properties, kind, name, std::move(children));
    }

    // "Blob", the contrast child of the element-set tests: a 16 x 16 picture of 0.5 for 0.5 s, with
    // frames given that many pictures of 0.25, one per frame.
    std::unique_ptr<StandInContrastStimulus> blob(int frames = 0)
    {
        auto child = StandInContrastStimulus::create(Dictionary{{"Duration", "0.5"}}, &run, "Blob",
                                                     StandInPicture::uniform(16, 16, 0.5f));
        if (frames > 0)
            child->setFramePictures(
                std::vector<StandInPicture>(std::size_t(frames), StandInPicture::uniform(16, 16, 0.25f)));
        return child;
    }

    stimulusTrial trial;
};

}  // namespace tp::test
