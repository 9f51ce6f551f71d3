// Calibration runs end to end on the X server's screen: the ColorCAL II found on a fake USB bus
// measures the screen's centre through the loaded ramp and a simulated display (gammas 2.2, 2.0,
// 2.5), a simulated experimenter presses the keys the run waits for, and every way out of a run
// gives the ramp back entry by entry, a killed run's at the next start. These tests own the whole
// screen and its ramp: they run alone.

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/records/GammaRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "calibration/runs/GammaRunReadings.h"
#include "fakes/FakeRunApplication.h"
#include "fakes/FakeUSBBus.h"
#include "fakes/colorimeters/FakeColorCal2.h"
#include "fakes/colorimeters/SimulatedDisplayLight.h"
#include "model/files/Log.h"
#include "model/timing/TerminationRequest.h"
#include "model/values/ValueStrings.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/RampStateFile.h"
#include "presentation/input/X11Input.h"
#include "presentation/textures/HighPrecisionEncodings.h"
#include "support/ScriptedDialogs.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"
#include "support/calibration/CalibratedScreen.h"
#include "support/calibration/ExperimenterKeyboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdlib>

namespace tp {
namespace {

using test::ExperimenterKeys;
using test::currentResolution;
using test::kBlackPatchColour;
using test::kUsageEscape;
using test::linearRamp;
using test::linesWith;
using test::rampNow;

// Passed as the run's device by default; a test that passes std::nullopt instead makes the run ask
// for typed readings.
const Dictionary kColorCal2{{"DeviceName", "ColorCal 2"}, {"DeviceOptions", Dictionary{{"ScreenType", "CRT"}}}};
// Set only in the environment of the child process that KilledRun starts. Its presence is what
// tells the child test to run instead of skipping itself.
constexpr const char* kChildVariable = "TP_CALIBRATION_RUN_CHILD";

// Builds the settings of both kinds of run, so one dictionary serves gamma and colour tests. Each
// part starts from its own deep copy of the patch settings, so the gamma keys set below stay out
// of the colour part. The guns argument reaches the gamma part alone.
Dictionary calibrationFor(int readings, const char* guns, const char* chromaticMode = "RGB",
                          const QString& resolution = currentResolution())
{
    const Dictionary patch{{"SquarePixelSize", "200"}, {"BackgroundColor", kBlackPatchColour}};
    Dictionary gammaPart = patch.deepMutableCopy();
    gammaPart.setValue("ChromaticMode", chromaticMode);
    gammaPart.setValue("NbReadings", QString::number(readings));
    gammaPart.setValue("Guns", guns);
    Dictionary colourPart = patch.deepMutableCopy();
    colourPart.setValue("Guns", "All Phosphors");
    return Dictionary{{"Name", "Lab"},
                      {"DisplayIndex", 0},
                      {"Resolution", resolution},
                      {"GammaCalibration", gammaPart},
                      {"ColorCalibration", colourPart}};
}

// Holds the simulated screen, keyboard and colorimeter around one CalibrationExperiment. A run
// call blocks until the run is over, so a test queues its key presses first, each with a condition
// that says when it is due, and checks the result, the log and the ramp afterwards.
class CalibrationRuns : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!x11input::available() || !light)
            GTEST_SKIP() << "no X server";
        // A request left over from an earlier test would end this test's run too early.
        clearTerminationRequest();
        // Xvfb's ramp never touches the pixels: start from a linear one, which the light model applies.
        DirectDisplay& displays = displayList();
        displays.Init();
        // The linear ramp is both the starting state and the reference that expectRampBack
        // compares with, so it takes its size from the display.
        before = linearRamp(displays.backend().gammaRampSize(displays.ids[0]));
        ASSERT_TRUE(displays.backend().setGammaRamp(displays.ids[0], before));
        device.light = [this] { return light.measure(); };
        // The fake has to be on the bus before initColorCal2 looks for a device, and needs its
        // light source before the first measurement.
        device.attachTo(bus);
        ASSERT_TRUE(initColorCal2().boolValue("DeviceStatus"));
        run.setWindowFrameClock(&frames);
    }
    // GoogleTest calls this even when SetUp skipped or failed, so the device may never have been
    // started here.
    void TearDown() override
    {
        stopColorCal2();
        clearTerminationRequest();
    }

    ExperimenterKeys& keys() { return *keyboard.keys; }
    // Escape once the device start waits, and at the end once every reading is stored.
    void startAndFinishKeys(int readings)
    {
        keys().press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
        // Counts log lines, so the log must be cleared before a second run in the same test: lines
        // of the previous run would make both conditions true at once and the keys would come too
        // early.
        keys().press(kUsageEscape, [this, readings] { return linesWith(log, "Gun Intensity") >= readings; });
    }
    // Returns the set of readings, or nothing when the run was broken off. The transfer holds six
    // numbers, one pair for each gun in the order red, green, blue.
    std::optional<Dictionary> gammaRun(const Dictionary& calibration, const double* transfer, int mode,
                                       const std::optional<Dictionary>& withDevice = kColorCal2)
    {
        return run.GammaCorrection(calibration, transfer, true, withDevice, mode, true, true, false);
    }
    // Checks two things: the ramp equals the one set in SetUp, and the state file kept for a
    // killed run is gone. An ASSERT here leaves only this helper, at the first entry that differs,
    // so the calling test goes on.
    void expectRampBack(const char* path)
    {
        const GammaRamp after = rampNow();
        // Checked before the loop, which indexes both ramps up to the size of the first one.
        ASSERT_EQ(after.size(), before.size()) << path;
        for (int k = 0; k < before.size(); ++k) {
            ASSERT_EQ(after.red[size_t(k)], before.red[size_t(k)]) << path << ", entry " << k;
            ASSERT_EQ(after.green[size_t(k)], before.green[size_t(k)]) << path << ", entry " << k;
            ASSERT_EQ(after.blue[size_t(k)], before.blue[size_t(k)]) << path << ", entry " << k;
        }
        EXPECT_FALSE(QFile::exists(rampStateFilePath())) << path;
    }

    test::TemporaryHome home;
    test::SteppedHostClock clock;
    FixedRateFrameClock frames{60.0};
    test::FakeRunApplication app;
    test::ScriptedDialogs dialogs;
    test::ExperimenterKeyboard keyboard;
    LogCapture log;
    test::SimulatedDisplayLight light;
    test::FakeUSBBus bus;
    test::FakeColorCal2 device;
    GammaRamp before;
    // Declared last and so destroyed first, while the frame clock, the application and the fakes
    // declared above still exist.
    CalibrationExperiment run;
};

