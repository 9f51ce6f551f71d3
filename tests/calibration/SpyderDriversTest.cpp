/*
 * Tests the Spyder 3 and 4 driver, the Spyder 2 driver and their error texts against a fake USB
 * bus and scripted kits. The bus decides whether a device is found, and the kit's fields decide
 * how its calls turn out. The kits answer 1 for success and 0 for failure, with the reason kept
 * apart in errorCode, whereas the drivers' setMode and startMeasurement return 0 for success.
 * Drivers remember whether they are running and which settings were last chosen, so the order of
 * init, setMode, startMeasurement and stop shapes the calls that are expected.
 */
#include "calibration/colorimeters/DatacolorSpyder_p.h"
#include "calibration/colorimeters/SpyderColorVision.h"
#include "calibration/colorimeters/SpyderLibraries_p.h"

#include "fakes/FakeUSBBus.h"
#include "fakes/colorimeters/ScriptedColorimeterKits.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

constexpr int kVendor = 0x085C;

// A Spyder 3 and a Spyder 4 driver against the scripted kit, both devices attached.
class DatacolorSpyders : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus.attach(kVendor, 0x0300);
        bus.attach(kVendor, 0x0400);
    }

    // Bus and kit come before the drivers because members are destroyed in reverse order, which
    // keeps both alive until the drivers are gone. The two drivers share this one kit, so its call
    // list mixes their calls.
    test::FakeUSBBus bus;
    test::ScriptedDatacolor kit;
    DatacolorSpyder spyder3{spyder3Model};
    DatacolorSpyder spyder4{spyder4Model};
    LogCapture log;
};

// Index 2 is what a new driver holds before any setMode. The kit is started with the product
// number, 0x0400, which tells it which model to open.
TEST_F(DatacolorSpyders, InitStartsTheKitWithTheDeviceNumberAndTheStoredIndex)
{
    const Dictionary info = spyder4.init();
    EXPECT_EQ(kit.calls, (QStringList{"Startup 0x0400", "UseCalibration 2"}));
    EXPECT_TRUE(info.boolValue("DeviceStatus"));
    EXPECT_EQ(info.stringValue("DeviceName"), "Spyder 4");
    EXPECT_EQ(info.stringValue("DeviceManufacturer"), "DataColor");
    EXPECT_EQ(info.stringValue("DeviceType"), "Colorimeter");
    EXPECT_EQ(info.stringValue("DeviceImage"), "Spyder4.png");
    EXPECT_EQ(info.stringValue("DeviceInfo"), "SN000427 / Hardware: 1.5 / Driver: 2.3");
    EXPECT_EQ(log.lines(), (QStringList{"DC_Startup", "DC_UseCalibration", "Spyder 4 SN: SN000427"}));
    EXPECT_TRUE(spyder4.isRunning());

    // A second init stops the device first.
    kit.calls.clear();
    spyder4.init();
    EXPECT_EQ(kit.calls, (QStringList{"Shutdown", "Startup 0x0400", "UseCalibration 2"}));
}

