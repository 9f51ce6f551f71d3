// The calibration panel's gamma page measures a display on the X server's screen: with Bits# on, the
// measurement type "ColorCal 2" starts the colorimeter found on a fake USB bus, "Both for all guns"
// in the RGB mode measures and checks red, green and blue full screen through a simulated display
// (gammas 2.2, 2.0, 2.5), and the page, the completion, the saved list and the ramp are checked
// afterwards. The self-calibration button is tried with the sensor dark and with light reaching it.
// Owns the screen: runs alone.

#include <gtest/gtest.h>

#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/GammaCalibrationTab_p.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "data/plot/DataGraphView.h"
#include "fakes/FakeRunApplication.h"
#include "fakes/FakeUSBBus.h"
#include "fakes/colorimeters/FakeColorCal2.h"
#include "fakes/colorimeters/SimulatedDisplayLight.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/input/X11Input.h"
#include "support/ScriptedDialogs.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"
#include "support/calibration/CalibratedScreen.h"
#include "support/calibration/ExperimenterKeyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace tp {
namespace {

using test::BitsSharpApplication;
using test::currentResolution;
using test::kBlackPatchColour;
using test::kUsageEscape;
using test::linearRamp;
using test::linesWith;
using test::rampNow;

// Readings for one gun in one run. The expected number of device measurements is worked out from
// it.
constexpr int kReadings = 32;

// Dates are kept to the second by a file.
Dictionary withoutReadingSetDates(const Dictionary& record)
{
    // A deep copy, because the dictionaries taken from it below are changed in place and the
    // caller's record must keep its dates.
    Dictionary copy = record.deepMutableCopy();
    const Dictionary sets = copy.dictionaryValue("GammaCalibration").dictionaryValue("ReadingSets");
    for (const QString& key : sets.keys()) {
        Dictionary set = sets.dictionaryValue(key);
        set.remove("Date");
        // A set has a correction only after its check has run, so a set that was merely measured
        // is left alone here.
        if (set.value("Correction").isDictionary())
            set.dictionaryValue("Correction").remove("Date");
    }
    return copy;
}

// Runs the gamma page against a simulated colorimeter and display. Each test calls panelOver() for
// a panel on a fresh record, arranges its key presses, then works the page.
class CalibrationPanelGammaRun : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!x11input::available() || !light)
            GTEST_SKIP() << "no X server";
        application.resolution = currentResolution();
        // Xvfb's ramp never touches the pixels: start from a linear one, which the light model applies.
        DirectDisplay& displays = displayList();
        // Init() has to come first, since it fills the list of display ids that the next lines
        // index.
        displays.Init();
        // The ramp is built with the number of entries the display reports, and is kept as the one
        // every run must restore.
        before = linearRamp(displays.backend().gammaRampSize(displays.ids[0]));
        ASSERT_TRUE(displays.backend().setGammaRamp(displays.ids[0], before));
        device.light = [this] { return light.measure(); };
        device.attachTo(bus);
    }
    // Stops the device while the fake bus and the fake colorimeter still exist, as the fixture's
    // members are destroyed only afterwards.
    void TearDown() override { stopColorCal2(); }

    // A panel over one record of the screen's mode, measured with the ColorCAL II.
    void panelOver(Dictionary gamma)
    {
        // The panel refers to the manager, so it has to go first.
        panel.reset();
        manager.reset();
        // A list of its own for each panel, never one a manager had.
        listPath = home.file(QStringLiteral("DefaultCalibrations%1.ctspx").arg(++lists));
        QString error;
        ASSERT_TRUE(plist::writeFile(listPath,
                                     Array{Dictionary{{"Name", "Lab"},
                                                      {"DisplayIndex", 0},
                                                      {"Resolution", application.resolution},
                                                      {"GammaCalibration", gamma}}},
                                     plist::Format::Xml, &error))
            << error.toStdString();
        manager = std::make_unique<CalibrationController>(displayList(), listPath);
        manager->syncWithDisplayResolution(false);
        // The experiments are paced by a clock of fixed 60 Hz frames instead of the screen's own
        // refresh.
        manager->experimentController().setWindowFrameClock(&frames);
        panel = std::make_unique<CalibrationPanel>(*manager);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->getCalibrationTabView()->setCurrentIndex(2);
        auto* type = panel->findChild<QComboBox*>(QStringLiteral("measurementypeGammaCal"));
        // Choosing the measurement type is what starts the colorimeter, so the status can be
        // checked straight after.
        ASSERT_TRUE(test::chooseItem(type, QStringLiteral("ColorCal 2")));
        ASSERT_EQ(panel->findChild<QLabel*>(QStringLiteral("calibrationdeviceStatus"))->text(),
                  QStringLiteral("connection Ok"));
    }
    void expectRampBack()
    {
        const GammaRamp after = rampNow();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.red, before.red);
        EXPECT_EQ(after.green, before.green);
        EXPECT_EQ(after.blue, before.blue);
    }
    // A completed step is shown by a box that is both unchecked and disabled. One that is
    // unchecked but can still be ticked does not count.
    bool stepDone(const char* name) const
    {
        const auto* box = panel->findChild<QCheckBox*>(QLatin1String(name));
        return !box->isChecked() && !box->isEnabled();
    }

    test::TemporaryHome home;
    test::SteppedHostClock clock;
    // Declared before the manager, which is given its address, so it is destroyed after it.
    FixedRateFrameClock frames{60.0};
    BitsSharpApplication application;
    test::ScriptedDialogs dialogs;
    test::ExperimenterKeyboard keyboard;
    LogCapture log;
    test::SimulatedDisplayLight light;
    test::FakeUSBBus bus;
    test::FakeColorCal2 device;
    GammaRamp before;
    QString listPath;
    int lists = 0;
    // The order of these two matters: the panel refers to the manager and, being declared last, is
    // destroyed first.
    std::unique_ptr<CalibrationController> manager;
    std::unique_ptr<CalibrationPanel> panel;
};