// Gun by gun, 32 readings each, then the fits and a check with each fitted correction in force.
TEST_F(CalibrationRuns, GammaRunsFitEachGunAndItsCorrectionIsLinear)
{
    const char* guns[3] = {"Red", "Green", "Blue"};
    // Pairs of ones leave the display uncorrected, so the readings show its own gamma and the fit
    // can be compared with the simulated one.
    const double identity[6] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    for (int gun = 0; gun < 3; ++gun) {
        SCOPED_TRACE(guns[gun]);
        log.clear();
        startAndFinishKeys(32);
        std::optional<Dictionary> set = gammaRun(calibrationFor(32, guns[gun]), identity, GammaRunMode::OneGun);
        ASSERT_TRUE(set.has_value());
        EXPECT_EQ(set->arrayValue("GunValues").count(), 32);
        // The readings span the whole range of the gun, both ends included: with 32 readings the
        // first is at 0 and the last at 1.
        EXPECT_EQ(set->arrayValue("GunValues").first().toDouble(), 0.0);
        EXPECT_EQ(set->arrayValue("GunValues").last().toDouble(), 1.0);
        EXPECT_EQ(set->intValue("GammaBits"), 8);
        // SpecialBits belongs to the Bits++ modes; a plain RGB run reports its 8 bits in GammaBits
        // alone.
        EXPECT_FALSE(set->contains("SpecialBits"));
        set->setValue("FitTag", 11);
        const std::optional<Dictionary> fit = fitGammaReadings(*set);
        ASSERT_TRUE(fit.has_value());
        const double p0 = fit->arrayValue("FitParams").at(0).toDouble();
        // The first fitted parameter is the exponent. For the red gun, simulated with 2.2,
        // anything from 2.17 to 2.23 passes.
        EXPECT_NEAR(p0, light.display.gamma[size_t(gun)], 0.03);
        expectRampBack("after the gamma run");

        // gammaCorrectionOf takes the set alone, so the fit has to be stored in it first.
        set->setValue("FitData", *fit);
        const auto correction = gammaCorrectionOf(*set);
        ASSERT_TRUE(correction.has_value());
        // The correction fitted for this gun is repeated for all three. Only this gun is measured
        // in the check, so the values given to the other two do not matter to the result.
        const double pairs[6] = {(*correction)[0], (*correction)[1], (*correction)[0],
                                 (*correction)[1], (*correction)[0], (*correction)[1]};
        // Without this the 32 reading lines of the first run would satisfy the closing key's
        // condition before the check has measured anything.
        log.clear();
        startAndFinishKeys(32);
        const std::optional<Dictionary> check = gammaRun(calibrationFor(32, guns[gun]), pairs, GammaRunMode::OneGun);
        ASSERT_TRUE(check.has_value());
        // Measured through its own correction, the gun's luminance should follow its intensity in
        // a straight line; 1 would be a perfect fit.
        EXPECT_GE(correctionLinearity(check->arrayValue("GunValues"), check->arrayValue("LumValues")), 0.99f);
        expectRampBack("after the correction check");
    }
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(CalibrationRuns, AColourRunOfAllPhosphorsGivesThePrimaries)
{
    keys().press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
    // One measurement each for red, green, blue and white makes four. The closing Escape waits for
    // the device's own count, so it cannot cut the last patch short.
    keys().press(kUsageEscape, [this] { return device.measurements >= 4; });
    const std::optional<Dictionary> result = run.ColorCalibration(calibrationFor(2, "White"), nullptr, true, kColorCal2);
    ASSERT_TRUE(result.has_value());
    const struct {
        const char* key;
        int primary;
    } patches[] = {{"Red", 0}, {"Green", 1}, {"Blue", 2}};
    for (const auto& p : patches) {
        SCOPED_TRACE(p.key);
        const Dictionary patch = result->dictionaryValue(p.key);
        // The x and y of each phosphor must come out as the chromaticity the simulated display was
        // given, to within 0.002.
        EXPECT_NEAR(patch.doubleValue("x"), light.display.primaries[size_t(p.primary)][0], 0.002);
        EXPECT_NEAR(patch.doubleValue("y"), light.display.primaries[size_t(p.primary)][1], 0.002);
    }
    EXPECT_TRUE(result->contains("White"));
    EXPECT_EQ(device.measurements, 4);
    expectRampBack("after the colour run");
}

TEST_F(CalibrationRuns, AFailedColourReadingIsLeftOut)
{
    keys().press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
    // After the failure the run still waits for the experimenter, so the closing key is tied to
    // the error line instead of a count of readings.
    keys().press(kUsageEscape, [this] { return log.contains("Error in OneGunColorCalibration"); });
    // Set after SetUp has started the device, so the start succeeds and only the measuring replies
    // fail.
    device.unreadableReplies.insert("MES");
    Dictionary calibration = calibrationFor(2, "White");
    Dictionary colourPart = calibration.dictionaryValue("ColorCalibration");
    colourPart.setValue("Guns", "Red Phosphor");
    const std::optional<Dictionary> result = run.ColorCalibration(calibration, nullptr, true, kColorCal2);
    // No reading succeeded, so there is no patch to report and the run returns nothing instead of
    // an empty dictionary.
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(log.contains("Error in OneGunColorCalibration: ColorCal 2 returned the following error:"));
}

TEST_F(CalibrationRuns, TypedReadingsAndEscapeAtAPrompt)
{
    // Only the first typed value needs a condition, because later steps follow in queue order.
    const auto atTheFirstPrompt = [this] { return log.contains("Expected TransferByFormula:"); };
    keys().press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
    // The prompts go from the brightest patch to the darkest: 30 belongs to gun value 1.0, 7.5 to
    // 0.5 and 1 to 0.0. The set lists them the other way round, from 0.0 upwards.
    keys().type("30", atTheFirstPrompt);
    keys().type("7.5");
    keys().type("1");
    keys().press(kUsageEscape);
    const double identity[6] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    const std::optional<Dictionary> set =
        gammaRun(calibrationFor(3, "White"), identity, GammaRunMode::AllGuns, std::nullopt);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->arrayValue("GunValues"), (Array{0.0, 0.5, 1.0}));
    EXPECT_FLOAT_EQ(set->floatValue("MinLum"), 1.0f);
    EXPECT_FLOAT_EQ(set->floatValue("MaxLum"), 30.0f);
    const Array lum = set->arrayValue("LumValues");
    ASSERT_EQ(lum.count(), 3);
    EXPECT_FLOAT_EQ(lum.at(0).toFloat(), 0.0f);
    // Luminances are scaled between the darkest and the brightest reading: (7.5 - 1) / (30 - 1) =
    // 6.5 / 29, about 0.224.
    EXPECT_FLOAT_EQ(lum.at(1).toFloat(), 6.5f / 29.0f);
    EXPECT_FLOAT_EQ(lum.at(2).toFloat(), 1.0f);
    expectRampBack("after typed readings");

    // The prompt line of the first run is still in the log and would release the typed value too
    // soon.
    log.clear();
    keys().press(kUsageEscape, [this] { return log.contains("InitCalibrationDevice:"); });
    keys().type("5", atTheFirstPrompt);
    // Escape at the second prompt drops the whole run: the reading of 5 already typed is not
    // returned as a partial set.
    keys().press(kUsageEscape);
    EXPECT_FALSE(gammaRun(calibrationFor(3, "White"), identity, GammaRunMode::AllGuns, std::nullopt).has_value());
    expectRampBack("after Escape at a prompt");
}

