/*
 * Drives the ColorCal2 colorimeter driver against a fake device on a fake USB bus, checking the
 * numbers it returns, its last error, its log lines and the requests that reach the device. The
 * first test needs no device: it checks the 16-bit coding of matrix values. The others share a
 * fixture that attaches the fake before each test; a test then scripts replies or refusals, opens
 * or initialises the driver, and inspects the recorded requests. Command numbers identify those
 * requests: 1 carries the text commands, 6 writes a matrix, 3 turns the LED off, 8 sets the
 * trigger threshold.
 */
#include "calibration/colorimeters/ColorCal2.h"

#include "fakes/colorimeters/FakeColorCal2.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <optional>

namespace tp {
namespace {

// Every code decodes to a value that codes back to it, so a matrix read from the device and written
// back is stored unchanged.
TEST(ColorCal2Coding, CodesAndValuesRoundTrip)
{
    // A code is the value times 10000, with 50000 added to the magnitude of a negative one: -0.5
    // gives 5000 + 50000 = 55000. The largest positive value is therefore 4.9999 (49999) and the
    // lowest -1.5535, which gives 15535 + 50000 = 65535, the last code of 16 bits.
    const struct {
        double value;
        int code;
    } cases[] = {
        {-0.5, 55000}, {0.5, 5000}, {-0.25, 52500}, {0.0, 0},        {1.0, 10000},
        {4.9999, 49999}, {-1.5535, 65535}, {0.0003, 3}, {1.2345, 12345}, {-0.0007, 50007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RefunnyMatrixValue(c.value), c.code);
        EXPECT_DOUBLE_EQ(DefunnyMatrixValue(c.code), c.value);
    }
    // The counter is an int because a 16-bit one would wrap after 0xFFFF and never end the loop.
    // The assertion inside is fatal, so a broken coding reports its first bad code and not
    // thousands of them.
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (code != 50000) {  // -0 codes as 0
            ASSERT_EQ(RefunnyMatrixValue(DefunnyMatrixValue(code)), code) << code;
        }
    }
}

// The bus and the fake are declared before the driver, so the driver is destroyed while both still
// exist. Each test gets a fresh set of them, with the device attached but not opened.
class ColorCal2Driver : public ::testing::Test {
protected:
    void SetUp() override { attached = &device.attachTo(bus); }

    // Forgets the requests recorded so far, so a test that calls this counts just its own. The
    // assertion leaves this helper on failure, not the calling test.
    void open()
    {
        driver.command("Open");
        ASSERT_EQ(driver.lastError(), kColorCal2Success);
        device.requests.clear();
    }

