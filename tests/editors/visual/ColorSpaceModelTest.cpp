/*
 * Exercises a colour entry of three texts that is converted between colour spaces, clamped and
 * rescaled, under a full calibration, none, or one holding a not-a-number. A parameterized test
 * installs its calibration, usually shows an entry through setViewWithProperties, then makes the
 * calls that an edit or a menu choice leads to and reads the texts back. The owner's strength text
 * and modulation type are the model's other inputs, so tests set them before the call that should
 * see them. The current display record is shared state outside the model, which the fixture saves
 * and restores.
 */
#include "editors/visual/ColorSpaceModel_p.h"

#include "support/editors/FixtureCalibration.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/values/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tp {
namespace {

// A pane that records what the entry tells it and holds the strength field.
class RecordingOwner : public ColorSpaceOwner {
public:
    void updateWithColorSpaceView(bool doUpdate) override { updates.push_back(doUpdate); }
    void updateColorSpaceViewWithLengthInfo(float lengthInfo) override { lengthInfos.push_back(lengthInfo); }
    QString getContrastLuminanceType() const override { return modulationType; }
    QString lengthInfoText() const override { return strength; }
    void setLengthInfoText(const QString& text) override { strength = text; }
    void resetLengthInfoBackground() override { ++backgroundResets; }

    std::vector<bool> updates;
    std::vector<float> lengthInfos;
    QString modulationType = QStringLiteral("Luminance");
    // Kept as a text because the model must also cope with strengths that are no number, such as
    // "[L]" or "[s]" below.
    QString strength = QStringLiteral("50");
    int backgroundResets = 0;
};

using Calibration = test::FixtureCalibration::Kind;
constexpr auto kFull = test::FixtureCalibration::Full;
constexpr auto kNone = test::FixtureCalibration::None;
constexpr auto kNotANumber = test::FixtureCalibration::NotANumber;

// A display whose calibration has the usual primaries (white at Y = 1), none, or a matrix with a
// not-a-number value; the record that was current comes back at the end.
class ColorSpaceModelTest : public ::testing::TestWithParam<Calibration> {
protected:
    // Runs before the test body, so the record is saved before useCalibration replaces it.
    void SetUp() override { previous = thePsychDisplay.load(); }
    void TearDown() override { thePsychDisplay = previous; }

    static void useCalibration(Calibration calibration) { test::FixtureCalibration::use(calibration); }

    // Shows an entry in a mode with every space allowed.
    void show(const QString& space, const QString& v1, const QString& v2, const QString& v3, const QString& mode)
    {
        model.setViewWithProperties(Dictionary{{"Name", space}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}},
                                    ColorSpaceModel::spaceNames(), mode);
    }
    // Choosing a space takes two steps: the first call only picks the name, and the second acts on
    // the pick. When the conversion cannot be made, the pick returns to the old space.
    void switchTo(const QString& space)
    {
        model.selectSpace(space);
        model.selectColorSpace(true);
    }
    double value(const QString& space, int k) const
    {
        return model.field(ColorSpaceCode(space) - 1, k).toDouble();
    }

    CurrentPsychDisplay::Record previous;
    LogCapture log;
    RecordingOwner owner;
    // Takes the owner by reference, so it has to be declared after it: members are built in this
    // order and destroyed in reverse.
    ColorSpaceModel model{owner};
};

TEST_P(ColorSpaceModelTest, LuminanceEditOutsideTheDisplayIsClampedThenScaled)
{
    useCalibration(GetParam());
    struct Case {
        std::array<const char*, 3> typed;
        std::array<double, 3> shown;
    };
    // In the first case -0.2 becomes 0 and the rest is divided by the largest value: 1.5 / 1.5 = 1
    // and 0.5 / 1.5 = 0.333333. In the second the largest value is 0.5, already inside the
    // display's range, so only the negative component changes.
    const Case cases[] = {
        {{"1.5", "0.5", "-0.2"}, {1.0, 0.333333, 0.0}},
        {{"0.5", "-0.2", "0.3"}, {0.5, 0.0, 0.3}},
    };
    for (const auto& c : cases) {
        show("RGB", "0.5", "0.5", "0.5", "Luminance");
        for (int k = 0; k < 3; ++k)
            model.setField(ColorSpaceCode("RGB") - 1, k, c.typed[k]);
        // Announced once, after all three texts are in place, so that the components are judged
        // together as one colour.
        model.controlTextDidEndEditing(true);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(value("RGB", k), c.shown[k], 1e-6) << c.typed[0] << " " << k;
        // Comparing lengths checks the format, six decimals, whatever the value: "0.500000" is as
        // long as "1.000000".
        EXPECT_EQ(model.field(ColorSpaceCode("RGB") - 1, 0).size(), QString("1.000000").size());
    }
}