// The type the standard lets a signal handler write. It is a flag and not a count, so the final
// check says that the handler ran, not how often.
volatile std::sig_atomic_t terminationSignals = 0;
void onTerminationSignal(int)
{
    terminationSignals = 1;
    requestTermination();
}

// Each way out of a gamma run gives the ramp back as it was, entry by entry.
TEST_F(CalibrationRuns, EveryWayOutOfAGammaRunGivesTheRampBack)
{
    // These pairs load a ramp that differs from the linear one. With pairs of ones the ramp would
    // hardly change and giving it back would prove nothing.
    const double changing[6] = {0.5, 1.0, 0.5, 1.0, 0.5, 1.0};
    // The ramp size is the largest number of readings allowed, so capacity + 1 is the smallest
    // count refused as too high.
    const int capacity = before.size();
    const QString tooHigh = QStringLiteral("The number of readings is too high (no more than %1 allowed)").arg(capacity);
    const struct {
        const char* path;
        int readings;
        QString resolution;
        // Queues the keys and prepares the fakes for one row. It gets the fixture as an argument
        // because the loop calls it only after its own reset.
        std::function<void(CalibrationRuns&)> arrange;
        // Whether the run returns a dictionary. Rows with a refused number of readings still
        // expect one, although they also expect an alert; it then holds no readings.
        bool result;
        QString alert;
    } paths[] = {
        {"normal end", 8, currentResolution(), [](CalibrationRuns& t) { t.startAndFinishKeys(8); }, true, {}},
        {"Escape after reading 3", 8, currentResolution(),
         [](CalibrationRuns& t) {
             t.keys().press(kUsageEscape, [&t] { return t.log.contains("InitCalibrationDevice:"); });
             // Tied to the device's count, so that Escape falls in the middle of the eight
             // readings, when the changed ramp is loaded.
             t.keys().press(kUsageEscape, [&t] { return t.device.measurements >= 3; });
         },
         false, {}},
        {"a failed reading", 8, currentResolution(),
         [](CalibrationRuns& t) {
             // There is no second key here: a failed reading has to end the gamma run without
             // waiting for the experimenter.
             t.keys().press(kUsageEscape, [&t] { return t.log.contains("InitCalibrationDevice:"); });
             t.device.unreadableReplies.insert("MES");
         },
         false, {}},
        {"one reading more than the ramp holds", capacity + 1, currentResolution(), [](CalibrationRuns&) {}, true,
         tooHigh},
        {"one reading", 1, currentResolution(), [](CalibrationRuns&) {}, true,
         QStringLiteral("The number of readings is too low (at least 2 needed)")},
        {"a mode the display lacks", 8, QStringLiteral("123 x 45  32 bits  60 Hz"), [](CalibrationRuns&) {}, false,
         QStringLiteral("The requested display mode is not valid: check that the correct display is connected!")},
        {"a termination request mid-run", 8, currentResolution(),
         [](CalibrationRuns& t) {
             t.keys().press(kUsageEscape, [&t] { return t.log.contains("InitCalibrationDevice:"); });
             t.device.light = [&t] {
                 // raise returns only after the handler has run, so the request is in place before
                 // this measurement delivers its light. At a count of 2 the run still has readings
                 // to take and must stop early.
                 if (t.device.measurements == 2)
                     std::raise(SIGTERM);
                 return t.light.measure();
             };
         },
         false, {}},
    };
    // The previous action is kept and put back after the loop, so that SIGTERM acts on the rest of
    // the test program as before.
    struct sigaction action = {}, previous = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &action, &previous), 0);
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        // Every row starts clean: unused keys, the failing reply, the raising light source or the
        // termination request of one row would otherwise change the next. The reset comes before
        // arrange, which writes to the same members.
        log.clear();
        dialogs.alerts.clear();
        keys().steps.clear();
        device.unreadableReplies.clear();
        device.measurements = 0;
        device.light = [this] { return light.measure(); };
        clearTerminationRequest();
        p.arrange(*this);
        const std::optional<Dictionary> result =
            gammaRun(calibrationFor(p.readings, "White", "RGB", p.resolution), changing, GammaRunMode::AllGuns);
        EXPECT_EQ(result.has_value(), p.result);
        if (p.alert.isEmpty()) {
            EXPECT_TRUE(dialogs.alerts.empty());
        } else {
            // An ASSERT, because the lines below index the first alert.
            ASSERT_EQ(dialogs.alerts.size(), 1u);
            EXPECT_EQ(dialogs.alerts[0].title, QStringLiteral("Calibration failed"));
            EXPECT_EQ(dialogs.alerts[0].message, p.alert);
            EXPECT_EQ(dialogs.alerts[0].buttons, QStringList{"Abort"});
        }
        if (p.result && p.alert.isEmpty()) {
            EXPECT_EQ(result->arrayValue("GunValues").count(), p.readings);
        }
        // A refused number of readings is found before any measurement, so the dictionary comes
        // back without gun values.
        if (p.result && !p.alert.isEmpty()) {
            EXPECT_FALSE(result->contains("GunValues")) << "only the bit counts";
        }
        expectRampBack(p.path);
    }
    sigaction(SIGTERM, &previous, nullptr);
    EXPECT_EQ(terminationSignals, 1);
}

