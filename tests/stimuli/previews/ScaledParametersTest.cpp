/*
 * These tests cover the step that turns a list of parameter entries, each with a name, a unit and
 * a value, into numbers a preview can use. An expression is evaluated with the variables first and
 * then converted by its unit, while the entry's name and unit stay as they were. The still preview
 * and the movie frame have separate conversion tables that disagree on angles, Fourier values and
 * scaled pixels, so each has its own case table. Aliasing is reported as a flag bit for the still
 * preview and as an optional bool for the movie.
 */
#include "stimuli/previews/ScaledParameters.h"

#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "stimuli/previews/PreviewInputs.h"
#include "support/stimuli/PreviewFixture.h"

#include <cmath>
#include <numbers>

using namespace tp;

namespace {

using ScaledParametersTest = tp::test::PreviewTest;

Dictionary entry(const char* name, const char* unit, const Value& value)
{
    return tp::test::parameterEntry(name, unit, value);
}

// Narrows to float before converting, so the expected values go through the same display
// conversion as the tested ones.
double D(double degrees) { return DegToPix(float(degrees), thePsychDisplay); }

}  // namespace

// Each case converts a single entry named "p", a name without special treatment, so that the unit
// alone decides the result.
TEST_F(ScaledParametersTest, EachUnitConvertsToPreviewUnits)
{
    const int size = 64;
    const double s = 0.5;
    const double pi = std::numbers::pi;
    // Pixels per degree of the display: 0.3 mm pixels seen from 570 mm.
    const double perDegree = 2 * pi / (360 * std::atan(0.3 / 570.0));
    // The aliased column below relies on these two facts: a period of 1/2 degree is at least 2
    // display pixels, and one of 1/40 degree, about 0.83 pixels, is less. On another display setup
    // the table would no longer hold.
    ASSERT_GE(D(1.0 / 2), 2.0);
    ASSERT_LT(D(1.0 / 40), 2.0);
    struct Case {
        const char* unit;
        Value value;
        Value expected;
        bool aliased;
    };
    // Angles above 180 degrees are brought down by whole turns, 270 to -90 and 540 to 180, but
    // -270 stays as it is. Integers are cut towards zero, so -2.7 gives -2. A Fourier value is
    // divided by the scale: 64 * (2 / 0.5) / 33.16 is about 7.7. Pixel Scaled is an angle in
    // radians divided by the preview pixels per degree. An unknown unit such as Furlongs is
    // evaluated and not converted, and an image path stays text.
    const Case cases[] = {
        {"Spatial", QStringLiteral("2"), D(2) * s, false},
        {"Spatial (deg)", QStringLiteral("[DURATION]/2"), D(1.5) * s, false},
        {"ArcMin", QStringLiteral("30"), D(0.5) * s, false},
        {"Spatial (arcmin)", 90, D(1.5) * s, false},
        {"1/Spatial (cpd)", QStringLiteral("2"), 1 / (D(0.5) * s), false},
        {"1/Spatial", QStringLiteral("40"), 1 / (D(1.0 / 40) * s), true},
        {"Angle (deg)", QStringLiteral("90"), pi / 2, false},
        {"Angle (deg)", QStringLiteral("270"), -pi / 2, false},
        {"Angle (deg)", QStringLiteral("540"), pi, false},
        {"Angle (deg)", QStringLiteral("-270"), -1.5 * pi, false},
        {"Fourier", QStringLiteral("2"), size * (2 / s) / perDegree, false},
        {"Fourier", QStringLiteral("40"), size * (40 / s) / perDegree, true},
        {"Integer", QStringLiteral("-2.7"), -2.0, false},
        {"Integer", QStringLiteral("3.9"), 3.0, false},
        {"Pixel Scaled", QStringLiteral("90"), (pi / 2) / (D(1) * s), false},
        {"Image File", QStringLiteral("~/Pictures/face.png"), QStringLiteral("~/Pictures/face.png"), false},
        {"Unitless", QStringLiteral("1.5"), 1.5, false},
        {"Furlongs", QStringLiteral("2*3"), 6.0, false},
    };
    const Dictionary variables{{QStringLiteral("DURATION"), 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.value.toString().toStdString());
        long flags = 0;
        const Array params{entry("p", c.unit, c.value)};
        const Array scaled = CreateScaledParamsList(size, float(s), &flags, params, variables);
        ASSERT_EQ(scaled.count(), 1);
        const Dictionary result = scaled.at(0).toDictionary();
        EXPECT_EQ(result.stringValue(QStringLiteral("varName")), QStringLiteral("p"));
        EXPECT_EQ(result.stringValue(QStringLiteral("unitName")), QString::fromLatin1(c.unit));
        const Value value = result.value(QStringLiteral("valueName"));
        if (c.expected.isString()) {
            EXPECT_EQ(value, c.expected);
        } else {
            ASSERT_TRUE(value.isNumber());
            const double expected = c.expected.toDouble();
            // The tolerance is relative for expected values above 1 and absolute below, because
            // the conversions run in float.
            EXPECT_NEAR(value.toDouble(), expected, 1e-5 * std::max(1.0, std::fabs(expected)));
        }
        // Aliased values are still converted to the expected number; the flag is only added.
        EXPECT_EQ((flags & PreviewAliased) != 0, c.aliased);
    }
    // Without flags the aliased value is still converted.
    const Array scaled = CreateScaledParamsList(size, float(s), nullptr, Array{entry("p", "1/Spatial", 40)}, variables);
    EXPECT_TRUE(scaled.at(0).toDictionary().value(QStringLiteral("valueName")).isNumber());
}