TEST_P(ColorSpaceModelTest, SwitchingToAchromaticAndLMS)
{
    useCalibration(GetParam());
    owner.strength = "[L]";  // no luminance is applied when the entry is shown
    show("RGB", "0.2", "0.4", "0.4", "Luminance");
    switchTo("Achromatic");
    // In luminance mode the grey is the mean of the three guns: (0.2 + 0.4 + 0.4) / 3 = 0.333333.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(value("Achromatic", k), 0.333333, 1e-6);

    // The mode reaches the model by two ways, the owner's type and the argument of show, so both
    // change here. In contrast mode the achromatic entry becomes 1, 1, 1 rather than a mean.
    owner.modulationType = "Contrast";
    show("RGB", "0.2", "0.4", "0.4", "Contrast");
    switchTo("Achromatic");
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(value("Achromatic", k), 1.0);

    // The LMS conversion needs calibration matrices, so the remaining checks hold for the full
    // calibration only.
    if (GetParam() != kFull)
        return;
    for (const char* mode : {"Luminance", "Contrast"}) {
        show("RGB", "0.2", "0.4", "0.4", mode);
        switchTo("LMS");
        EXPECT_EQ(model.getCurrentColorSpace(), "LMS");
        // The LMS triple is rescaled until its largest component is 1 in size. Absolute values are
        // taken because a component may be negative.
        const double largest = std::max({std::abs(value("LMS", 0)), std::abs(value("LMS", 1)), std::abs(value("LMS", 2))});
        EXPECT_NEAR(largest, 1.0, 1e-6) << mode;
    }
}

TEST_P(ColorSpaceModelTest, ASwitchThatNeedsAMissingMatrixStaysOnTheOldSpace)
{
    useCalibration(GetParam());
    show("RGB", "0.2", "0.4", "0.4", "Luminance");
    switchTo("XYZ");
    // Without a matrix the pick, the current space and therefore the entry stay on RGB, while the
    // missing calibration is flagged and logged as error 1.
    if (GetParam() == kNone) {
        EXPECT_EQ(model.selectedColorSpace(), "RGB");
        EXPECT_EQ(model.getCurrentColorSpace(), "RGB");
        EXPECT_TRUE(model.isCalibrationMissing());
        EXPECT_TRUE(log.contains("the conversion failed with error 1!"));
    } else {
        // In this direction the not-a-number calibration behaves like the full one; the bad value
        // is met only on the way back to RGB, below.
        EXPECT_EQ(model.getCurrentColorSpace(), "XYZ");
        EXPECT_FALSE(model.isCalibrationMissing());
    }

    // A matrix holding a not-a-number is reported and marked, but does not stop the switch.
    show("XYZ", "0.3", "0.2", "0.1", "Luminance");
    switchTo("RGB");
    const bool invalid = GetParam() == kNotANumber;
    // The flag covers both defects, an absent matrix and an invalid one, although only the absent
    // one keeps the entry on XYZ.
    EXPECT_EQ(model.isCalibrationMissing(), GetParam() != kFull);
    EXPECT_EQ(model.getCurrentColorSpace(), invalid ? "RGB" : GetParam() == kNone ? "XYZ" : "RGB");
    if (invalid) {
        EXPECT_TRUE(log.contains("Warning in [ColorSpaceView convertColorSpacetoRGBfrom]: error code 2"));
    }
}

