// The gamma calibration of a run: the reading sets each chromatic mode needs, the gun responses read
// from them, the two forms of the correction, and the run errors of an unsuitable calibration.

#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "runner/experiment/GammaCalibration.h"
#include "support/runs/ExperimentSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tp {
namespace {

using test::experimentNode;
using test::experimentSettings;

// Nests the parameters as the reader looks them up, FitData and then FitParams. A null Value gives
// a set whose fit is empty.
Dictionary fitted(const Value& parameters)
{
    return Dictionary{{"FitData", Dictionary{{"FitParams", parameters}}}};
}

// One set per gun under its own key, as opposed to the single shared set under "RGB".
Dictionary perGun(const Value& red, const Value& green, const Value& blue)
{
    return Dictionary{{"R", fitted(red)}, {"G", fitted(green)}, {"B", fitted(blue)}};
}

// The order matters: gamma comes first and gain second.
Array pair(double gamma, double gain) { return Array{gamma, gain}; }

// Runs every pairing of mode and sets through the reader, then checks how the numbers are spread
// over the three guns.
TEST(GammaReading, EachModeReadsTheSetsItNeeds)
{
    const Dictionary guns = perGun(pair(2.2, 1.0), pair(2.0, 4.0), 2.4);
    const Dictionary shared{{"RGB", fitted(pair(1.8, 2.0))}};
    struct Case {
        long mode;
        Dictionary sets;
        GammaReadingStatus status;
        GammaCorrection correction;
    };
    // The correction is compared only for rows that read Ok, so its value in the NotMatching rows
    // has no effect. Modes 1 and 2 take the shared set, while 0, 3 and 7 take one set per gun.
    const Case cases[] = {
        {0, guns, GammaReadingStatus::Ok, GammaCorrection::DisplayFormula},
        {1, shared, GammaReadingStatus::Ok, GammaCorrection::DisplayFormula},
        {2, shared, GammaReadingStatus::Ok, GammaCorrection::ProcessorValues},
        {3, guns, GammaReadingStatus::Ok, GammaCorrection::ProcessorValues},
        {7, guns, GammaReadingStatus::Ok, GammaCorrection::DisplayFormula},
        {10, guns, GammaReadingStatus::NotMatching, GammaCorrection::ProcessorValues},  // Mono Bits# needs "RGB"
        {0, shared, GammaReadingStatus::NotMatching, GammaCorrection::DisplayFormula},
        {9, guns, GammaReadingStatus::NotMatching, GammaCorrection::DisplayFormula},  // no such mode
    };
    for (const Case& c : cases) {
        const GammaReading reading = readGammaReadingSets(c.sets, c.mode);
        EXPECT_EQ(reading.status, c.status) << c.mode;
        if (c.status == GammaReadingStatus::Ok) {
            EXPECT_EQ(reading.correction, c.correction) << c.mode;
        }
    }
    // Having no sets at all counts as a mismatch, not as missing parameters.
    EXPECT_EQ(readGammaReadingSets(std::nullopt, 0).status, GammaReadingStatus::NotMatching);

    const GammaReading rgb = readGammaReadingSets(guns, 0);
    EXPECT_DOUBLE_EQ(rgb.guns[1].gamma, 2.0);
    EXPECT_DOUBLE_EQ(rgb.guns[1].gain, 4.0);
    EXPECT_DOUBLE_EQ(rgb.guns[2].gamma, 2.4);
    // Blue was given as the bare number 2.4, which is its gamma, so its gain defaults to 1.
    EXPECT_DOUBLE_EQ(rgb.guns[2].gain, 1.0);
    const GammaReading mono = readGammaReadingSets(shared, 2);
    // The one shared set is handed to all three guns.
    for (const GunResponse& gun : mono.guns)
        EXPECT_DOUBLE_EQ(gun.gamma, 1.8);
}

// The guns are never mixed between fits and gamma values. Red and green have usable fits of 2.2,
// yet because blue has none they read 2.1 and 2.3 from their GammaValue entries.
TEST(GammaReading, AGunWithoutFitTurnsEveryGunToItsGammaValue)
{
    Dictionary sets = perGun(pair(2.2, 1.0), pair(2.2, 1.0), Value());
    sets.setValue("B", Dictionary{{"GammaValue", 2.5}});
    // The expected values below hold only because red and green share their contents with sets:
    // what is set through them has to show up when sets is read.
    Dictionary red = sets.dictionaryValue("R");
    red.setValue("GammaValue", 2.1);
    Dictionary green = sets.dictionaryValue("G");
    green.setValue("GammaValue", 2.3);
    const GammaReading reading = readGammaReadingSets(sets, 0);
    ASSERT_EQ(reading.status, GammaReadingStatus::Ok);
    EXPECT_DOUBLE_EQ(reading.guns[0].gamma, 2.1);
    EXPECT_DOUBLE_EQ(reading.guns[1].gamma, 2.3);
    EXPECT_DOUBLE_EQ(reading.guns[2].gamma, 2.5);

    // Without a gamma value for every gun, a gun is left without parameters.
    red.remove("GammaValue");
    // Blue still has no fit and red now has no gamma value, so neither source covers all three
    // guns.
    EXPECT_EQ(readGammaReadingSets(sets, 0).status, GammaReadingStatus::Missing);
    // The shared set falls back to its own gamma value.
    EXPECT_DOUBLE_EQ(readGammaReadingSets(Dictionary{{"RGB", Dictionary{{"GammaValue", 2.2}}}}, 1).guns[0].gamma, 2.2);
}

// A gun that has parameters which can't be used is NotValid, which is distinct from Missing, where
// there is nothing to read.
TEST(GammaReading, ParametersThatAreNotFinitePositiveNumbersAreRefused)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        Value parameters;
        int gun;
    };
    // In turn: a zero gamma, a negative gain, an infinite gamma, an empty array and a text.
    const Case cases[] = {{pair(0.0, 1.0), 0}, {pair(2.2, -1.0), 0}, {pair(infinity, 1.0), 0}, {Array(), 0},
                          {"not a number", 0}};
    for (const Case& c : cases) {
        // The bad parameters always go to blue, the third gun, so the index reported is 2.
        const GammaReading reading = readGammaReadingSets(perGun(2.2, 2.2, c.parameters), 0);
        EXPECT_EQ(reading.status, GammaReadingStatus::NotValid) << describe(c.parameters).toStdString();
        EXPECT_EQ(reading.invalidGun, 2);
    }
}

