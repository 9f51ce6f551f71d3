#pragma once
// A whole run of an experiment tree on Xvfb, as the designer starts one: the event factory with the
// runner's registered creators, the trial loop and the real frame loop paced by a fixed 60 Hz
// refresh, a 640 x 480 main display, a scripted keyboard "Keys (Test)" (keys), calibrations that
// leave nothing to warn about, a results view, session information and a folder for session files.
// Tests register their own creators in SetUp after this one's, and preview() a tree to read back
// its captured frames (run.openglImages()).

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "runner/core/Experiment.h"
#include "runner/startup/RunnerStartUp.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/TrialStandIns.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tp::test {

class WholeRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(folder.isValid());
        keys = &table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        quietColourCalibration(calibrations);
        settings = experimentSettings();
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)")});
        registerRunnerEvents();
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        run.setWindowFrameClock(&clock);
    }
    void TearDown() override { clock.setSwapObserver(nullptr); }

    // An OpenGL preview of the tree at 128 x 128 pixels, every frame captured: the run's status.
    int preview(const std::shared_ptr<SimpleTreeNode>& tree)
    {
        return run.processExperiment(tree, false, &document, Dictionary{{"Size", 128}, {"ScalingFactor", 1.0}}, 0);
    }

    ScopedEventCreators restoreCreators;
    ScriptedDeviceTable table;
    ScriptedSource* keys = nullptr;
    SessionApplication app;
    FakeCalibrationSource calibrations;
    RecordingResultsView view;
    CountingSessionSource sessions;
    QTemporaryDir folder;
    FixedRateFrameClock clock{60.0};
    Dictionary settings;
    QTextDocument document;
    LogCapture log;
    Experiment run;
};

}  // namespace tp::test