TEST_F(CalibrationPanelGammaRun, BothForAllGunsMeasuresAndChecksRedGreenAndBlue)
{
    panelOver(Dictionary{{"ChromaticMode", "RGB"},
                         {"NbReadings", QString::number(kReadings)},
                         {"SquarePixelSize", "200"},
                         {"BackgroundColor", kBlackPatchColour},
                         {"Guns", "Red"}});
    GammaCalibrationTab& page = panel->gammaPageTab();
    // Makes sure the step is still open at the start, so that finding it done later is the work of
    // this run.
    ASSERT_FALSE(stepDone("gammaCompleted_MeasuredR"));
    const int levelBefore = panel->findChild<QProgressBar*>(QStringLiteral("calibrationLevelIndicator"))->value();

    // Only the first measurement waits for Escape, at its start; no run waits at its end.
    keyboard.keys->press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
    const int action = page.doGammaCal->findText(QStringLiteral("Both for all guns"));
    // findText() gives -1 for a missing entry. Requiring more than 0 also rules out the popup's
    // first entry.
    ASSERT_GT(action, 0);
    page.doGammaCal->setCurrentIndex(action);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is sent by hand to start the run.
    Q_EMIT page.doGammaCal->activated(action);
    // The prepared Escape was used up, so the run did stop for it.
    EXPECT_TRUE(keyboard.keys->steps.empty());
    // Three guns, each measured and then checked with 32 readings, make 6 x 32 = 192 measurements.
    // The device is set up once for each of the six runs.
    EXPECT_EQ(device.measurements, 6 * kReadings);
    EXPECT_EQ(linesWith(log, "InitCalibrationDevice:"), 6);
    EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alertTitles().join(", ").toStdString();

    const Dictionary gamma = manager->getCurrentCalibration()->dictionaryValue("GammaCalibration");
    const Dictionary sets = gamma.dictionaryValue("ReadingSets");
    const struct {
        const char* key;
        double gamma;
    } guns[] = {{"R", 2.2}, {"G", 2.0}, {"B", 2.5}};
    for (const auto& gun : guns) {
        SCOPED_TRACE(gun.key);
        const Dictionary set = sets.dictionaryValue(gun.key);
        EXPECT_EQ(set.arrayValue("GunValues").count(), kReadings);
        // The first fit parameter is the exponent, which must come out within 0.03 of the
        // simulated display's gamma for that gun.
        EXPECT_NEAR(set.dictionaryValue("FitData").arrayValue("FitParams").at(0).toDouble(), gun.gamma, 0.03);
        // The correction holds the readings of the check, as many as the measurement took.
        EXPECT_EQ(set.dictionaryValue("Correction").arrayValue("LumValues").count(), kReadings);
    }
    // The guns were measured one at a time, so no set for all three together may appear. The gun
    // popup still shows the record's own choice, even though the run went through every gun.
    EXPECT_FALSE(sets.contains("RGB"));
    EXPECT_EQ(page.gunsGammaCal->currentText(), QStringLiteral("Red"));

    // Each gun's plot tells its linearisation.
    int legends = 0;
    // Only boxes that are off are clicked, as a click on a ticked one would take its gun out of
    // the graph.
    for (QCheckBox* box : {page.gammaRCheck, page.gammaGCheck, page.gammaBCheck})
        if (!box->isChecked())
            box->click();
    const Array plotted = page.graphView->graph().dataSets();
    for (qsizetype i = 0; i < plotted.count(); ++i) {
        const Dictionary set = plotted.at(i).toDictionary();
        // Data sets without a legend are passed over before the text is read. One match for each
        // gun gives the three expected.
        if (set.value("Legends").isDictionary()
            && set.dictionaryValue("Legends").arrayValue("Text").at(0).toString() == QLatin1String("Linearization Ok!"))
            ++legends;
    }
    EXPECT_EQ(legends, 3);

    for (const char* step : {"gammaCompleted_MeasuredR", "gammaCompleted_MeasuredG", "gammaCompleted_MeasuredB",
                             "gammaCompleted_CheckedR", "gammaCompleted_CheckedG", "gammaCompleted_CheckedB"})
        EXPECT_TRUE(stepDone(step)) << step;
    EXPECT_GT(panel->findChild<QProgressBar*>(QStringLiteral("calibrationLevelIndicator"))->value(), levelBefore);
    // The label has to show the bit count stored in the record, whatever it is on this screen.
    EXPECT_EQ(page.nbitsGammaCal->text(), QStringLiteral("%1-bit Gamma correction").arg(gamma.intValue("GammaBits")));

    ASSERT_TRUE(manager->saveCalibration());
    const std::optional<Value> saved = plist::readFile(listPath);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->toArray().count(), 1);
    // Saving must lose nothing but the dates' precision, so the file is compared with the record
    // in memory after taking the dates out of both.
    EXPECT_EQ(withoutReadingSetDates(saved->toArray().at(0).toDictionary()),
              withoutReadingSetDates(*manager->getCurrentCalibration()));
    expectRampBack();
}