TEST(GammaReading, ParametersSplitIntoGammaAndGain)
{
    EXPECT_DOUBLE_EQ(gunResponse(2.4).gain, 1.0);
    EXPECT_DOUBLE_EQ(gunResponse(Array{2.2, 3.0}).gain, 3.0);
    // Only an array of exactly two items carries a gain.
    EXPECT_DOUBLE_EQ(gunResponse(Array{2.2, 3.0, 4.0}).gain, 1.0);
    // The third item costs the array its gain but not its gamma, which is still the first item.
    EXPECT_DOUBLE_EQ(gunResponse(Array{2.2, 3.0, 4.0}).gamma, 2.2);
}

// A response of gain * v^gamma is undone by v = (1/gain)^(1/gamma) * L^(1/gamma), so both
// corrections need a scale and an exponent.
TEST(GammaReading, CorrectionsInvertTheFittedResponse)
{
    const std::array<float, 3> formula = displayTransferFormula({2.2, 1.0});
    EXPECT_FLOAT_EQ(formula[0], 0.0f);
    EXPECT_FLOAT_EQ(formula[1], 1.0f);
    // The third item is the exponent, 1 / 2.2 = 0.4545454.
    EXPECT_NEAR(formula[2], 0.4545454f, 1e-6);
    // The second item is the scale, (1/4)^(1/2) = 0.5 for gamma 2 and gain 4.
    EXPECT_FLOAT_EQ(displayTransferFormula({2.0, 4.0})[1], 0.5f);

    // For gamma 2 and gain 4 the exponent 1/2 and the scale (1/4)^(1/2) both come to 0.5.
    const std::array<double, 2> processor = processorCorrection({2.0, 4.0});
    EXPECT_DOUBLE_EQ(processor[0], 0.5);
    EXPECT_DOUBLE_EQ(processor[1], 0.5);
}