TEST_F(DatacolorSpyders, InitNotFound)
{
    struct Case {
        const char* what;
        bool attached;
        int startupResult;
        int calibrationResult;
        QStringList calls;
        const char* logged;
    };
    const Case cases[] = {
        {"kit does not start", true, 0, 1, {"Startup 0x0300"},
         "Datacolor Spyder3: S3_Startup failed (err 0x00010006, sysErr 0)!"},
        // The kit started: it is shut down again.
        {"calibration refused", true, 1, 0, {"Startup 0x0300", "UseCalibration 2", "Shutdown"},
         "Datacolor Spyder3: DC_UseCalibration failed (err 0x00010006, sysErr 0)!"},
        {"not attached", false, 1, 1, {}, "No Spyder 3 connected!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing attaches the devices again, so the detached case has to stay last in the table.
        if (!c.attached)
            bus.detachAll();
        kit.calls.clear();
        kit.startupResult = c.startupResult;
        kit.calibrationResult = c.calibrationResult;
        // Set for each case, but it reaches the log only when a kit call fails. The message pads
        // it to eight digits, so 0x10006 reads 0x00010006.
        kit.errorCode = 0x10006;
        log.clear();
        const Dictionary info = spyder3.init();
        EXPECT_FALSE(info.boolValue("DeviceStatus"));
        EXPECT_EQ(info.stringValue("DeviceImage"), "No Spyder3.png");
        EXPECT_FALSE(info.contains("DeviceInfo"));
        EXPECT_FALSE(spyder3.isRunning());
        // Asks the kit as well as the driver: after a refused calibration the driver must close
        // what it had already started.
        EXPECT_FALSE(kit.started);
        EXPECT_EQ(kit.calls, c.calls);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join('\n').toStdString();
    }
}

TEST_F(DatacolorSpyders, ScreenTypesSelectTheirCalibrationIndex)
{
    // "CCFL LCD" is also the tail of "Wide-Gamut CCFL LCD", so the names must be compared whole or
    // the longer one tried first. Unlisted and empty types fall back to 2.
    const std::pair<const char*, int> cases[] = {
        {"CRT", 2},           {"LCD (TFT)", 2},     {"CCFL LCD", 3},  {"Wide-Gamut CCFL LCD", 4},
        {"White LED LCD", 5}, {"Wide-Gamut RGB LED LCD", 6},          {"CCFL2 LCD", 7},
        {"Plasma", 2},        {"", 2},
    };
    // Needed because setMode on a stopped driver only stores the index and makes no kit call.
    spyder3.init();
    for (const auto& [screenType, index] : cases) {
        SCOPED_TRACE(screenType);
        kit.calls.clear();
        EXPECT_EQ(spyder3.setMode(Dictionary{{"ScreenType", screenType}}), 0);
        EXPECT_EQ(kit.calls, QStringList{QStringLiteral("UseCalibration %1").arg(index)});
    }
    // The message from setMode names the index in brackets, here 5, which the one from init does
    // not.
    kit.calibrationResult = 0;
    kit.errorCode = 0x10004;
    log.clear();
    EXPECT_EQ(spyder3.setMode(Dictionary{{"ScreenType", "White LED LCD"}}), kColorimeterNoCalibration);
    EXPECT_EQ(log.lines().last(), "Datacolor Spyder3: DC_UseCalibration(5) failed (err 0x00010004, sysErr 0)!");
}

TEST_F(DatacolorSpyders, SetModeBeforeInitKeepsTheIndexForTheNextInit)
{
    // Success is reported although the kit was not asked. A refusal of the index can then only
    // come up in the next init.
    EXPECT_EQ(spyder4.setMode(Dictionary{{"ScreenType", "CCFL LCD"}}), 0);
    EXPECT_TRUE(kit.calls.isEmpty());
    spyder4.init();
    EXPECT_EQ(kit.calls, (QStringList{"Startup 0x0400", "UseCalibration 3"}));
}

TEST_F(DatacolorSpyders, MeasurementCountsSixtyCyclesASecondInSixteenBits)
{
    // Cycles are seconds times 60, kept in sixteen bits: 1100 s gives 66000, which wraps to 464.
    const std::pair<float, int> cases[] = {{2.0f, 120}, {0.5f, 30}, {1100.0f, 66000 - 65536}, {0.0f, 0}};
    spyder3.init();
    for (const auto& [seconds, cycles] : cases) {
        SCOPED_TRACE(seconds);
        float values[3];
        EXPECT_EQ(spyder3.startMeasurement("XYZ", values, seconds), 0);
        EXPECT_EQ(kit.cycles, cycles);
    }
}

TEST_F(DatacolorSpyders, MeasurementInThousandthsAndItsSpaces)
{
    // Readings are thousandths, so these are X 20, Y 30 and Z 50 with a sum of 100. That makes x =
    // 20/100 = 0.2 and y = 0.3, while Y stays 30.
    kit.reading[0] = 20000;
    kit.reading[1] = 30000;
    kit.reading[2] = 50000;
    float values[3] = {-1, -1, -1};
    EXPECT_EQ(spyder4.startMeasurement("xyY", values, 2.0f), 0);  // starts the driver first
    EXPECT_TRUE(spyder4.isRunning());
    EXPECT_FLOAT_EQ(values[0], 0.2f);
    EXPECT_FLOAT_EQ(values[1], 0.3f);
    EXPECT_FLOAT_EQ(values[2], 30.0f);
    EXPECT_TRUE(log.contains("DC_GetXYZ Readings: (20000,30000,50000)"));

    EXPECT_EQ(spyder4.startMeasurement("XYZ", values, 2.0f), 0);
    EXPECT_FLOAT_EQ(values[0], 20.0f);
    EXPECT_FLOAT_EQ(values[2], 50.0f);

    float untouched[3] = {7, 8, 9};
    // The kit would deliver a reading here; the space alone is the reason for the refusal, and the
    // caller's array is left as it was.
    EXPECT_EQ(spyder4.startMeasurement("Lab", untouched, 2.0f), kColorimeterUnknownSpace);
    EXPECT_EQ(log.lines().last(), "Datacolor Spyder4: 'Lab' color space not supported!");
    EXPECT_EQ(untouched[0], 7.0f);
}

// Only a failure whose detailed code is 0 is tolerated.
TEST_F(DatacolorSpyders, FailedReadings)
{
    spyder3.init();
    kit.readingResult = 0;
    // The kit reports failure for all three codes. With code 0 its values are still used and 0 is
    // returned; the other two give -3 and leave the array at 7.
    for (const auto& [code, result] : {std::pair{0u, 0}, std::pair{0x20002u, -3}, std::pair{0x10006u, -3}}) {
        SCOPED_TRACE(code);
        kit.errorCode = code;
        float values[3] = {7, 8, 9};
        EXPECT_EQ(spyder3.startMeasurement("XYZ", values, 2.0f), result);
        EXPECT_EQ(values[0], result == 0 ? 95.05f : 7.0f);
    }
    EXPECT_TRUE(log.contains("Datacolor Spyder3: S3_GetXYZ failed (err 0x00020002, sysErr 0)!"));
}

TEST_F(DatacolorSpyders, StopAndSelfCalibration)
{
    EXPECT_FALSE(spyder4.selfCalibrate());  // not running
    EXPECT_EQ(log.lines(), QStringList{"selfcalibrateSpyder4ColorVision starting"});
    log.clear();
    // A driver that never started still logs its shutdown line, but does not call the kit.
    spyder3.stop();
    EXPECT_TRUE(kit.calls.isEmpty());
    EXPECT_EQ(log.lines(), QStringList{"S3_Shutdown"});

    spyder4.init();
    // Moves the index to 7, so that the UseCalibration 2 expected below must come from
    // selfCalibrate and not from the stored index.
    spyder4.setMode(Dictionary{{"ScreenType", "CCFL2 LCD"}});
    kit.calls.clear();
    EXPECT_TRUE(spyder4.selfCalibrate());
    EXPECT_EQ(kit.calls, QStringList{"UseCalibration 2"});
    EXPECT_FALSE(spyder4.needsCalibrate(true));

    // Started first, so that the false below cannot come from a stopped driver, as it did for the
    // Spyder 4 at the top.
    spyder3.init();
    EXPECT_FALSE(spyder3.selfCalibrate());  // the Spyder 3 has none

    log.clear();
    kit.calls.clear();
    // The Spyder 3 has since started on the same kit. The Shutdown call shows that the Spyder 4
    // driver goes by its own running state.
    spyder4.stop();
    EXPECT_EQ(kit.calls, QStringList{"Shutdown"});
    EXPECT_EQ(log.lines(), QStringList{"S4_Shutdown"});
    EXPECT_FALSE(spyder4.isRunning());
}

// The Spyder 2 has its own kit and driver class. As above, the driver is declared after the bus
// and the kit so that they outlast it.
class Spyder2 : public ::testing::Test {
protected:
    void SetUp() override { bus.attach(kVendor, 0x0200); }

    test::FakeUSBBus bus;
    test::ScriptedSpyder2 kit;
    SpyderColorVision spyder;
    LogCapture log;
};

TEST_F(Spyder2, InitAndItsAbsence)
{
    const Dictionary info = spyder.init();
    EXPECT_TRUE(info.boolValue("DeviceStatus"));
    EXPECT_EQ(info.stringValue("DeviceName"), "Spyder 2");
    EXPECT_EQ(info.stringValue("DeviceManufacturer"), "ColorVision");
    EXPECT_EQ(info.stringValue("DeviceInfo"), "SN000427 / Hardware: 1.5 / Driver: 2.3");
    EXPECT_EQ(log.lines(), (QStringList{"CV_Startup", "usbSpyderColorVision passed...", "Spyder 2 SN: SN000427"}));

    bus.detachAll();
    log.clear();
    const Dictionary absent = spyder.init();
    EXPECT_FALSE(absent.boolValue("DeviceStatus"));
    EXPECT_EQ(absent.stringValue("DeviceImage"), "No Spyder2.png");
    // CV_Startup is logged in both runs, so that line alone does not mean a device was found; the
    // "passed" line does.
    EXPECT_EQ(log.lines(), (QStringList{"CV_Startup", "Spyder 2 driver not compatible with Spyder 3 device!!!"}));
}

TEST_F(Spyder2, SetModeToleratesSomeRefreshRateFailures)
{
    // setMode asks for the refresh rate first. A failure with code 0, 0x20002 or 0x20004 is passed
    // over, while 0x20003 returns -1 before any calibration call. A refused calibration returns
    // -2. The indexes differ from the later models: CRT is 1 here, not 2.
    struct Case {
        const char* screenType;
        int refreshResult;
        std::uint32_t code;
        int calibrationResult;
        int result;
        QStringList calls;
    };
    const Case cases[] = {
        {"CRT", 1, 0, 1, 0, {"GetRefreshRate", "UseCalibration 1"}},
        {"LCD", 1, 0, 1, 0, {"GetRefreshRate", "UseCalibration 2"}},
        {"CRT", 0, 0x20004, 1, 0, {"GetRefreshRate", "UseCalibration 1"}},
        {"CRT", 0, 0x20002, 1, 0, {"GetRefreshRate", "UseCalibration 1"}},
        {"CRT", 0, 0, 1, 0, {"GetRefreshRate", "UseCalibration 1"}},
        {"CRT", 0, 0x20003, 1, -1, {"GetRefreshRate"}},
        {"CRT", 1, 0x10002, 0, -2, {"GetRefreshRate", "UseCalibration 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenType << " " << c.code);
        kit.calls.clear();
        kit.refreshRateResult = c.refreshResult;
        // Both kit calls share this code. At most one of them fails in a row of the table, so it
        // is clear which one the code belongs to.
        kit.errorCode = c.code;
        kit.calibrationResult = c.calibrationResult;
        EXPECT_EQ(spyder.setMode(Dictionary{{"ScreenType", c.screenType}}), c.result);
        EXPECT_EQ(kit.calls, c.calls);
    }
    EXPECT_TRUE(log.contains("SpyderColorVision: CV_UseCalibration(1) failed (err 0x00010002, sysErr 0)!"));
    EXPECT_TRUE(log.contains("SpyderColorVision: CV_GetRefreshRate failed (err 0x00020003, sysErr 0)!"));
}

TEST_F(Spyder2, MeasurementIntegratesOverTheRefreshRateOfTheLastSetMode)
{
    float values[3];
    EXPECT_EQ(spyder.startMeasurement("XYZ", values, 2.0f), 0);
    EXPECT_EQ(kit.cycles, 0);  // no set mode yet: a rate of 0
    spyder.setMode(Dictionary{{"ScreenType", "CRT"}});  // 85 Hz
    EXPECT_EQ(spyder.startMeasurement("XYZ", values, 2.0f), 0);
    // 2 s at 85 Hz make 170 cycles. The count is cut to sixteen bits as well: 800 s make 68000,
    // which arrives as 2464.
    EXPECT_EQ(kit.cycles, 170);
    EXPECT_FLOAT_EQ(values[1], 100.0f);
    EXPECT_EQ(spyder.startMeasurement("XYZ", values, 800.0f), 0);
    EXPECT_EQ(kit.cycles, 68000 - 65536);

    // Failures with codes 0x20002 and 0 go on with the library's values.
    kit.readingResult = 0;
    // Code 0x20002 is tolerated here, whereas the Datacolor driver answers -3 to it.
    for (const auto& [code, result] : {std::pair{0x20002u, 0}, std::pair{0u, 0}, std::pair{0x10004u, -3}}) {
        SCOPED_TRACE(code);
        kit.errorCode = code;
        float reading[3] = {7, 8, 9};
        EXPECT_EQ(spyder.startMeasurement("XYZ", reading, 1.0f), result);
        EXPECT_EQ(reading[0], result == 0 ? 95.05f : 7.0f);
    }
    // Readings succeed again, so the refusal below can only be due to the space.
    kit.readingResult = 1;
    float untouched[3] = {7, 8, 9};
    EXPECT_EQ(spyder.startMeasurement("Luv", untouched, 1.0f), kColorimeterUnknownSpace);
    EXPECT_EQ(log.lines().last(), "SpyderColorVision: 'Luv' color space not supported!");
    EXPECT_EQ(untouched[2], 9.0f);

    kit.calls.clear();
    spyder.stop();
    // The second stop finds the driver already stopped and adds no kit call.
    spyder.stop();
    EXPECT_EQ(kit.calls, QStringList{"Shutdown"});
}

TEST(SpyderErrors, DetailedErrorTexts)
{
    // For kind 0 the code is looked up in the table passed in, and a code it lacks gives "Invalid
    // API error" with the number unpadded. The tables differ: 0x1000B has a text for the Datacolor
    // models but none for the Spyder 2.
    struct Case {
        std::uint32_t code;
        std::uint8_t kind;
        bool spyder2;
        const char* text;
    };
    const Case cases[] = {
        {0x10004, 1, true, "Error being returned is a system error"},
        {0x10004, 2, false, "unknown error"},
        {0, 0, true, "Function call failed"},
        {0x20002, 0, true, "Can\u2019t find rising edge to trigger on"},
        {0x20006, 0, true, "The device does not have LCD calibration factors"},
        {0x1000B, 0, true, "Invalid API error (0x1000b)"},
        {0x1000B, 0, false, "Spyder4 bit is not set"},
        {0x20009, 0, false, "Device memory is corrupt"},
        {0x10003, 0, false, "Invalid API error (0x10003)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // One text holds a curly apostrophe, which takes several bytes in UTF-8; reading it as
        // Latin-1 would turn it into several characters.
        EXPECT_EQ(spyderErrorText(c.code, c.kind, c.spyder2 ? spyder2ErrorTexts : datacolorErrorTexts),
                  QString::fromUtf8(c.text));
    }

    test::ScriptedDatacolor kit;
    kit.errorCode = 0x1000E;
    // error() needs no init: it asks the kit for its present code, even on a driver that never
    // started.
    EXPECT_EQ(DatacolorSpyder(spyder3Model).error(), "Wrong type of Spyder was found");
}

}  // namespace
}  // namespace tp
