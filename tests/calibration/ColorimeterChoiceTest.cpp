#include "calibration/colorimeters/ColorimeterChoice_p.h"

#include "calibration/colorimeters/ColorCal2.h"
#include "calibration/colorimeters/EyeOneDisplay_p.h"
#include "calibration/colorimeters/Spyder3ColorVision.h"
#include "calibration/colorimeters/Spyder4ColorVision.h"
#include "calibration/colorimeters/SpyderColorVision.h"
#include "fakes/colorimeters/FakeColorCal2.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(ColorimeterChoice, DeviceNamesSelectTheirDriversExactly)
{
    // Drivers are compared by address, so each accessor has to return the same object on every
    // call. Matching is exact: a shortened name, another case or an unlisted model gives null.
    const std::pair<const char*, Colorimeter*> cases[] = {
        {"Eye-One Display", &eyeOneDisplay()}, {"Eye-One Pro", &eyeOneDisplay()},
        {"Eye-One Display 2", &eyeOneDisplay()}, {"Spyder 2", &spyderColorVision()},
        {"Spyder 3", &spyder3ColorVision()},   {"Spyder 4", &spyder4ColorVision()},
        {"ColorCal 2", &colorCal2()},          {"Eye-One", nullptr},
        {"colorcal 2", nullptr},               {"Spyder 5", nullptr},
    };
    for (const auto& [name, driver] : cases)
        EXPECT_EQ(colorimeterNamed(name), driver) << name;

    // An unrecognised device gives -1 and leaves the values alone; its error text names the
    // device, as there is no driver to ask.
    float values[3] = {7, 8, 9};
    EXPECT_EQ(measureWithColorimeter("Spyder 5", "xyY", values), -1);
    EXPECT_EQ(values[0], 7.0f);
    EXPECT_EQ(colorimeterErrorText("Spyder 5"),
              "Cannot tell what the error is because the device 'Spyder 5' is not recognized.");
}

TEST(ColorimeterChoice, ReadingsInTheirColourSpaces)
{
    struct Case {
        const char* space;
        double xyz[3];
        bool stored;
        float values[3];
    };
    // For xyY, 20 + 30 + 50 = 100 gives x = 0.2 and y = 0.3, with Y kept at 30. A sum of 0 has to
    // be caught before the division, which would give NaN. Names of spaces are case-sensitive, so
    // "xyz" is refused.
    const Case cases[] = {
        {"XYZ", {20, 30, 50}, true, {20, 30, 50}},
        {"xyY", {20, 30, 50}, true, {0.2f, 0.3f, 30}},
        {"xyY", {0, 0, 0}, true, {0, 0, 0}},  // a black patch: Y = 0, chromaticity 0
        {"Lab", {20, 30, 50}, false, {7, 8, 9}},
        {"xyz", {20, 30, 50}, false, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space << " " << c.xyz[0]);
        float values[3] = {7, 8, 9};
        EXPECT_EQ(storeColorimeterReading(c.space, c.xyz, values), c.stored);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[i]) << i;
    }
}

// The makers' kits are not available here: their stand-ins answer that there is no instrument, even
// with a device of theirs on the bus.
TEST(ColorimeterChoice, KitStandInsAnswerNoDevice)
{
    test::FakeUSBBus bus;
    for (int product : {0x0200, 0x0300, 0x0400})
        bus.attach(0x085C, product);
    LogCapture log;
    Dictionary (*const inits[])() = {&initEyeOneDisplay, &initSpyderColorVision, &initSpyder3ColorVision,
                                     &initSpyder4ColorVision};
    for (auto init : inits) {
        const Dictionary info = init();
        SCOPED_TRACE(info.stringValue("DeviceName").toStdString());
        EXPECT_FALSE(info.boolValue("DeviceStatus"));
        EXPECT_TRUE(info.stringValue("DeviceImage").startsWith("No "));
    }
    EXPECT_TRUE(log.contains("Datacolor Spyder4: DC_Startup failed (err 0x00010004, sysErr 0)!"));
    EXPECT_EQ(errorSpyder3ColorVision(), "Problem with device (USB) communication");
    EXPECT_EQ(errorSpyderColorVision(), "Commands can not be sent to the serial device");

    float values[3] = {7, 8, 9};
    EXPECT_EQ(startmeasurementSpyder3ColorVision("xyY", values, 2.0f), kColorimeterNotMeasured);
    EXPECT_NE(startmeasurementEyeOneDisplay("xyY", values), 0);
    EXPECT_EQ(values[0], 7.0f);
    stopColorimeters();
}