TEST_F(CalibrationPanelGammaRun, TheSelfCalibrationButtonGoesOffOnlyWhenTheSensorWasDark)
{
    // The device's answer to the zero calibration and the state the button should be left in:
    // accepted turns it off, refused leaves it on for another try.
    const struct {
        const char* reply;
        bool enabledAfter;
    } cases[] = {{"OK00\n", false}, {"ER11\n", true}};
    // This build of the device zero-calibrates when started and asks for it again: "Later".
    device.buildNumber = 876;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Stopping the device makes panelOver() start it afresh, so each case goes through the
        // start's zero calibration and its alert again.
        stopColorCal2();
        dialogs.alerts.clear();
        // The answer is prepared before the panel is built, because the alert comes up while the
        // device is being started.
        dialogs.alertAnswers = {1};
        device.zeroCalibrationReply = "OK00\n";  // the start's own zero calibration
        panelOver(Dictionary{{"ChromaticMode", "RGB"}, {"NbReadings", "2"}, {"Guns", "Red"}});
        ASSERT_EQ(dialogs.alertTitles(), QStringList{"A zero-calibration is required for this device when plugged in"});
        auto* button = panel->findChild<QPushButton*>(QStringLiteral("selfCalibrationButton"));
        ASSERT_TRUE(button->isEnabled());

        // The start has already logged lines and sent a zero-calibration request. Both are cleared
        // so that the key presses below wait for what the button causes and are not set off by
        // what is left over.
        log.clear();
        device.requests.clear();
        // The reply under test is set only now, so the start has succeeded in both cases.
        device.zeroCalibrationReply = c.reply;
        keyboard.keys->press(kUsageEscape, [this] { return log.contains("SelfCalibration being performed"); });
        // The second Escape waits until the device has received the zero-calibration command,
        // which is recognised by the beginning of its payload.
        keyboard.keys->press(kUsageEscape, [this] {
            for (const auto& request : device.requests)
                if (request.payload.startsWith("UZC"))
                    return true;
            return false;
        });
        button->click();
        // Both presses were used, so the click went through its two waits before the button's
        // state is looked at.
        EXPECT_TRUE(keyboard.keys->steps.empty());
        EXPECT_EQ(button->isEnabled(), c.enabledAfter);
        expectRampBack();
    }
}

}  // namespace
}  // namespace tp
