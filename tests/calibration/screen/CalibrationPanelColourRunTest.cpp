// The calibration panel's colour page measures the primaries on the X server's screen: with
// Bits# on, the source "ColorCal 2" starts the colorimeter found on a fake USB bus, "All Phosphors"
// is calibrated full screen through a simulated display, the cells and the record then hold the
// simulated primaries, the saved list reads back equal and the ramp is as before. Owns the screen:
// runs alone.

#include <gtest/gtest.h>

#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "fakes/FakeRunApplication.h"
#include "fakes/FakeUSBBus.h"
#include "fakes/colorimeters/FakeColorCal2.h"
#include "fakes/colorimeters/SimulatedDisplayLight.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/input/X11Input.h"
#include "support/Pictures.h"
#include "support/ScriptedDialogs.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"
#include "support/calibration/CalibratedScreen.h"
#include "support/calibration/ExperimenterKeyboard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tp {
namespace {

using test::BitsSharpApplication;
using test::currentResolution;
using test::kBlackPatchColour;
using test::kUsageEscape;
using test::rampNow;

// A record without its dates, which a file keeps to the second only.
Dictionary withoutPartDates(const Dictionary& record)
{
    // The copy is deep because dictionaryValue() gives access to the stored part itself: removing
    // the date through a shallow copy would strip it from the caller's record too.
    Dictionary copy = record.deepMutableCopy();
    for (const char* part : {"GeometryCalibration", "ColorCalibration"})
        if (copy.contains(QLatin1String(part)))
            copy.dictionaryValue(QLatin1String(part)).remove("Date");
    return copy;
}

// Puts a simulated colorimeter on a fake USB bus and lets it read the light of the simulated
// display, so a whole calibration runs without a device.
class CalibrationPanelColourRun : public ::testing::Test {
public:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown() is still called.
        if (!x11input::available() || !light)
            GTEST_SKIP() << "no X server";
        // The test's record is written with this resolution, so that it fits the mode the screen
        // is in.
        application.resolution = currentResolution();
        before = rampNow();
        // The light is worked out at the moment of each measurement, so a reading depends on what
        // is on the screen just then.
        device.light = [this] { return light.measure(); };
        device.attachTo(bus);
    }
    // The running colorimeter is not a member of the fixture. It is stopped here, while the bus
    // and the device it was found on still exist.
    void TearDown() override { stopColorCal2(); }

    test::TemporaryHome home;
    test::SteppedHostClock clock;
    BitsSharpApplication application;
    test::ScriptedDialogs dialogs;
    test::ExperimenterKeyboard keyboard;
    LogCapture log;
    test::SimulatedDisplayLight light;
    test::FakeUSBBus bus;
    test::FakeColorCal2 device;
    GammaRamp before;
};

TEST_F(CalibrationPanelColourRun, AllPhosphorsMeasuredWithTheColorCal2FillTheCellsAndTheRecord)
{
    const QString listPath = home.file("DefaultCalibrations.ctspx");
    // The record starts with predefined values and no measured ones. The run has to replace the
    // former with the latter, which is checked further down.
    ASSERT_TRUE(plist::writeFile(
        listPath, Array{Dictionary{{"Name", "Lab"},
                                   {"DisplayIndex", 0},
                                   {"Resolution", application.resolution},
                                   {"ColorCalibration", Dictionary{{"Guns", "All Phosphors"},
                                                                   {"SquarePixelSize", "200"},
                                                                   {"BackgroundColor", kBlackPatchColour},
                                                                   {"PredefinedLxy", "sRGB"}}}}}));
    CalibrationController manager(displayList(), listPath);
    manager.syncWithDisplayResolution(false);
    CalibrationPanel panel(manager);
    panel.show();
    // The panel must really be on the screen before its controls are used.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ColorCalibrationTab& tab = panel.colorTab();

    // The popup that offers predefined values also lists the measuring devices. Choosing one
    // starts it, and the status label tells whether it was found.
    ASSERT_TRUE(test::chooseItem(tab.predefinedLXYforRGBWMatrix, QStringLiteral("ColorCal 2")));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("calibrationdeviceStatus"))->text(),
              QStringLiteral("connection Ok"));
    EXPECT_EQ(tab.LxyMatrix4x3[0]->text(), QStringLiteral("0"));  // not measured with this device yet
    test::keepPicture(*panel.findChild<QWidget*>(QStringLiteral("calibrationdeviceDrawer")),
                      QStringLiteral("CalibrationPanel-ColorimeterOptions"));

    // Both key presses are arranged before the click, because the click returns only after the
    // calibration has finished. The first Escape comes once the device's start is logged, the
    // second once all four readings are taken.
    keyboard.keys->press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
    keyboard.keys->press(kUsageEscape, [this] { return device.measurements >= 4; });
    tab.doColorCal->click();
    ASSERT_EQ(device.measurements, 4);
    EXPECT_GT(dialogs.progressShown, 0);

    const struct {
        int column;
        int primary;
    } guns[] = {{0, 0}, {1, 1}, {2, 2}};
    // The cells lie row by row, four columns to a row, so a gun's second value is four further on:
    // green has its first value in cell 1 and its second in cell 5. The fourth column is not
    // compared here.
    for (const auto& gun : guns) {
        SCOPED_TRACE(gun.column);
        EXPECT_NEAR(tab.LxyMatrix4x3[size_t(gun.column)]->text().toDouble(),
                    light.display.primaries[size_t(gun.primary)][0], 0.002);
        EXPECT_NEAR(tab.LxyMatrix4x3[size_t(gun.column + 4)]->text().toDouble(),
                    light.display.primaries[size_t(gun.primary)][1], 0.002);
    }
    const Dictionary colour = manager.getCurrentCalibration()->dictionaryValue("ColorCalibration");
    EXPECT_EQ(colour.stringValue("Device"), QStringLiteral("ColorCal 2"));
    // The record keeps the measured values as the same texts the page shows, so the two lists must
    // match exactly and not just within a tolerance.
    EXPECT_EQ(colour.arrayValue("MeasuredLxy").toStringList(), panel.colorPage().readLXYforRGBW());
    // A record holds either predefined or measured values, so measuring drops the predefined
    // entry.
    EXPECT_FALSE(colour.contains("PredefinedLxy"));
    EXPECT_EQ(manager.nbDaysLastColorCalibration(*manager.getCurrentCalibration()), 0);
    // The conversion from XYZ to RGB can be had once the primaries are measured.
    EXPECT_NE(manager.returnXYZtoRGB(), nullptr);

    ASSERT_TRUE(manager.saveCalibration());
    const std::optional<Value> saved = plist::readFile(listPath);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->toArray().count(), 1);
    const Dictionary readBack = saved->toArray().at(0).toDictionary();
    // The dates are left out here and compared on their own below, with a second's leeway for the
    // fraction the file drops.
    EXPECT_EQ(withoutPartDates(readBack), withoutPartDates(*manager.getCurrentCalibration()));
    EXPECT_LE(std::abs(readBack.dictionaryValue("ColorCalibration").value("Date").toDateTime().secsTo(
                  colour.value("Date").toDateTime())),
              1);

    // The run may change the ramp while it measures, but has to put back the one read in SetUp().
    const GammaRamp after = rampNow();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.red, before.red);
    EXPECT_EQ(after.green, before.green);
    EXPECT_EQ(after.blue, before.blue);
}

}  // namespace
}  // namespace tp