TEST_F(CalibrationRuns, ABitsPlusPlusRunGivesTheTextureGammaBack)
{
    // The texture gamma is separate from the hardware ramp, so expectRampBack does not cover it
    // and it is compared on its own.
    const BitsGamma textureBefore = textureGammaValues();
    const double correction[6] = {0.45, 0.9, 0.45, 0.9, 0.45, 0.9};
    startAndFinishKeys(4);
    const std::optional<Dictionary> set =
        gammaRun(calibrationFor(4, "White", "Mono Bits++"), correction, GammaRunMode::AllGuns);
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->value("SpecialBits"), Value(14));
    // The log gives each pair in reverse order: 0.45, 0.9 in the array appears as
    // (0.900000,0.450000). Without this check, equal values before and after could also mean that
    // the run never applied the correction.
    EXPECT_TRUE(log.contains("Red Gamma = (0.900000,0.450000)")) << "the correction was in force during the run";
    const BitsGamma textureAfter = textureGammaValues();
    for (int gun = 0; gun < 3; ++gun) {
        EXPECT_EQ(textureAfter.gamma[gun], textureBefore.gamma[gun]);
        EXPECT_EQ(textureAfter.gain[gun], textureBefore.gain[gun]);
    }
    expectRampBack("after a Bits++ run");
}

