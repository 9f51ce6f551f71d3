// The calibration panel through the whole application, in the test's process under Xvfb: with
// Bits# on, the toolbar's "Calibration" item shows the panel, its colour page chooses the ColorCAL II
// found on a fake USB bus and measures "All Phosphors" full screen through a simulated display,
// while a simulated experimenter presses the keys the run waits for. The cells and the record then
// hold the simulated primaries, the list saved at shutdown reads back equal, and the screen's gamma
// ramp is as before.

#include "app/common/AppVersion.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "fakes/colorimeters/FakeColorCal2.h"
#include "fakes/colorimeters/SimulatedDisplayLight.h"
#include "fakes/FakeUSBBus.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/input/X11Input.h"
#include "support/app/ApplicationRun.h"
#include "support/calibration/CalibratedScreen.h"
#include "support/calibration/ExperimenterKeyboard.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace tp {
namespace {

using test::kUsageEscape;
using test::rampNow;

TEST(CalibrationPanelEndToEnd, TheColourPageMeasuresThePrimariesAndTheListKeepsThem)
{
    test::SimulatedDisplayLight light;
    if (!x11input::available() || !light)
        GTEST_SKIP() << "no X server";
    test::TemporaryHome home;
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
        prefs.setObject(true, QStringLiteral("Bits#"));
        prefs.setObject(false, QStringLiteral("doCheckVideoTiming"));
        prefs.synchronize();
    }
    const GammaRamp before = rampNow();
    test::FakeUSBBus bus;
    test::FakeColorCal2 device;
    device.light = [&light] { return light.measure(); };
    device.attachTo(bus);
    FixedRateFrameClock frames{60.0};
    LogCapture log;

    QStringList cells, measured;
    QString deviceStatus, recordDevice;
    int measurements = 0;
    const int status = test::runApplication([&](App& app) {
        if (QWidget* reminder = QApplication::activeModalWidget())
            reminder->close();
        // The experimenter's keyboard replaces the devices the start found.
        test::ExperimenterKeyboard keyboard;
        test::SteppedHostClock clock;
        app.getCalibrationController()->experimentController().setWindowFrameClock(&frames);
        app.mainToolBar().itemForItemIdentifier(QStringLiteral("Calibration"))->trigger();
        auto* panel = qobject_cast<CalibrationPanel*>(app.toolbarWindow());
        ASSERT_NE(panel, nullptr);
        panel->getCalibrationTabView()->setCurrentIndex(3);
        ColorCalibrationTab& tab = panel->colorTab();
        ASSERT_TRUE(test::chooseItem(tab.predefinedLXYforRGBWMatrix, QStringLiteral("ColorCal 2")));
        deviceStatus = panel->findChild<QLabel*>(QStringLiteral("calibrationdeviceStatus"))->text();

        keyboard.keys->press(kUsageEscape, [&log] { return log.contains("InitCalibrationDevice:"); });
        keyboard.keys->press(kUsageEscape, [&device] { return device.measurements >= 4; });
        tab.doColorCal->click();
        measurements = device.measurements;
        for (QLineEdit* cell : tab.LxyMatrix4x3)
            cells.append(cell->text());
        const Dictionary colour = app.getCalibrationController()->getCurrentCalibration()->dictionaryValue(
            QStringLiteral("ColorCalibration"));
        measured = colour.arrayValue(QStringLiteral("MeasuredLxy")).toStringList();
        recordDevice = colour.stringValue(QStringLiteral("Device"));
        app.getCalibrationController()->experimentController().setWindowFrameClock(nullptr);
        app.terminate();
    });
    stopColorCal2();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(deviceStatus, QStringLiteral("connection Ok"));
    ASSERT_EQ(measurements, 4);
    ASSERT_EQ(cells.size(), 12);
    for (int gun = 0; gun < 3; ++gun) {
        SCOPED_TRACE(gun);
        EXPECT_NEAR(cells[gun].toDouble(), light.display.primaries[size_t(gun)][0], 0.002);
        EXPECT_NEAR(cells[gun + 4].toDouble(), light.display.primaries[size_t(gun)][1], 0.002);
    }
    EXPECT_EQ(measured, cells);
    EXPECT_EQ(recordDevice, QStringLiteral("ColorCal 2"));

    // The list written at shutdown holds the measured record.
    const std::optional<Value> saved =
        plist::readFile(paths::applicationSupport() + QStringLiteral("DefaultCalibrations.ctspx"));
    ASSERT_TRUE(saved.has_value());
    bool found = false;
    for (const Value& entry : saved->toArray()) {
        const Dictionary colour = entry.toDictionary().dictionaryValue(QStringLiteral("ColorCalibration"));
        if (colour.stringValue(QStringLiteral("Device")) == QLatin1String("ColorCal 2")) {
            found = true;
            EXPECT_EQ(colour.arrayValue(QStringLiteral("MeasuredLxy")).toStringList(), measured);
            EXPECT_EQ(colour.stringValue(QStringLiteral("Guns")), QStringLiteral("All Phosphors"));
        }
    }
    EXPECT_TRUE(found);

    const GammaRamp after = rampNow();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.red, before.red);
    EXPECT_EQ(after.green, before.green);
    EXPECT_EQ(after.blue, before.blue);
}

}  // namespace
}  // namespace tp
