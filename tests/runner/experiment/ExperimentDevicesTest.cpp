// The devices of a run on their own, before any window is opened: the non-HID devices the
// experiment lists, opened through their controllers, listed once open and closed only then.

#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "runner/experiment/ExperimentDevices_p.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"
#include "support/runs/ExperimentSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

using test::deviceEntry;

// Lists five devices that each meet a different fate. Disabled and Missing are passed over,
// Failing refuses to open, and Never, which comes after it in the list, is no longer tried.
TEST(ExperimentDevicesAlone, OnlyTheDevicesOpenedAreListedAndClosed)
{
    test::FakeRunApplication app;
    test::RecordingDeviceController usable, disabled, missing, failing, never;
    failing.openAnswer = -2;
    app.addDevice("Usable", &usable);
    app.addDevice("Disabled", &disabled, false);
    app.addDevice("Missing", &missing, true, -1);
    app.addDevice("Failing", &failing);
    app.addDevice("Never", &never);
    const Array listed{deviceEntry("Serial", "Usable"), deviceEntry("Serial", "Disabled"),
                       deviceEntry("Serial", "Missing"), deviceEntry("Serial", "Failing"),
                       deviceEntry("Serial", "Never")};

    LogCapture captured;
    ExperimentLog log;
    RunState state;
    ExperimentDisplay display(log, state);
    ExperimentDevices devices(log, display);
    // The answer is 5 although a single device was opened, so it must not be read as the number of
    // open devices.
    EXPECT_EQ(devices.openExperimentDevices(listed), 5);
    EXPECT_EQ(devices.getIODevicesList(), QStringList{"Usable"});
    EXPECT_EQ(log.warningCount(), 2);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(captured.contains("Failed to open the device 'Failing'"));

    // Closing is given the full list again and has to pick out what was really opened. A device
    // whose opening failed must not be closed, so Failing counts no close either.
    devices.closeIODevices(Dictionary{{"Devices", listed}});
    EXPECT_EQ((std::vector<int>{usable.opens, usable.closes}), (std::vector<int>{1, 1}));
    EXPECT_EQ(disabled.opens + missing.opens + never.opens, 0);
    EXPECT_EQ(disabled.closes + missing.closes + failing.closes + never.closes, 0);
}

}  // namespace
}  // namespace tp