TEST_F(CalibrationRuns, SelfCalibrationOnTheFake)
{
    const struct {
        const char* reply;
        bool calibrated;
    } cases[] = {{"OK00\n", true}, {"ER11\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        log.clear();
        dialogs.alerts.clear();
        // The closing key looks for a UZC request in this list. One left from the first case would
        // release it before the second calibration has been asked for.
        device.requests.clear();
        device.zeroCalibrationReply = c.reply;
        keys().press(kUsageEscape, [this] { return log.contains("SelfCalibration being performed"); });
        // Due once the zero calibration request has reached the device, whichever reply the case
        // gives to it.
        keys().press(kUsageEscape, [this] {
            for (const auto& request : device.requests)
                if (request.payload.startsWith("UZC"))
                    return true;
            return false;
        });
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        EXPECT_EQ(run.SelfCalibration(kColorCal2, calibrationFor(2, "White"), grey, "Cover the sensor.", "Done.", true),
                  c.calibrated);
        if (c.calibrated) {
            EXPECT_TRUE(dialogs.alerts.empty());
        } else {
            ASSERT_EQ(dialogs.alerts.size(), 1u);
            EXPECT_EQ(dialogs.alerts[0].title, QStringLiteral("Self-Calibration failed"));
        }
    }
    EXPECT_FALSE(run.CheckLightCalibration(kColorCal2, calibrationFor(2, "White"), nullptr, "", "", true));
    EXPECT_TRUE(log.contains("Display Timing Check being performed"));
}

TEST_F(CalibrationRuns, TheManagerKeepsOneRunner)
{
    CalibrationController manager(displayList(), home.file("DefaultCalibrations.ctspx"));
    CalibrationExperiment& first = manager.experimentController();
    // Compares addresses: both calls must hand out the same object, not two equal ones.
    EXPECT_EQ(&first, &manager.experimentController());
    EXPECT_EQ(first.getCalibrationController(), nullptr);
}

// ---- A run killed with SIGKILL, then a new start ----

// Run by the test below in a child process: a gamma run that changes the ramp, then waits for a
// typed reading that never comes, until it is killed.
TEST(CalibrationRunChild, HoldsAChangedRampUntilKilled)
{
    // The whole suite also contains this test. Without the skip, an ordinary run would wait here
    // for a reading that nobody types.
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run as the child of KilledRunsRampComesBackAtTheNextStart";
    // No TemporaryHome is made here: the child's state file has to appear at the path the parent
    // polls in killAChildMidRun.
    test::SteppedHostClock clock;
    FixedRateFrameClock frames{60.0};
    test::FakeRunApplication app;
    test::ExperimenterKeyboard keyboard;
    CalibrationExperiment run;
    run.setWindowFrameClock(&frames);
    const double changing[6] = {0.5, 1.0, 0.5, 1.0, 0.5, 1.0};
    // No device is given, so the run asks for typed readings, and no keys are queued, so it stays
    // at the prompt with the ramp changed.
    run.GammaCorrection(calibrationFor(8, "White"), changing, true, std::nullopt, GammaRunMode::AllGuns, false, false,
                        false);
    FAIL() << "the run should never end by itself";
}

// The ramp belongs to the X server and not to a process, so this process can see what the child
// loaded and what remains after its death.
class KilledRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        DirectDisplay& displays = displayList();
        displays.Init();
        before = linearRamp(displays.backend().gammaRampSize(displays.ids[0]));
        ASSERT_TRUE(displays.backend().setGammaRamp(displays.ids[0], before));
    }

    // Starts the child and kills it once its run has changed the ramp and kept the file.
    void killAChildMidRun()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same test program again, filtered down to the one child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=CalibrationRunChild.HoldsAChangedRampUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Waits for both signs, as either could come first: killing the child between them would
        // leave nothing to restore, or nothing to restore it from.
        while (!(QFile::exists(rampStateFilePath()) && !(rampNow() == before))) {
            // A failed ASSERT returns from here, and the destructor of QProcess then kills a child
            // that is still running.
            ASSERT_LT(waited.elapsed(), 120000) << "the child never changed the ramp";
            ASSERT_EQ(child.state(), QProcess::Running) << "the child ended by itself";
            QThread::msleep(20);
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // Qt reports a process ended by a signal as CrashExit; NormalExit would mean that the
        // child ended before the kill.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(rampNow() == before) << "SIGKILL leaves the ramp changed";
    }

    test::TemporaryHome home;
    LogCapture log;
    GammaRamp before;
};