TEST_P(ColorSpaceModelTest, ANameNotAllowedShowsTheFirstAllowedSpace)
{
    useCalibration(GetParam());
    owner.modulationType = "Contrast";
    // XYZ is not in the allowed list, so LMS, its first name, is shown with 1.0 for each
    // component. The three values given for XYZ are dropped, not converted, which is why the
    // result needs no calibration.
    model.setViewWithProperties(Dictionary{{"Name", "XYZ"}, {"Val1", "0.3"}, {"Val2", "0.2"}, {"Val3", "0.1"}},
                                {"LMS", "RGB"}, "Contrast");
    EXPECT_EQ(model.selectedColorSpace(), "LMS");
    const Dictionary shown = model.getViewProperties();
    EXPECT_EQ(shown.stringValue("Name"), "LMS");
    for (const char* key : {"Val1", "Val2", "Val3"})
        EXPECT_EQ(shown.stringValue(key), "1.0");
    // Menu items follow the allowed list of the latest setViewWithProperties call, not the full
    // list of spaces.
    EXPECT_FALSE(model.validateMenuItem("XYZ"));
    EXPECT_TRUE(model.validateMenuItem("RGB"));

    // An unknown mode falls back to contrast and logs an error. The absent entry is accepted as
    // well.
    model.setViewWithProperties(std::nullopt, {"RGB"}, "Size");
    EXPECT_EQ(model.getLengthInfoType(), ColorSpaceModel::kContrastMode);
    EXPECT_TRUE(log.contains("Error in [ColorSpaceView setViewWithProperties]: unknown length info type 'Size'!"));
}

TEST_P(ColorSpaceModelTest, ApplyingALuminanceToRGB)
{
    useCalibration(GetParam());
    struct Case {
        std::array<const char*, 3> entry;
        std::array<double, 3> shown;
    };
    // A strength of 50 asks for a mean of 0.5. The second entry has a mean of 0.4, so each gun is
    // multiplied by 0.5 / 0.4 = 1.25, giving 0.25, 0.5 and 0.75. Black has a mean of 0, which no
    // factor can raise, and stays black.
    const Case cases[] = {
        {{"0", "0", "0"}, {0.0, 0.0, 0.0}},
        {{"0.2", "0.4", "0.6"}, {0.25, 0.5, 0.75}},
    };
    for (const auto& c : cases) {
        // Forty percent is already the mean of the second entry, so showing it changes nothing and
        // the later change to 50 alone accounts for the result.
        owner.strength = "40";
        show("RGB", c.entry[0], c.entry[1], c.entry[2], "Luminance");
        owner.strength = "50";
        model.updateLuminance();
        // The strength is rewritten with one decimal, even for black, whose guns do not change.
        EXPECT_EQ(owner.strength, "50.0");
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(value("RGB", k), c.shown[k], 1e-6);
    }
}

TEST_P(ColorSpaceModelTest, TextsThatAreNotOneNumberAreNeverConvertedOrRewritten)
{
    useCalibration(GetParam());
    // One text that is no number blocks the whole triple: even "2.0", which is out of range, is
    // not clamped.
    show("RGB", "[c]", "0.4", "2.0", "Luminance");
    model.controlTextDidEndEditing(true);
    model.updateLuminance();
    switchTo("Achromatic");
    EXPECT_EQ(model.field(ColorSpaceCode("RGB") - 1, 0), "[c]");
    EXPECT_EQ(model.field(ColorSpaceCode("RGB") - 1, 2), "2.0");
    // Still "50" and not "50.0", which shows that updateLuminance left before rewriting the
    // strength.
    EXPECT_EQ(owner.strength, "50");

    // The reverse case: the entry is numeric but the strength is not, so there is no luminance to
    // apply.
    owner.strength = "[s]";
    show("HSB", "120", "0.5", "0.5", "Luminance");
    model.updateLuminance();
    EXPECT_EQ(model.field(0, 2), "0.5");
    EXPECT_EQ(owner.strength, "[s]");
}