// Measures through the one ColorCal 2 driver that the whole program shares. Its state outlives a
// test, unlike the fake device, so each test has to leave it stopped and without a screen type.
class ColorCal2ByName : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.attachTo(bus);
        device.measurement[0] = "10.000";
        device.measurement[1] = "20.000";
        device.measurement[2] = "30.000";
        // CRT: identity; CCFL LCD: rows (0.5 0 0) (0 2 0) (0.1 0.2 0.3); LED LCD: 3 x identity.
        const int ccfl[9] = {5000, 0, 0, 0, 20000, 0, 1000, 2000, 3000};
        // The fake holds three matrices of nine codes one after another: 0 to 8 for CRT, 9 to 17
        // for CCFL LCD, 18 to 26 for LED LCD. Indices 0, 4 and 8 are the diagonal, where 30000
        // stands for 3.0.
        for (int i = 0; i < 9; ++i) {
            device.matrixCodes[std::size_t(9 + i)] = ccfl[i];
            device.matrixCodes[std::size_t(18 + i)] = i % 4 == 0 ? 30000 : 0;
        }
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the driver can still reach the fake
        // bus while it closes.
        stopColorCal2();
        setmodeColorCal2(Dictionary{});
    }

    test::FakeUSBBus bus;
    test::FakeColorCal2 device;
    LogCapture log;
};

TEST_F(ColorCal2ByName, MeasuresThroughTheScreenTypesStoredMatrix)
{
    ASSERT_EQ(setmodeColorCal2(Dictionary{{"ScreenType", "CCFL LCD"}}), 0);
    EXPECT_TRUE(device.requests.empty());  // set mode sends nothing

    float values[3] = {};
    ASSERT_EQ(measureWithColorimeter("ColorCal 2", "xyY", values), 0);  // a stopped driver starts first
    EXPECT_TRUE(colorCal2().isRunning());
    // (10, 20, 30) -> (5, 40, 14)
    EXPECT_FLOAT_EQ(values[0], 5.0f / 59.0f);
    // The matrix gives 10 x 0.5 = 5, 20 x 2 = 40 and 10 x 0.1 + 20 x 0.2 + 30 x 0.3 = 14, whose
    // sum of 59 divides X and Y. The log line checked below holds the device's reading before the
    // matrix.
    EXPECT_FLOAT_EQ(values[1], 40.0f / 59.0f);
    EXPECT_FLOAT_EQ(values[2], 40.0f);
    EXPECT_TRUE(log.contains("ColorCal2_MeasureXYZ Readings: (10.000000,20.000000,30.000000)"));

    ASSERT_EQ(measureWithColorimeter("ColorCal 2", "XYZ", values), 0);
    EXPECT_FLOAT_EQ(values[0], 5.0f);
    EXPECT_FLOAT_EQ(values[1], 40.0f);
    EXPECT_FLOAT_EQ(values[2], 14.0f);

    // The device's Y of 20 becomes 60 through the LED matrix and stays 20 through the identity.
    // "Plasma" has no matrix of its own and gives the same as CRT.
    const std::pair<const char*, float> screenTypes[] = {{"LED LCD", 60.0f}, {"CRT", 20.0f}, {"Plasma", 20.0f}};
    for (const auto& [screenType, y] : screenTypes) {
        SCOPED_TRACE(screenType);
        setmodeColorCal2(Dictionary{{"ScreenType", screenType}});
        ASSERT_EQ(measureWithColorimeter("ColorCal 2", "XYZ", values), 0);
        EXPECT_FLOAT_EQ(values[1], y);
    }

    float untouched[3] = {7, 8, 9};
    EXPECT_EQ(measureWithColorimeter("ColorCal 2", "Yxy", untouched), kColorimeterUnknownSpace);
    EXPECT_EQ(log.lines().last(), "ColorCal2: 'Yxy' color space not supported!");
    EXPECT_EQ(untouched[0], 7.0f);
}

TEST_F(ColorCal2ByName, FailedMeasurementsKeepTheValues)
{
    initColorCal2();
    struct Case {
        const char* what;
        QByteArray reply;
        const char* unreadable;
        int error;
    };
    // A measurement also reads the stored matrix, and does so after init, so an unreadable row
    // makes it fail even though the reading itself was answered.
    const Case cases[] = {
        {"reply of another form", "ER05", nullptr, kColorCal2ReadFailure},
        {"matrix row unreadable", {}, "r08", kColorCal2ReadFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.replies.clear();
        device.unreadableReplies.clear();
        if (!c.reply.isNull())
            device.replies["MES"] = c.reply;
        if (c.unreadable)
            device.unreadableReplies.insert(c.unreadable);
        float values[3] = {7, 8, 9};
        EXPECT_EQ(startmeasurementColorCal2("xyY", values, 2.0f), kColorimeterNotMeasured);
        EXPECT_EQ(values[0], 7.0f);
        // The measurement returns just a general failure; the cause is kept as the driver's last
        // error and fetched by device name.
        EXPECT_EQ(colorimeterErrorText("ColorCal 2"), colorCal2ErrorText(c.error));
    }

    // A black patch is a reading, not a failure.
    device.replies.clear();
    device.unreadableReplies.clear();
    // All three fields are zero, so the sum that divides the chromaticity is 0: the call still has
    // to succeed and store zeros over the 7, 8, 9.
    for (QByteArray& field : device.measurement)
        field = "0.0000";
    float values[3] = {7, 8, 9};
    EXPECT_EQ(startmeasurementColorCal2("xyY", values, 2.0f), 0);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[2], 0.0f);
}

}  // namespace
}  // namespace tp