    test::FakeUSBBus bus;
    test::FakeColorCal2 device;
    test::FakeUSBDevice* attached = nullptr;
    ColorCal2 driver;
    LogCapture log;
};

TEST_F(ColorCal2Driver, EveryCommandButOpenNeedsAnOpenDevice)
{
    // The open check comes before the command's name is looked up: even the unknown "frobnicate"
    // answers that the device is not open. Exactly one line is logged for each refusal.
    for (const char* command : {"Close", "LEDOff", "MeasureXYZ", "ReadColorMatrix", "frobnicate"}) {
        SCOPED_TRACE(command);
        log.clear();
        EXPECT_EQ(driver.command(command), std::nullopt);
        EXPECT_EQ(driver.lastError(), kColorCal2NotOpened);
        EXPECT_EQ(log.lines(), QStringList{"Error: ColorCal2 device has not been opened yet."});
    }
    EXPECT_TRUE(device.requests.empty());

    driver.command("oPeN");  // names match without regard to case
    EXPECT_EQ(driver.lastError(), kColorCal2Success);
    EXPECT_TRUE(driver.isOpen());
    EXPECT_TRUE(log.contains("ColorCal2 opened"));

    // A second driver is used because the first one is already open; with the bus emptied, its
    // search finds no device.
    bus.detachAll();
    ColorCal2 other;
    other.command("Open");
    EXPECT_EQ(other.lastError(), kColorCal2NotAttached);
    EXPECT_TRUE(log.contains("Error: ColorCal2 device not attached to the computer."));
    EXPECT_EQ(other.error(), "Device not connected to the computer");
}

// Failures of an open device: the last error, its text and the logged line.
TEST_F(ColorCal2Driver, CommandFailuresSetTheirLastError)
{
    const Dictionary identity{{"Matrix", Array{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {"matrixIndex", 1}};
    // A null index leaves the key out altogether, which is how the row without a matrix index is
    // made.
    const auto withMatrix = [&](const Value& matrix, const Value& index) {
        Dictionary settings{{"Matrix", matrix}};
        if (!index.isNull())
            settings.setValue("matrixIndex", index);
        return settings;
    };
    // One failure to provoke and what must come of it. At most one of refused, reply and
    // unreadable is set in a row, and rows about arguments set none of them, since the driver has
    // to reject those by itself.
    struct Case {
        const char* what;
        const char* command;
        Value argument;
        int refused;             // command number whose requests fail, or 0
        QByteArray reply;        // the reply of "MES", "UZC" or "IDR" in place of the right one
        const char* unreadable;  // text command whose reply cannot be read
        int error;
        const char* logged;
    };
    // A missing matrix is a missing argument (7), but a missing index is reported as one out of
    // range (9). The value 5.0 is refused because its code would be 50000, where the negative
    // codes begin; -1.6 would need 50000 + 16000 = 66000, more than 16 bits hold.
    const Case cases[] = {
        {"unknown command", "frobnicate", {}, 0, {}, nullptr, 11, "ColorCal Invalid command."},
        {"LED on refused", "LEDOn", {}, 2, {}, nullptr, 3, "Error: ColorCal Failed to turn on LED."},
        {"LED off refused", "ledoff", {}, 3, {}, nullptr, 3, "Error: ColorCal Failed to turn off LED."},
        {"raw data unreadable", "GetRawData", {}, 4, {}, nullptr, 4, "ColorCal Failed to read raw data."},
        {"measurement not sent", "MeasureXYZ", {}, 1, {}, nullptr, 5, "ColorCal Failed to send measurement request."},
        {"measurement unreadable", "MeasureXYZ", {}, 0, {}, "MES", 4, "ColorCal Failed to get measurement."},
        {"measurement reply of another form", "MeasureXYZ", {}, 0, "ER03", nullptr, 4,
         "ColorCal Failed to get measurement."},
        {"measurement with two fields", "MeasureXYZ", {}, 0, "OK00,10.000,20.000", nullptr, 4,
         "ColorCal Failed to get measurement."},
        {"zero calibration without its line feed", "ZeroCalibration", {}, 0, "OK00", nullptr, 6,
         "ColorCal Failed to parse zero calibration return code."},
        {"zero calibration with more after it", "ZeroCalibration", {}, 0, "OK00\nX", nullptr, 6,
         "ColorCal Failed to parse zero calibration return code."},
        {"zero calibration unreadable", "ZeroCalibration", {}, 0, {}, "UZC", 4,
         "ColorCal Failed to get zero calibration result."},
        {"device information of another form", "DeviceInfo", {}, 0, "OK00,2,5,100.10,1,877", nullptr, 4,
         "ColorCal Failed to get device info."},
        {"a matrix row unreadable", "ReadColourMatrix", {}, 0, {}, "r05", 4, "ColorCal Failed to read matrix."},
        {"matrix rows not sent", "ReadColorMatrix", {}, 1, {}, nullptr, 5,
         "ColorCal Failed to send read matrix request."},
        {"bootloader refused", "StartBootloader", {}, 99, {}, nullptr, 5,
         "ColorCal Failed to send bootloader command."},
        {"reset refused", "ResetEEProm", {}, 7, {}, nullptr, 5, "ColorCal Failed to send reset command."},
        {"threshold missing", "SetTriggerThreshold", {}, 0, {}, nullptr, 7, "ColorCal Trigger value required."},
        {"threshold refused", "SetTriggerThreshold", 100, 8, {}, nullptr, 8,
         "ColorCal Failed to set the trigger threshold."},
        {"LED function missing", "SetLEDFunction", {}, 0, {}, nullptr, 7, "ColorCal LED function value required."},
        {"LED function 2", "SetLEDFunction", 2, 0, {}, nullptr, 9, "ColorCal LED function value must be 0 or 1."},
        {"LED function -1 read unsigned", "SetLEDFunction", -1, 0, {}, nullptr, 9,
         "ColorCal LED function value must be 0 or 1."},
        {"LED function refused", "SetLEDFunction", 1, 9, {}, nullptr, 10,
         "ColorCal Failed to set the LED function value."},
        {"matrix missing", "SetColorMatrix", Dictionary{{"matrixIndex", 0}}, 0, {}, nullptr, 7,
         "ColorCal Color matrix and index required."},
        {"matrix index missing", "SetColorMatrix", withMatrix(identity["Matrix"], {}), 0, {}, nullptr, 9,
         "ColorCal Matrix index must be in the range [0,2]."},
        {"matrix index 3", "SetColourMatrix", withMatrix(identity["Matrix"], 3), 0, {}, nullptr, 9,
         "ColorCal Matrix index must be in the range [0,2]."},
        {"eight values", "SetColorMatrix", withMatrix(Array{1, 0, 0, 0, 1, 0, 0, 0}, 0), 0, {}, nullptr, 9,
         "ColorCal Matrix must be 3x3."},
        {"a value without a code", "SetColorMatrix", withMatrix(Array{1, 0, 0, 0, 5.0, 0, 0, 0, 1}, 0), 0, {},
         nullptr, 9, "ColorCal Matrix values must be in the range [-1.5535,4.9999]."},
        {"a value below the codes", "SetColorMatrix", withMatrix(Array{1, 0, 0, 0, 1, 0, -1.6, 0, 1}, 0), 0, {},
         nullptr, 9, "ColorCal Matrix values must be in the range [-1.5535,4.9999]."},
        {"matrix refused", "SetColorMatrix", identity, 6, {}, nullptr, 5, "ColorCal Failed to set the color matrix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake and the driver live through the whole loop, so the previous row's failures have
        // to be cleared before the next row sets its own.
        device.refusedCommands.clear();
        device.replies.clear();
        device.unreadableReplies.clear();
        if (c.refused)
            device.refusedCommands.insert(c.refused);
        // The reply is given to all three text commands, as the row's command decides which of
        // them is sent. A null byte array means that the fake keeps its regular replies.
        if (!c.reply.isNull())
            for (const char* text : {"MES", "UZC", "IDR"})
                device.replies[text] = c.reply;
        if (c.unreadable)
            device.unreadableReplies.insert(c.unreadable);
        // From the second row on, this opens a driver that is already open, which has to succeed
        // and reset the last error. It also has to succeed with the row's refusals already in
        // place.
        open();
        log.clear();

        EXPECT_EQ(driver.command(c.command, c.argument), std::nullopt);
        EXPECT_EQ(driver.lastError(), c.error);
        // Just the last line is compared, so lines logged before it do not matter. With an empty
        // log, value() yields an empty string and the expectation fails without an index out of
        // range.
        EXPECT_EQ(log.lines().value(log.lines().size() - 1), QString::fromLatin1(c.logged));
        if (c.error == kColorCal2InvalidArgument || c.error == kColorCal2MissingArgument) {
            EXPECT_TRUE(device.requestsFor(6).empty());  // nothing written into the device
        }
    }
}

// A code without a text of its own is shown in hexadecimal as an unsigned number, so 12 ends in
// 0xc and -1 in 0xffffffff.
TEST_F(ColorCal2Driver, ErrorTexts)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Function call succeeded"},
        {4, "Failure to read data"},
        {6, "Failure to parse zero calibration return code."},
        {11, "Invalid command"},
        {12, "Invalid error (0xc)"},
        {-1, "Invalid error (0xffffffff)"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(colorCal2ErrorText(code), QString::fromLatin1(text)) << code;
}

TEST_F(ColorCal2Driver, ReadingCommandsParseTheirReplies)
{
    // The seven raw values are given in the order they are read back: index 0 is Xdata, 5 is Zzero
    // and 6 is Trigger. The last exceeds the signed 32-bit range, so reading it as signed would
    // give -294967296.
    device.rawData = {11, 12, 21, 22, 31, 32, 4000000000u};
    device.matrixCodes[0] = 55000;   // row 1: -0.5
    device.matrixCodes[26] = 12345;  // row 9, last: 1.2345
    // A reply that fills all 32 bytes has no zero byte: it ends there.
    device.replies["IDR"] = "OK00,1,  5,100.10,10203040,877XX";
    device.measurement[0] = "1.5";
    open();

    const auto raw = driver.command("GetRawData");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->doubleValue("Xdata"), 11);
    EXPECT_EQ(raw->doubleValue("Zzero"), 32);
    EXPECT_EQ(raw->doubleValue("Trigger"), 4000000000.0);

    const auto matrices = driver.command("readcolormatrix");
    ASSERT_TRUE(matrices);
    const Array converted = matrices->arrayValue("ConvertedMatrix");
    const Array codes = matrices->arrayValue("RawMatrix");
    ASSERT_EQ(converted.count(), 27);
    ASSERT_EQ(codes.count(), 27);
    EXPECT_EQ(converted.at(0).toDouble(), -0.5);
    EXPECT_EQ(codes.at(0).toDouble(), 55000);
    EXPECT_EQ(converted.at(4).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(converted.at(26).toDouble(), 1.2345);
    // A row is asked for as "r01" to "r09", so the third character is its number. The check has to
    // stay ahead of DeviceInfo and MeasureXYZ: their texts also travel as command 1, and the R of
    // "IDR" would be taken for row 34.
    std::vector<int> rowsAsked;
    for (const auto& request : device.requestsFor(1))
        if (!request.payload.isEmpty())
            rowsAsked.push_back(request.payload[2] - '0');
    EXPECT_EQ(rowsAsked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The scripted reply pads the ROM version with spaces and has "XX" after the build number;
    // both numbers still have to be read, as 5 and 877.
    const auto info = driver.command("DeviceInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->intValue("romVersion"), 5);
    EXPECT_EQ(info->intValue("serialNumber"), 10203040);
    EXPECT_EQ(info->intValue("buildNumber"), 877);

    const auto reading = driver.command("MeasureXYZ");
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(reading->doubleValue("X"), 1.5);
    EXPECT_DOUBLE_EQ(reading->doubleValue("Z"), 30.0);

    // A well-formed "ER11" is an answer, not a failure of the command: the result holds 0 and the
    // last error stays at success. Only a reply of another form is a parse error.
    device.zeroCalibrationReply = "ER11\n";
    const auto zero = driver.command("ZeroCalibration");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->intValue("Value"), 0);
    EXPECT_EQ(driver.lastError(), kColorCal2Success);

    for (const auto& request : device.requests)
        EXPECT_EQ(request.request, kColorCal2Request);
}

TEST_F(ColorCal2Driver, MatrixIsWrittenInColumnOrder)
{
    open();
    // The matrix is passed row by row but stored column by column, so the second value sent is
    // 0.4, the first of row 2. The code of -0.9 is 50000 + 9000 = 59000.
    const Array rows{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, -0.9};
    driver.command("SetColorMatrix", Dictionary{{"Matrix", rows}, {"matrixIndex", 2}});
    ASSERT_EQ(driver.lastError(), kColorCal2Success);
    const auto writes = device.requestsFor(6);
    ASSERT_EQ(writes.size(), 1u);
    // In a USB control request, 0x40 means a vendor request to the device with data going out. The
    // matrix index travels in the request's index field, so the payload holds nothing but nine
    // two-byte codes.
    EXPECT_EQ(writes[0].requestType, 0x40);
    EXPECT_EQ(writes[0].index, 2);
    const int expected[] = {1000, 4000, 7000, 2000, 5000, 8000, 3000, 6000, 59000};
    ASSERT_EQ(writes[0].payload.size(), 18);
    for (int i = 0; i < 9; ++i) {
        // Codes are sent low byte first. The bytes are read as unsigned because 59000 is 0xE678,
        // and a signed 0xE6 would turn negative when widened.
        const auto* bytes = reinterpret_cast<const unsigned char*>(writes[0].payload.constData()) + 2 * i;
        EXPECT_EQ(bytes[0] | bytes[1] << 8, expected[i]) << i;
    }
}

TEST_F(ColorCal2Driver, InitZeroCalibratesOnlyBuildsUpTo876)
{
    // The two builds on either side of the limit: 876 still needs the zero calibration, 877 does
    // not. Each pass takes a new driver, so nothing learned about the first build reaches the
    // second.
    for (const int build : {876, 877}) {
        SCOPED_TRACE(build);
        device.buildNumber = build;
        device.requests.clear();
        ColorCal2 fresh;
        const Dictionary info = fresh.init();
        EXPECT_TRUE(info.boolValue("DeviceStatus"));
        EXPECT_EQ(info.stringValue("DeviceName"), "ColorCal 2");
        EXPECT_EQ(info.stringValue("DeviceImage"), "ColorCal2.png");
        EXPECT_EQ(info.stringValue("DeviceInfo"), QStringLiteral("10203040 / ROM: 5 / Build: %1").arg(build));
        EXPECT_TRUE(fresh.isRunning());

        // Collects the text commands in the order sent. "IDR" has to come first, since its reply
        // holds the build number that decides whether "UZC" follows.
        QStringList texts;
        for (const auto& request : device.requestsFor(1))
            if (!request.payload.isEmpty())
                texts << QString::fromLatin1(request.payload);
        EXPECT_EQ(texts, build == 876 ? QStringList({"IDR", "UZC"}) : QStringList({"IDR"}));
        // The LED goes off and its function is set to 1.
        ASSERT_EQ(device.requestsFor(3).size(), 1u);
        ASSERT_EQ(device.requestsFor(9).size(), 1u);
        EXPECT_EQ(device.requestsFor(9)[0].index, 1);

        // With false the answer is no for both builds; with true it depends on the build, as the
        // calibration in init does.
        EXPECT_FALSE(fresh.needsCalibrate(false));
        EXPECT_EQ(fresh.needsCalibrate(true), build == 876);
        fresh.stop();
    }
}

TEST_F(ColorCal2Driver, InitNotFound)
{
    struct Case {
        const char* what;
        bool attached;
        bool driverHeld;
        int refused;
        QByteArray zeroReply;
        const char* logged;
    };
    // The rows follow the stages of init: finding the device, taking it from the kernel's driver,
    // asking for its information and calibrating its zero. Each row passes the stages before its
    // own and fails there.
    const Case cases[] = {
        {"not attached", false, false, 0, "OK00\n", "No ColorCal2 connected!"},
        {"held by the kernel",
         true,
         true,
         0,
         "OK00\n",
         "ColorCal2 may be connected but failed to acquire the administrative right to call unloadAppleUSBCDCDriver!"},
        {"no device information", true, false, 1, "OK00\n", "ColorCal Failed to send device info request."},
        {"zero calibration refused", true, false, 0, "ER11\n", "ZeroCalibration: {\n    Value = 0;\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row has a bus of its own, as the fixture's bus already carries a device and the
        // first row has to find none.
        test::FakeUSBBus caseBus;
        test::FakeColorCal2 caseDevice;
        // Build 700 is below the limit of 876, so init goes on to the zero calibration, which the
        // last row needs in order to fail.
        caseDevice.buildNumber = 700;
        caseDevice.zeroCalibrationReply = c.zeroReply;
        if (c.refused)
            caseDevice.refusedCommands.insert(c.refused);
        if (c.attached) {
            test::FakeUSBDevice& usb = caseDevice.attachTo(caseBus);
            usb.kernelDriverBound = c.driverHeld;
            usb.detachResult = -3;
        }
        log.clear();
        ColorCal2 fresh;
        const Dictionary info = fresh.init();
        EXPECT_FALSE(info.boolValue("DeviceStatus"));
        EXPECT_EQ(info.stringValue("DeviceImage"), "No ColorCal2.png");
        EXPECT_FALSE(info.contains("DeviceInfo"));
        EXPECT_FALSE(fresh.isRunning());
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join('\n').toStdString();
    }
}

TEST_F(ColorCal2Driver, InitAfterAFailedOneClosesTheDeviceItLeftOpen)
{
    device.buildNumber = 876;
    device.zeroCalibrationReply = "ER11\n";
    EXPECT_FALSE(driver.init().boolValue("DeviceStatus"));
    EXPECT_TRUE(driver.isOpen());  // a failed zero calibration leaves the device open
    EXPECT_EQ(attached->liveInterfaces, 1);

    // The second init has to close what the first left open before opening again. Otherwise two
    // opens would be outstanding, and the stop below could not bring the live interfaces down to
    // 0.
    device.zeroCalibrationReply = "OK00\n";
    EXPECT_TRUE(driver.init().boolValue("DeviceStatus"));
    EXPECT_EQ(attached->liveInterfaces, 1);
    EXPECT_EQ(attached->opens - attached->closes, 1);
    driver.stop();
    EXPECT_EQ(attached->liveInterfaces, 0);
}

TEST_F(ColorCal2Driver, StopOnANeverOpenedDeviceLogsNothing)
{
    // The Close command logs an error on an unopened device, so stop has to see that there is
    // nothing to close and do nothing.
    driver.stop();
    EXPECT_EQ(log.lines(), QStringList());
    EXPECT_TRUE(device.requests.empty());
    EXPECT_FALSE(driver.isRunning());
}

TEST_F(ColorCal2Driver, StopTurnsTheLEDOffAndCloses)
{
    driver.init();
    // Init turns the LED off as well, so its requests are dropped to leave just the one that stop
    // sends.
    device.requests.clear();
    driver.stop();
    EXPECT_EQ(device.requestsFor(3).size(), 1u);
    EXPECT_FALSE(driver.isOpen());
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(attached->liveInterfaces, 0);
}

TEST_F(ColorCal2Driver, SelfCalibrationAndTriggerNeedARunningDevice)
{
    double level = -1.0;
    EXPECT_FALSE(driver.selfCalibrate());
    EXPECT_FALSE(driver.trigger(&level));
    EXPECT_TRUE(device.requests.empty());

    // Entry 6 of the raw data is the trigger reading. The trigger first sets the threshold to 100
    // with command 8, then reads the raw data and hands back this 321.
    device.rawData[6] = 321;
    driver.init();
    EXPECT_TRUE(driver.trigger(&level));
    EXPECT_EQ(level, 321.0);
    ASSERT_EQ(device.requestsFor(8).size(), 1u);
    EXPECT_EQ(device.requestsFor(8)[0].index, 100);
    // The level is optional: a null pointer runs the trigger without returning the reading.
    EXPECT_TRUE(driver.trigger(nullptr));

    EXPECT_TRUE(driver.selfCalibrate());
    // The command itself succeeds on an "ER11" reply, so selfCalibrate has to look at the returned
    // value to report the failure. Refusing command 4 then makes the raw data unreadable, and the
    // trigger fails with it.
    device.zeroCalibrationReply = "ER11\n";
    EXPECT_FALSE(driver.selfCalibrate());
    device.refusedCommands.insert(4);
    EXPECT_FALSE(driver.trigger(&level));
    driver.stop();
}

}  // namespace
}  // namespace tp