// Takes a run through its display and gamma settings with a fake calibration source, to check the
// code returned and the lines logged.
class GammaSettings : public ::testing::Test {
protected:
    void SetUp() override { run.attachCalibrationController(&calibrations); }

    // A run of the chromatic mode with the named calibration ("Lab"), its display settings read.
    int setUp(const char* mode, const Dictionary& gammaCalibration)
    {
        calibrations.calibrations["Lab"] = Dictionary{{"GammaCalibration", gammaCalibration}};
        settings = experimentSettings();
        settings.setValue("CalibrationName", "Lab");
        settings.setValue("DisplayChromaticMode", mode);
        // The display settings must succeed before the gamma step, so that the code returned to
        // the test comes from the gamma step alone.
        EXPECT_EQ(run.setDisplaySettings(experimentNode(settings)), 0);
        return run.setGammaSettings(experimentNode(settings));
    }

    // Declared before the run, which is given its address, so it is destroyed after the run.
    test::FakeCalibrationSource calibrations;
    Dictionary settings;
    Experiment run;
};

TEST_F(GammaSettings, ACalibrationUnsuitedToTheModeGivesNine)
{
    LogCapture log;
    EXPECT_EQ(setUp("Mono Bits#", Dictionary{{"ReadingSets", perGun(2.2, 2.2, 2.2)}}), 9);
    EXPECT_TRUE(log.contains(
        "Gamma calibration information does not match the necessary requirements of the Chromatic Mode!"));
    EXPECT_TRUE(log.contains("Error in Gamma Calibration information 2: calName = Lab"));
    // Two lines are looked for above, but the run counts a single error.
    EXPECT_EQ(run.errorCount(), 1);

    // With no calibration source attached and no calibration named by the test, the result is the
    // same code 9.
    Experiment uncalibrated;
    EXPECT_EQ(uncalibrated.setGammaSettings(experimentNode(experimentSettings())), 9);
}

TEST_F(GammaSettings, AGunWithoutParametersGivesNine)
{
    // Blue has an empty fit and no GammaValue to fall back on, so the fits of the other two guns
    // don't help.
    Dictionary sets = perGun(2.2, 2.2, Value());
    LogCapture log;
    EXPECT_EQ(setUp("RGB", Dictionary{{"ReadingSets", sets}}), 9);
    EXPECT_TRUE(log.contains("Some Gamma calibration information is missing!"));
}

TEST_F(GammaSettings, AnInfiniteGammaIsRefusedNamingTheGun)
{
    LogCapture log;
    // The infinite gamma sits in the second set, and the message turns that position into the
    // gun's name, Green.
    EXPECT_EQ(setUp("RGB", Dictionary{{"ReadingSets",
                                       perGun(2.2, pair(std::numeric_limits<double>::infinity(), 1.0), 2.2)}}),
              9);
    EXPECT_TRUE(log.contains("The gamma calibration of the Green gun is not valid"));
}

TEST_F(GammaSettings, ACalibrationForAnotherModeWarnsAndStillApplies)
{
    LogCapture log;
    // The sets themselves suit RGB. Only the mode noted in the calibration differs, so the call
    // returns 0 and the run gets a warning instead of an error.
    EXPECT_EQ(setUp("RGB", Dictionary{{"ChromaticMode", "Color Bits++"}, {"ReadingSets", perGun(2.2, 2.2, 2.2)}}), 0);
    EXPECT_TRUE(log.contains("Warning: Mismatch between calibration targeted chromatic mode (Color Bits++) and "
                             "experiment chromatic mode (RGB)"));
    EXPECT_EQ(run.warningCount(), 1);
    EXPECT_FALSE(run.IsError());
}

}  // namespace
}  // namespace tp