TEST_F(KilledRun, TheRampComesBackAtTheNextStartUnlessAnotherClientChangedIt)
{
    killAChildMidRun();
    ASSERT_TRUE(QFile::exists(rampStateFilePath()));
    // A fresh display object plays the part of the next start, with nothing remembered from the
    // one used in SetUp.
    DirectDisplay nextStart;
    EXPECT_EQ(restoreRampsLeftByAnEndedProcess(nextStart), 1);
    EXPECT_EQ(rampNow(), before);
    EXPECT_FALSE(QFile::exists(rampStateFilePath()));

    killAChildMidRun();
    GammaRamp other = linearRamp(before.size());
    // One entry is enough to make the ramp differ from the one the child left, which marks it as
    // another client's.
    other.red[1] = 12345;
    DirectDisplay& displays = displayList();
    ASSERT_TRUE(displays.backend().setGammaRamp(displays.ids[0], other));
    DirectDisplay anotherStart;
    // Nothing is restored, yet the state file is removed all the same, so a later start does not
    // try again.
    EXPECT_EQ(restoreRampsLeftByAnEndedProcess(anotherStart), 0);
    EXPECT_EQ(rampNow(), other) << "a ramp another client changed is left alone";
    EXPECT_TRUE(log.contains("left alone"));
    EXPECT_FALSE(QFile::exists(rampStateFilePath()));
    // The restore left the foreign ramp in place, so the test puts the linear one back itself.
    displays.backend().setGammaRamp(displays.ids[0], before);
}

}  // namespace
}  // namespace tp