// The name "size" outweighs the unit: although Unitless, 2*1.5 is taken as 3 degrees and converted
// to preview pixels.
TEST_F(ScaledParametersTest, SizeIsAnAngleWhenItIsAPlainValue)
{
    const Dictionary variables{{QStringLiteral("DURATION"), 3.0}};
    const Array params{entry("size", "Unitless", QStringLiteral("2*1.5")), entry("k", "Unitless", 1)};
    const Array scaled = CreateScaledParamsList(64, 0.5f, nullptr, params, variables);
    EXPECT_NEAR(scaled.at(0).toDictionary().doubleValue(QStringLiteral("valueName")), D(3) * 0.5, 1e-4);

    // A size the check cannot evaluate stays text, and leaves no error behind.
    LogCapture log;
    // [DURATION] stays text even though the variables passed in define it, so the check of a size
    // does not use them. "1:3" is not a single number either.
    for (const char* text : {"[DURATION]", "1:3"}) {
        const Array params{entry("size", "Spatial (deg)", text)};
        const Array kept = CreateScaledParamsList(64, 0.5f, nullptr, params, variables);
        EXPECT_EQ(kept.at(0).toDictionary().value(QStringLiteral("valueName")), Value(text));
        EXPECT_TRUE(EvaluationError(0).isNull());
    }

    // The result is 1 when the text evaluates to one number, which is written to the last
    // argument: 4/8 gives 0.5. An unknown name gives 0.
    float value = 0.0f;
    EXPECT_EQ(isScalar(QStringLiteral("size"), QStringLiteral("4/8"), &value), 1);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(isScalar(QStringLiteral("size"), QStringLiteral("other + 1"), &value), 0);
}

// A movie frame's parameters: evaluated at the frame's time, angles in degrees turned into radians
// as they are, Fourier values neither divided by the scale nor checked, and units of no conversion
// passed as evaluated.
TEST_F(ScaledParametersTest, AMovieFrameConvertsByItsOwnTable)
{
    const int size = 64;
    const double s = 0.5;
    const double t = 0.25;
    const double pi = std::numbers::pi;
    // The inverse of the pixels per degree used for the still preview, about 0.030.
    const double degreesPerPixel = std::atan(0.3 / 570.0) * 180.0 / pi;
    struct Case {
        const char* unit;
        const char* value;
        double expected;
    };
    // With a time of 0.25, 360*[TIME] is 90 degrees and 4*[TIME] is 1 degree. An angle of 540
    // stays 3 pi, where the still preview gives pi. Fourier 40 gives 64 * 40 * 0.030, about 77,
    // half of the still preview's value at this scale. Pixel Scaled passes 90 unchanged.
    const Case cases[] = {
        {"Spatial (deg)", "[DURATION]/2", D(1.5) * s},
        {"Spatial", "4*[TIME]", D(1) * s},
        {"Spatial (arcmin)", "90", D(1.5) * s},
        {"ArcMin", "30", D(0.5) * s},
        {"1/Spatial (cpd)", "2", 1 / (s * D(0.5))},
        {"Angle (deg)", "540", 3 * pi},
        {"Angle (deg)", "-270", -1.5 * pi},
        {"Angle (deg)", "360*[TIME]", pi / 2},
        {"Fourier", "40", size * 40 * degreesPerPixel},
        {"Integer", "-2.7", -2.0},
        {"Angle (rad)", "1.5", 1.5},
        {"Pixel Scaled", "90", 90.0},
        {"Unitless", "2*[TIME]", 0.5},
    };
    const Dictionary variables{{QStringLiteral("DURATION"), 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.value);
        // Starts empty for each case, so a value afterwards can only come from this call.
        std::optional<bool> aliased;
        const Array frame = CreateMovieParamsList(size, float(s), float(t), Array{entry("p", c.unit, c.value)},
                                                  variables, &aliased);
        ASSERT_EQ(frame.count(), 1);
        const Dictionary result = frame.at(0).toDictionary();
        EXPECT_EQ(result.stringValue(QStringLiteral("unitName")), QString::fromLatin1(c.unit));
        EXPECT_NEAR(result.doubleValue(QStringLiteral("valueName")), c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected)));
        // Only a spatial frequency tells whether the frame is aliased.
        EXPECT_EQ(aliased.has_value(), QLatin1String(c.unit) == QLatin1String("1/Spatial (cpd)"));
    }

    // The last spatial frequency decides; a size and an image path pass as the still preview has them.
    std::optional<bool> aliased;
    // At 40 cycles per degree "a" is aliased and at 1 "b" is not. The result is false, so a later
    // frequency overwrites an earlier one; swapping the two entries would turn it to true.
    const Array params{entry("size", "Spatial (deg)", "2"), entry("a", "1/Spatial", "40"),
                       entry("b", "1/Spatial (cpd)", "1"), entry("img", "Image File", "~/face.png")};
    const Array frame = CreateMovieParamsList(size, float(s), 0.0f, params, variables, &aliased);
    EXPECT_EQ(aliased, std::optional<bool>(false));
    EXPECT_NEAR(frame.at(0).toDictionary().doubleValue(QStringLiteral("valueName")), D(2) * s, 1e-4);
    EXPECT_EQ(frame.at(3).toDictionary().value(QStringLiteral("valueName")), Value(QStringLiteral("~/face.png")));
}
