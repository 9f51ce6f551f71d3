/*
 * Checks how EyeOneDisplay drives the Eye-One library, with ScriptedEyeOne giving the library's
 * answers and noting the calls made. A test sets the kit's answers first, calls a temporary
 * EyeOneDisplay, then compares the returned code, the call list and the log. Because a fresh
 * temporary serves each call, whatever carries over from one call to the next, such as the last
 * error text, has to come from outside the object.
 */
#include "calibration/colorimeters/EyeOneDisplay_p.h"

#include "fakes/colorimeters/ScriptedColorimeterKits.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(EyeOneDisplay, InitFindsTheHeadByDeviceType)
{
    struct Case {
        QByteArray attached;
        int resetResult;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"EyeOne", kI1Success, "Eye-One Pro", true},
        {"EyeOneDisplay", kI1Success, "Eye-One Display 2", true},
        {"", kI1Success, "Eye-One", false},
        {"EyeOne", 5, "Eye-One", false},  // the library would not reset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedEyeOne kit;
        kit.attachedType = c.attached;
        // Reset is entered as refused only for a failing result, so the success cases leave it out
        // of the map.
        if (c.resetResult != kI1Success)
            kit.refusedOptions["Reset"] = c.resetResult;
        LogCapture log;
        const Dictionary info = EyeOneDisplay().init();
        EXPECT_EQ(info.stringValue("DeviceName"), c.name);
        EXPECT_EQ(info.stringValue("DeviceManufacturer"), "GretagMacbeth/X-Rite");
        EXPECT_EQ(info.boolValue("DeviceStatus"), c.found);
        // Both device types share one picture and one log wording; only DeviceName tells the Pro
        // from the Display 2.
        EXPECT_EQ(info.stringValue("DeviceImage"), c.found ? "Eye-One Display 2.jpg" : "No Eye-One Display 2.jpg");
        EXPECT_EQ(info.stringValue("DeviceInfo"), c.found ? "I1-4711 / Driver: 4.2" : "");
        EXPECT_EQ(log.lines(), c.found ? QStringList{"Eye-One Display SN: I1-4711"} : QStringList{});
    }
}

// The word Scan in the mode picks the Scanning option and adds Recognition=yes; without it the
// option is a Single one and Recognition is not sent. An unknown or missing mode gives 11 after
// the screen type has gone out, but before Calibrate.
TEST(EyeOneDisplay, SetModeSetsScreenAndMeasuringModeThenCalibrates)
{
    struct Case {
        const char* screenType;
        const char* mode;
        QStringList calls;
        int result;
    };
    const Case cases[] = {
        {"CRT", "Emission",
         {"SetOption ScreenType=CRT", "SetOption MeasurementMode=SingleEmission", "Calibrate"}, 0},
        {"CCFL LCD", "Ambient Light Scan",
         {"SetOption ScreenType=LCD", "SetOption MeasurementMode=ScanningAmbientLight", "SetOption Recognition=yes",
          "Calibrate"},
         0},
        {"CRT", "Reflectance Scan",
         {"SetOption ScreenType=CRT", "SetOption MeasurementMode=ScanningReflectance", "SetOption Recognition=yes",
          "Calibrate"},
         0},
        {"CRT", "Transmission", {"SetOption ScreenType=CRT"}, 11},
        {"CRT", nullptr, {"SetOption ScreenType=CRT"}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        test::ScriptedEyeOne kit;
        Dictionary options{{"ScreenType", c.screenType}};
        // A null mode leaves the key out altogether, which tests a missing entry and not an empty
        // one.
        if (c.mode)
            options.setValue("MeasurementMode", c.mode);
        EXPECT_EQ(EyeOneDisplay().setMode(options), c.result);
        EXPECT_EQ(kit.calls, c.calls);
    }

    test::ScriptedEyeOne kit;
    kit.calibrateResult = 7;
    kit.options["LastError"] = "Ambient diffuser in place";
    LogCapture log;
    EXPECT_EQ(EyeOneDisplay().setMode(Dictionary{{"MeasurementMode", "Ambient Light"}}), 7);
    EXPECT_EQ(log.lines(), (QStringList{"setmodeEyeOneDisplay for I1_Calibrate: error = 7",
                                        "I1_LAST_ERROR: Ambient diffuser in place"}));
    EXPECT_EQ(EyeOneDisplay().error(), "Ambient diffuser in place");

    // calibrateResult is still 7 here, so getting 3 back shows that a refused option ends setMode
    // before calibration.
    kit.refusedOptions["MeasurementMode"] = 3;
    EXPECT_EQ(EyeOneDisplay().setMode(Dictionary{{"MeasurementMode", "Reflectance"}}), 3);
}

TEST(EyeOneDisplay, MeasurementSetsTheColourSpaceItKnows)
{
    const std::pair<const char*, const char*> cases[] = {{"Lab", "CIELab"}, {"xyY", "CIExyY"}, {"XYZ", "CIEXYZ"}};
    for (const auto& [space, option] : cases) {
        SCOPED_TRACE(space);
        test::ScriptedEyeOne kit;
        float values[3] = {};
        EXPECT_EQ(EyeOneDisplay().startMeasurement(space, values, 2.0f), 0);
        // The order matters: the space has to be set before GetTriStimulus for the reading to come
        // back in it.
        EXPECT_EQ(kit.calls, (QStringList{"TriggerMeasurement",
                                          QStringLiteral("SetOption ColorSpaceDescription.Type=%1").arg(option),
                                          "GetTriStimulus 0"}));
        EXPECT_EQ(values[2], 80.0f);
    }

    test::ScriptedEyeOne kit;
    float values[3] = {};
    EXPECT_EQ(EyeOneDisplay().startMeasurement("Luv", values, 0.0f), 0);  // the space last set
    EXPECT_EQ(kit.calls, (QStringList{"TriggerMeasurement", "GetTriStimulus 0"}));
    kit.triggerResult = 4;
    // Non-zero start values make it visible that a failed trigger returns before the array is
    // written.
    float untouched[3] = {1, 2, 3};
    EXPECT_EQ(EyeOneDisplay().startMeasurement("xyY", untouched, 0.0f), 4);
    EXPECT_EQ(untouched[0], 1.0f);
}

}  // namespace
}  // namespace tp