// A space outside the nine produces nothing: the triple and R, G, B stay as they were.
TEST_P(ColorSpaceModelTest, AConversionWithAnUnknownSpaceLeavesItsTripleAlone)
{
    useCalibration(GetParam());
    model.R = 0.1f;
    model.G = 0.2f;
    model.B = 0.3f;
    const double in[3] = {0.5, 0.5, 0.5};
    // Starts as true so that the false expected below must have been written by the call.
    bool produced = true;
    // The return value carries calibration errors only, so an unknown name still gives 0; the flag
    // is what tells the caller that nothing was produced.
    EXPECT_EQ(model.convertColorSpacetoRGBfrom("sRGB", in, &produced), 0);
    EXPECT_FALSE(produced);
    EXPECT_FLOAT_EQ(model.R, 0.1f);
    double out[3] = {7.0, 8.0, 9.0};
    EXPECT_EQ(model.convertColorSpacefromRGBto("sRGB", out, &produced), 0);
    EXPECT_FALSE(produced);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_TRUE(log.contains("Error in [ColorSpaceView convertColorSpacetoRGBfrom]: unknown color space entitled sRGB!"));
    EXPECT_TRUE(log.contains("Error in [ColorSpaceView convertColorSpacefromRGBto]: unknown color space entitled sRGB!"));
}

TEST_P(ColorSpaceModelTest, MatrixLookup)
{
    useCalibration(GetParam());
    int error = 0;
    const auto matrix = model.returnCSMatrix(ColorSpaceModel::XYZtoRGB, &error);
    // Error 1 means no matrix, error 2 a matrix holding a not-a-number. In the second case the
    // matrix is still returned, so a caller can warn and carry on, as the switch from XYZ to RGB
    // does.
    switch (GetParam()) {
    case kFull: EXPECT_EQ(error, 0); EXPECT_TRUE(matrix); break;
    case kNone: EXPECT_EQ(error, 1); EXPECT_FALSE(matrix); break;
    case kNotANumber:
        EXPECT_EQ(error, 2);
        ASSERT_TRUE(matrix);
        EXPECT_FALSE(ColorSpaceModel::checkMatrixValidity(*matrix));
        break;
    }
    error = 0;
    // An index with no matrix behind it gives the same error as a missing calibration, even when
    // the calibration is full.
    model.returnCSMatrix(5, &error);
    EXPECT_EQ(error, 1);
}

INSTANTIATE_TEST_SUITE_P(Calibrations, ColorSpaceModelTest,
                         ::testing::Values(kFull, kNone, kNotANumber));

// Every space reached from every other and back returns the entry, through a full calibration.
TEST(ColorSpaceRoundTrip, EverySpaceAndBackInLuminanceMode)
{
    test::FixtureCalibration calibration;
    LogCapture log;
    RecordingOwner owner;
    // Neither Achromatic nor LMS is in the list: as the switching test shows, the first gives
    // three equal values and the second a rescaled triple, so the entry could not be expected
    // back.
    const char* spaces[] = {"HSB", "XYZ", "xyY", "Yu'v'", "L*a*b*", "L*u*v*"};
    for (const char* from : spaces) {
        for (const char* to : spaces) {
            if (QString(from) == to)
                continue;
            // A new model for each pair keeps fields and R, G, B from one pair out of the next.
            ColorSpaceModel model(owner);
            // Even when scaled to a mean of 0.5 for the strength of 50, this colour is 0.45, 0.75,
            // 0.3, so no clamping disturbs the comparison.
            model.setViewWithProperties(Dictionary{{"Name", "RGB"}, {"Val1", "0.3"}, {"Val2", "0.5"}, {"Val3", "0.2"}},
                                        ColorSpaceModel::spaceNames(), "Luminance");
            model.selectSpace(from);
            model.selectColorSpace(true);
            const int fromIndex = ColorSpaceCode(from) - 1;
            // Taken after the first switch, so the reference texts are those of the starting space
            // and not the RGB values typed above.
            const std::array<QString, 3> entered{model.field(fromIndex, 0), model.field(fromIndex, 1),
                                                 model.field(fromIndex, 2)};
            const std::array<float, 3> display{model.R, model.G, model.B};
            model.selectSpace(to);
            model.selectColorSpace(true);
            model.selectSpace(from);
            model.selectColorSpace(true);
            // The colour itself returns; its texts return as far as the six decimals written into
            // the intermediate space carry (a chromaticity's last digit moves L*a*b* by 1e-4).
            const std::array<float, 3> back{model.R, model.G, model.B};
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(back[k], display[k], 1e-5) << from << " -> " << to << " gun " << k;
                EXPECT_NEAR(model.field(fromIndex, k).toDouble(), entered[k].toDouble(), 1e-3)
                    << from << " -> " << to << " component " << k;
            }
        }
    }
}

}  // namespace
}  // namespace tp
