/*
 * Tests colour conversion between display RGB and the other colour spaces, for single colours and
 * for whole images. The fixture derives a consistent set of matrices from the sRGB primaries and
 * installs them in the global display record, which the conversions that need a calibration read.
 * Single colours go through convertToRGB, which also writes to its input values, records the
 * attainable maximum and logs overflows. Images are stored plane by plane, converted in place and
 * must agree with the single colours without touching that maximum.
 */
#include "model/colour/ColourSpaces.h"
#include "model/colour/Primaries.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/PsychDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace tp;

namespace {

// A display calibrated as an sRGB monitor with a D65 white of Y = 1; its cone matrix is scaled as
// the calibration does, so that RGB (1, 1, 1) is LMS (1, 1, 1).
class SRGBDisplay : public ::testing::Test {
protected:
    // Works in a fixed order: the XYZ matrices and the white come first, the cone matrix is built
    // from them, and the record is installed last because install() passes pointers to these
    // members.
    void SetUp() override
    {
        ASSERT_TRUE(computeXYZtoRGB(chromaticityTable(sRGBsystem), XYZtoRGB.data()));
        ASSERT_TRUE(Inverse2(XYZtoRGB.data(), RGBtoXYZ.data()));
        // Turns the white's x and y into XYZ with Y = 1, as X = x / y and Z = (1 - x - y) / y. For
        // x = 0.3127 and y = 0.3290 that is about (0.950, 1, 1.089).
        white = {sRGBsystem.xWhite / sRGBsystem.yWhite, 1.0,
                 (1.0 - sRGBsystem.xWhite - sRGBsystem.yWhite) / sRGBsystem.yWhite};
        // Multiplies XYZ2LMS by RGBtoXYZ, both stored row by row, so RGB goes to XYZ first and
        // then to cones.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k)
                    sum += XYZ2LMS[size_t(row * 3 + k)] * RGBtoXYZ[size_t(k * 3 + column)];
                RGBtoLMS[size_t(row * 3 + column)] = sum;
            }
        for (int row = 0; row < 3; ++row) {
            // The sum of a row is that cone's response to RGB (1, 1, 1). Dividing the row by it
            // makes the response 1. The sum is taken before the loop starts to change the row.
            const double sum = RGBtoLMS[size_t(row * 3)] + RGBtoLMS[size_t(row * 3 + 1)] + RGBtoLMS[size_t(row * 3 + 2)];
            for (int column = 0; column < 3; ++column)
                RGBtoLMS[size_t(row * 3 + column)] /= sum;
        }
        // Inverted only after the scaling, since an inverse of the unscaled matrix would no longer
        // undo RGBtoLMS.
        ASSERT_TRUE(Inverse2(RGBtoLMS.data(), LMStoRGB.data()));
        install(true);
        // The maximum contrast is global and would otherwise carry over from an earlier test.
        resetMaximumContrast();
    }
    void TearDown() override { thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay)); }

    void install(bool withMatrices)
    {
        // The previous record is released before a new one takes its place, so a test can call
        // install() again to switch the matrices on or off. Without matrices all five pointers are
        // null while the screen geometry stays the same.
        thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay));
        thePsychDisplay = InitPsychDisplay(
            0, 1024, 768, 0.25f, 570.0f, withMatrices ? LMStoRGB.data() : nullptr,
            withMatrices ? XYZtoRGB.data() : nullptr, withMatrices ? RGBtoLMS.data() : nullptr,
            withMatrices ? RGBtoXYZ.data() : nullptr, withMatrices ? white.data() : nullptr);
    }

    Vector3 toXYZ(const Vector3& rgb) const
    {
        Vector3 XYZ;
        MulMat3toVect3(RGBtoXYZ.data(), rgb.data(), XYZ.data());
        return XYZ;
    }

    Matrix3 XYZtoRGB{}, RGBtoXYZ{}, RGBtoLMS{}, LMStoRGB{};
    Vector3 white{};
};

void expectNear(const float* actual, const Vector3& expected, double tolerance, const char* what)
{
    // A tolerance of 0 asks for exact equality, which the tests use where a result must be a true
    // zero and not merely small.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[size_t(i)], tolerance) << what << " component " << i;
}

void expectNear(const double* actual, const Vector3& expected, double tolerance, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[size_t(i)], tolerance) << what << " component " << i;
}

}  // namespace

TEST(ColourSpaces, NamesAndCodes)
{
    const char* names[] = {"HSB", "L*a*b*", "LMS", "RGB", "XYZ", "Achromatic", "Yu'v'", "L*u*v*", "xyY"};
    // Codes start at 1 and the array at 0, hence the shift by one. Names are matched with their
    // case, and any code tested outside 1 to 9 reads as "Undefined".
    for (int code = 1; code <= 9; ++code) {
        EXPECT_EQ(ColorSpaceCode(names[code - 1]), code);
        EXPECT_EQ(ColorSpaceName(code), names[code - 1]);
    }
    EXPECT_EQ(ColorSpaceCode("XYY"), 0);
    EXPECT_EQ(ColorSpaceCode("rgb"), 0);
    EXPECT_EQ(ColorSpaceName(0), "Undefined");
    EXPECT_EQ(ColorSpaceName(10), "Undefined");
    EXPECT_EQ(ColorSpaceName(-1), "Undefined");

    // The light and dark variants share one code each. Text that is unknown, empty or in the wrong
    // case gives 0, the type that computes no colour in the tests below.
    const struct {
        const char* text;
        int code;
    } types[] = {{"Contrast", 1}, {"Luminance", 2}, {"Light Luminance", 3}, {"Dark Luminance", 3},
                 {"Light Contrast", 4}, {"Dark Contrast", 4}, {"Custom", 5}, {"", 0}, {"contrast", 0}};
    for (const auto& t : types)
        EXPECT_EQ(ContrastLuminanceType(t.text), t.code) << t.text;
}

TEST_F(SRGBDisplay, RGBContrastAndLuminanceWithOverflow)
{
    // Luminance is the mean of the guns. The direction (1, 0.5, 0) has mean 0.5, so 0.4 scales it
    // by 0.8 to (0.8, 0.4, 0). A request for 0.6 would need 1.2 on the first gun; the colour is
    // then held at (1, 0.5, 0) and the maximum recorded as 0.5. Contrast behaves differently: an
    // overflow is reported but its values stay above 1.
    const struct {
        const char* name;
        Vector3 values;
        double value;
        int type;
        Vector3 rgb;
        int status;
        float maximum;
    } cases[] = {
        {"contrast within range", {1, 1, 1}, 1.0, ContrastType, {1, 1, 1}, ColourOK, 1.0f},
        {"contrast overflow keeps the values", {1, 1, 1}, 1.5, ContrastType, {1.5, 1.5, 1.5}, ColourOverflow, 1.0f},
        {"contrast just within the tolerance", {1, 1, 1}, 1.00009, LightDarkContrastType, {1.00009, 1.00009, 1.00009}, ColourOK, 1.0f},
        {"zero direction is achromatic", {0, 0, 0}, 0.5, ContrastType, {0.5, 0.5, 0.5}, ColourOK, 1.0f},
        {"luminance", {1, 0.5, 0}, 0.4, LuminanceType, {0.8, 0.4, 0}, ColourOK, 0.0f},
        {"luminance overflow clamps to the maximum", {1, 0.5, 0}, 0.6, LightDarkLuminanceType, {1, 0.5, 0}, ColourOverflow, 0.5f},
        {"luminance of black", {0, 0, 0}, 0.6, LuminanceType, {0, 0, 0}, ColourOK, 0.0f},
        {"custom passes through", {0.2, 1.7, -0.3}, 0.9, CustomType, {0.2, 1.7, -0.3}, ColourOK, 0.0f},
        {"unknown type computes no colour", {1, 1, 1}, 0.5, 0, {0, 0, 0}, ColourOK, 0.0f},
    };
    for (int space : {RGBColorSpace, AchromaticColorSpace})
        for (const auto& c : cases) {
            // Cleared for each case because the rows that expect a maximum of 0 rely on nothing
            // being recorded during the conversion.
            resetMaximumContrast();
            Vector3 values = c.values;
            // The 9s cannot come from any case, so they show whether the output was really
            // written, even where black is expected.
            float rgb[3] = {9, 9, 9};
            LogCapture log;
            EXPECT_EQ(convertToRGB(values.data(), space, rgb, c.value, c.type), c.status) << c.name;
            expectNear(rgb, c.rgb, 1e-6, c.name);
            EXPECT_NEAR(getMaximumContrast(), c.maximum, 1e-6) << c.name;
            EXPECT_EQ(log.lines().size(), c.status == ColourOverflow ? 1 : 0) << c.name;
        }
}

TEST_F(SRGBDisplay, OverflowWarningsNameTheAttainableMaximum)
{
    Vector3 values{1, 1, 1};
    float rgb[3];
    LogCapture log;
    convertToRGB(values.data(), RGBColorSpace, rgb, 1.5, ContrastType);
    // A contrast warning prints the direction and the requested contrast, while the luminance
    // warning below prints the guns after scaling: 0.6 / 0.5 = 1.2 turns (1, 0.5, 0) into (1.2,
    // 0.6, 0).
    EXPECT_EQ(log.lines().value(0),
              "Warning: too high vector length (1.000000,1.000000,1.000000): 1.500000 [100.000000% maximum allowed]!");
    log.clear();
    // The direction is set anew because the call before may have changed values.
    values = {1, 0.5, 0};
    convertToRGB(values.data(), RGBColorSpace, rgb, 0.6, LuminanceType);
    EXPECT_EQ(log.lines().value(0),
              "Warning: too high vector length (1.200000,0.600000,0.000000): 50.000000% maximum allowed (<0.600000)!");
}

TEST_F(SRGBDisplay, ConeContrastFollowsTheCalibration)
{
    // A zero direction stands for equal contrast in all cones. As each row of RGBtoLMS sums to 1,
    // the vector (1, 1, 1) maps to itself, and a contrast of 0.3 gives about 0.3 on every gun.
    Vector3 values{0, 0, 0};
    float rgb[3];
    EXPECT_EQ(convertToRGB(values.data(), LMSColorSpace, rgb, 0.3, ContrastType), ColourOK);
    double expected[3];
    const double ones[3] = {1, 1, 1};
    MulMat3toVect3(LMStoRGB.data(), ones, expected);
    expectNear(rgb, {0.3 * expected[0], 0.3 * expected[1], 0.3 * expected[2]}, 1e-6, "achromatic cone contrast");

    // An isoluminant L-M direction stays a direction: the guns move along its RGB image.
    values = {1, -1, 0};
    Vector3 direction;
    MulMat3toVect3(LMStoRGB.data(), values.data(), direction.data());
    const int status = convertToRGB(values.data(), LMSColorSpace, rgb, 0.05, ContrastType);
    // The first gun supplies the scale factor and the loop checks that all guns share it, so the
    // colour kept its direction whatever its length.
    const double ratio = rgb[0] / direction[0];
    EXPECT_GT(ratio, 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb[i], ratio * direction[size_t(i)], 1e-5);
    const float maximum = getMaximumContrast();
    // The expected status follows from the recorded maximum instead of being fixed, with the same
    // tolerance of one part in ten thousand that the RGB cases show.
    EXPECT_EQ(status, 0.05 / maximum > 1.0001 ? ColourOverflow : ColourOK);

    // Converting again at the maximum fits.
    values = {1, -1, 0};
    EXPECT_EQ(convertToRGB(values.data(), LMSColorSpace, rgb, maximum, ContrastType), ColourOK);
    // At the maximum contrast the strongest gun just reaches 1 in size, whether positive or
    // negative.
    EXPECT_NEAR(std::max({std::fabs(rgb[0]), std::fabs(rgb[1]), std::fabs(rgb[2])}), 1.0, 1e-5);
}

TEST_F(SRGBDisplay, RoundTripsThroughEverySpace)
{
    // All colours lie inside the gamut and none is black, because a luminance of 0 leaves XYZ
    // without a chromaticity to scale.
    const std::vector<Vector3> colours{{1, 1, 1}, {0.5, 0.2, 0.1}, {0.05, 0.6, 0.3}, {0.9, 0.9, 0.1}, {0.2, 0.3, 0.95}};
    using ToSpace = std::function<Vector3(const Vector3& rgb, const Vector3& XYZ)>;
    const struct {
        int space;
        ToSpace toSpace;
    } spaces[] = {
        {HSBColorSpace, [](const Vector3& rgb, const Vector3&) { Vector3 v; convertRGBtoHSB(rgb.data(), v.data()); return v; }},
        {LabColorSpace, [&](const Vector3&, const Vector3& XYZ) { Vector3 v; XYZtoLab(XYZ.data(), white.data(), v.data()); return v; }},
        {LuvColorSpace, [&](const Vector3&, const Vector3& XYZ) { Vector3 v; XYZtoLuv(XYZ.data(), white.data(), v.data()); return v; }},
        {XYZColorSpace, [](const Vector3&, const Vector3& XYZ) { return XYZ; }},
        {YuvprimeColorSpace, [](const Vector3&, const Vector3& XYZ) { Vector3 v; XYZtoYuvprime(XYZ.data(), v.data()); return v; }},
        {xyYColorSpace, [](const Vector3&, const Vector3& XYZ) { Vector3 v; XYZtoxyY(XYZ.data(), v.data()); return v; }},
        {RGBColorSpace, [](const Vector3& rgb, const Vector3&) { return rgb; }},
    };
    for (const auto& s : spaces)
        for (const Vector3& rgb : colours) {
            const Vector3 XYZ = toXYZ(rgb);
            // Each colour is expressed in the space under test and converted back with its own
            // luminance, so the scaling should be neutral. For RGB (0.5, 0.2, 0.1) the value is
            // the mean, about 0.267, which gives a factor of 1.
            Vector3 values = s.toSpace(rgb, XYZ);
            // The value replaces brightness (HSB), luminance (RGB, as the mean gun value) or Y.
            const double value = s.space == HSBColorSpace ? values[2]
                                 : s.space == RGBColorSpace ? (rgb[0] + rgb[1] + rgb[2]) / 3.0
                                                            : XYZ[1];
            float back[3];
            const QString what = ColorSpaceName(s.space);
            ASSERT_EQ(convertToRGB(values.data(), s.space, back, value, LuminanceType), ColourOK) << what.toStdString();
            expectNear(back, rgb, 1e-5, qPrintable(what));
        }
}

TEST_F(SRGBDisplay, WhiteOfTheCalibrationIsFullWhiteInEverySpace)
{
    float rgb[3];
    // A copy is used because the conversion overwrites its input, and the fixture's white is
    // needed again further down.
    Vector3 values = white;
    EXPECT_EQ(convertToRGB(values.data(), XYZColorSpace, rgb, 1.0, LuminanceType), ColourOK);
    expectNear(rgb, {1, 1, 1}, 1e-6, "XYZ");
    // The third component is 0 on purpose: the luminance passed as value takes its place, so the
    // result is still full white.
    values = {sRGBsystem.xWhite, sRGBsystem.yWhite, 0};
    EXPECT_EQ(convertToRGB(values.data(), xyYColorSpace, rgb, 1.0, LuminanceType), ColourOK);
    expectNear(rgb, {1, 1, 1}, 1e-6, "xyY");
    values = {100, 0, 0};
    EXPECT_EQ(convertToRGB(values.data(), LabColorSpace, rgb, 1.0, LuminanceType), ColourOK);
    expectNear(rgb, {1, 1, 1}, 1e-6, "L*a*b*");
    values = {100, 0, 0};
    EXPECT_EQ(convertToRGB(values.data(), LuvColorSpace, rgb, 1.0, LuminanceType), ColourOK);
    expectNear(rgb, {1, 1, 1}, 1e-6, "L*u*v*");
    // Half the luminance halves every gun.
    values = white;
    convertToRGB(values.data(), XYZColorSpace, rgb, 0.5, LuminanceType);
    expectNear(rgb, {0.5, 0.5, 0.5}, 1e-6, "XYZ at half luminance");
    // The caller's values change too. Y becomes the requested 0.5, and X and Z are scaled along
    // with it so that the chromaticity is kept.
    expectNear(values.data(), {0.5 * white[0], 0.5, 0.5 * white[2]}, 1e-9, "XYZ values take the luminance");
}

TEST_F(SRGBDisplay, MissingMatricesAndUndefinedChromaticities)
{
    const int needingMatrices[] = {LabColorSpace, LMSColorSpace, XYZColorSpace, YuvprimeColorSpace, LuvColorSpace, xyYColorSpace};
    // Covers both ways of lacking a calibration: a record whose matrices are null in the first
    // pass and no record at all in the second.
    for (bool noRecord : {false, true}) {
        if (noRecord)
            thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay));
        else
            install(false);
        for (int space : needingMatrices) {
            Vector3 values{0.3, 0.3, 0.3};
            float rgb[3] = {9, 9, 9};
            EXPECT_EQ(convertToRGB(values.data(), space, rgb, 0.5, LuminanceType), ColourMissingMatrix) << space;
            expectNear(rgb, {0, 0, 0}, 0, "no colour");
            // A single colour is set to black when its matrix is missing, but an image keeps its
            // pixels, so a caller has to look at the status.
            float image[3] = {0.3f, 0.3f, 0.3f};
            EXPECT_EQ(convertFloatImageToRGB(image, 1, space), ColourMissingMatrix) << space;
            EXPECT_EQ(image[0], 0.3f);
        }
        // Spaces without matrices still convert.
        Vector3 values{120, 1, 1};
        float rgb[3];
        EXPECT_EQ(convertToRGB(values.data(), HSBColorSpace, rgb, 1.0, ContrastType), ColourOK);
    }

    // The loop above ends without a display record. The matrices must be back before the next
    // cases, which would otherwise report a missing matrix and not an undefined chromaticity.
    install(true);
    // Each row has a zero that blocks the scaling: Y in both XYZ rows and in Yu'v', the
    // chromaticity y in xyY. A stored Y of 0 is no obstacle in xyY, as the white test shows.
    const struct {
        int space;
        Vector3 values;
    } undefined[] = {{XYZColorSpace, {0, 0, 0}}, {XYZColorSpace, {0.5, 0, 0.5}}, {xyYColorSpace, {0.3, 0, 1}}, {YuvprimeColorSpace, {0, 0.2, 0.4}}};
    for (const auto& u : undefined) {
        Vector3 values = u.values;
        float rgb[3] = {9, 9, 9};
        EXPECT_EQ(convertToRGB(values.data(), u.space, rgb, 0.5, LuminanceType), ColourUndefinedConversion) << u.space;
        expectNear(rgb, {0, 0, 0}, 0, "undefined chromaticity");
    }
    Vector3 values{1, 1, 1};
    float rgb[3] = {9, 9, 9};
    // An undefined space gives black but still reports success, so the status alone does not
    // reveal it.
    EXPECT_EQ(convertToRGB(values.data(), UndefinedColorSpace, rgb, 0.5, ContrastType), ColourOK);
    expectNear(rgb, {0, 0, 0}, 0, "unknown space");
}

TEST(ColourSpaces, HSBConversionsAndHueWrap)
{
    // Hues from 360 upwards wrap round, so 480 acts as 120 and 960 as 240, but negative hues are
    // refused. For (300, 0.5, 0.8) the weakest gun is 0.8 * (1 - 0.5) = 0.4. A hue of 30 lies
    // halfway through the first 60 degree sector, which puts green at 0.5.
    const struct {
        Vector3 hsb;
        Vector3 rgb;
        int status;
    } cases[] = {
        {{120, 1, 1}, {0, 1, 0}, ColourOK},       {{360, 1, 1}, {1, 0, 0}, ColourOK},
        {{480, 1, 1}, {0, 1, 0}, ColourOK},       {{720 + 240, 1, 1}, {0, 0, 1}, ColourOK},
        {{30, 1, 1}, {1, 0.5, 0}, ColourOK},      {{300, 0.5, 0.8}, {0.8, 0.4, 0.8}, ColourOK},
        {{0, 0, 0.25}, {0.25, 0.25, 0.25}, ColourOK}, {{-30, 1, 1}, {0, 0, 0}, ColourUndefinedConversion},
        {{NAN, 1, 1}, {0, 0, 0}, ColourUndefinedConversion},
    };
    for (const auto& c : cases) {
        Vector3 hsb = c.hsb;
        float rgb[3] = {9, 9, 9};
        // The original brightness is passed as value, since value replaces the third component and
        // would otherwise darken or brighten the colour.
        EXPECT_EQ(convertToRGB(hsb.data(), HSBColorSpace, rgb, c.hsb[2], ContrastType), c.status) << c.hsb[0];
        expectNear(rgb, c.rgb, 1e-6, "HSB");
    }

    double hsb[3];
    const double red[3] = {1, 0, 0};
    EXPECT_EQ(convertRGBtoHSB(red, hsb), ColourOK);
    expectNear(hsb, {0, 1, 1}, 0, "red");
    const double black[3] = {0, 0, 0};
    EXPECT_EQ(convertRGBtoHSB(black, hsb), ColourOK);
    expectNear(hsb, {0, 0, 0}, 0, "black has no hue, saturation or brightness");
    const double magenta[3] = {0.6, 0.1, 0.4};
    convertRGBtoHSB(magenta, hsb);
    // Red is the largest gun and the spread is 0.5, so the hue is 60 * (0.1 - 0.4) / 0.5 = -36,
    // which is brought into range by adding 360.
    EXPECT_NEAR(hsb[0], 324.0, 1e-9);
    const double nan[3] = {NAN, 0, 0};
    EXPECT_EQ(convertRGBtoHSB(nan, hsb), ColourUndefinedConversion);
}

TEST(ColourSpaces, PublishedCIEValues)
{
    // sRGB red and the D65 white, CIE 1931 XYZ with Y of the white 1.
    const double red[3] = {0.412456, 0.212673, 0.019334};
    const double d65[3] = {0.95047, 1.0, 1.08883};
    double out[3], back[3];

    // Each forward conversion is compared with known figures to a few decimals, then undone from
    // the unrounded result, where a much tighter tolerance can be asked.
    XYZtoLab(red, d65, out);
    expectNear(out, {53.2408, 80.0925, 67.2032}, 1e-3, "L*a*b* of sRGB red");
    LabtoXYZ(out, d65, back);
    expectNear(back, {red[0], red[1], red[2]}, 1e-9, "L*a*b* back");

    XYZtoLuv(red, d65, out);
    expectNear(out, {53.2408, 175.0151, 37.7564}, 2e-3, "L*u*v* of sRGB red");
    LuvtoXYZ(out, d65, back);
    expectNear(back, {red[0], red[1], red[2]}, 1e-9, "L*u*v* back");

    // The components of D65 add up to 3.0393, so x = 0.95047 / 3.0393 = 0.3127 and y = 1 / 3.0393
    // = 0.3290.
    XYZtoxyY(d65, out);
    expectNear(out, {0.3127, 0.3290, 1.0}, 1e-4, "xyY of D65");
    xyYtoXYZ(out, back);
    expectNear(back, {d65[0], d65[1], d65[2]}, 1e-12, "xyY back");

    // The denominator X + 15Y + 3Z is 19.217 here, which gives u' = 4X / 19.217 = 0.1978 and v' =
    // 9Y / 19.217 = 0.4683. The order is Y, u', v', unlike xyY, where Y comes last.
    XYZtoYuvprime(d65, out);
    expectNear(out, {1.0, 0.1978, 0.4683}, 1e-4, "u'v' of D65");
    YuvprimetoXYZ(out, back);
    expectNear(back, {d65[0], d65[1], d65[2]}, 1e-12, "u'v' back");

    XYZtoLab(d65, d65, out);
    expectNear(out, {100, 0, 0}, 1e-9, "white");
    EXPECT_NEAR(LabLuminance(0.184187), 50.0, 1e-3);  // middle grey
    // The inverse of the line above: ((50 + 16) / 116) cubed is 0.184187.
    EXPECT_NEAR(LuminanceFromLab(50.0), 0.184187, 1e-6);
    EXPECT_NEAR(LuminanceFromLuv(LuvLuminance(0.005)), 0.005, 1e-12);  // the linear segment

    const double grey[3] = {0.5, 0.5, 0.5}, unitWhite[3] = {1, 1, 1};
    XYZtoLab(grey, unitWhite, out);
    expectNear(out, {116.0 * std::cbrt(0.5) - 16.0, 0, 0}, 1e-12, "grey");
    EXPECT_NEAR(out[0], 76.07, 0.01);
    LabtoXYZ(out, unitWhite, back);
    expectNear(back, {0.5, 0.5, 0.5}, 1e-12, "grey back");

    const double dark[3] = {0.004, 0.005, 0.006};  // below the linear limit of L*
    XYZtoLab(dark, d65, out);
    LabtoXYZ(out, d65, back);
    EXPECT_NEAR(back[1], 0.005, 1e-12);

    // Only the round trip is checked here, not the cone values themselves.
    XYZtoLMS(d65, out);
    LMStoXYZ(out, back);
    expectNear(back, {d65[0], d65[1], d65[2]}, 1e-12, "LMS back");
}

TEST(ColourSpaces, DegenerateChromaticitiesStayFinite)
{
    double out[3];
    const double zero[3] = {0, 0, 0};
    // Black would divide zero by zero, so the conversion has to return plain zeros instead of NaN.
    XYZtoYuvprime(zero, out);
    expectNear(out, {0, 0, 0}, 0, "u'v' of black");
    XYZtoxyY(zero, out);
    expectNear(out, {0, 0, 0}, 0, "xyY of black");
    // With v' = 0 the division by v' is impossible. The luminance 0.4 is kept while X and Z become
    // 0, and y = 0 in xyY is treated the same way below.
    const double noV[3] = {0.4, 0.2, 0.0};
    YuvprimetoXYZ(noV, out);
    expectNear(out, {0, 0.4, 0}, 0, "v' of 0");
    const double noY[3] = {0.3, 0.0, 0.7};
    xyYtoXYZ(noY, out);
    expectNear(out, {0, 0.7, 0}, 0, "y of 0");
    // An L* of 0 means black whatever u* and v* say, so the other two components must not leak
    // into the result.
    const double blackLuv[3] = {0, 12, -5};
    const double white[3] = {0.95, 1, 1.09};
    LuvtoXYZ(blackLuv, white, out);
    expectNear(out, {0, 0, 0}, 0, "L* of 0");
}

TEST(ColourSpaces, HLSAndVectorHelpers)
{
    // RGB runs from 0 to 255 here and not to 1. For the light blue, lightness 0.75 at full
    // saturation puts the guns between 0.5 and 1, hence 127.5 and 255.
    const struct {
        const char* name;
        Vector3 hls, rgb;
    } colours[] = {{"grey", {200, 0.5, 0}, {127.5, 127.5, 127.5}},
                   {"hue 0", {0, 0.5, 1}, {255, 0, 0}},
                   {"hue 120", {120, 0.5, 1}, {0, 255, 0}},
                   {"light blue", {240, 0.75, 1}, {127.5, 127.5, 255}}};
    for (const auto& c : colours) {
        double rgb[3];
        HLStoRGB(c.hls.data(), rgb);
        expectNear(rgb, c.rgb, 1e-9, c.name);
    }

    const double v[3] = {3, -4, 0};
    double out[3];
    // The vector has length 5, so reaching 10 doubles it. MaxVector goes by the largest absolute
    // component instead: 4 becomes 2, every component is halved and the signs stay.
    NormalizeVector(v, out, 10);
    expectNear(out, {6, -8, 0}, 1e-12, "normalised");
    MaxVector(v, out, 2);
    expectNear(out, {1.5, -2, 0}, 1e-12, "largest component 2");
    // The reciprocal of the largest absolute component: 1 / 4.
    EXPECT_DOUBLE_EQ(MaxVectorContrast(v), 0.25);
    // Input and output may be the same array, so the divisor 8 has to be found before any
    // component is overwritten.
    double same[3] = {1, 2, -8};
    MaxVector(same, same, 1);
    expectNear(same, {0.125, 0.25, -1}, 1e-12, "in place");
    // A zero vector has no largest component to divide by and is passed on unchanged.
    const double zero[3] = {0, 0, 0};
    MaxVector(zero, out, 3);
    expectNear(out, {0, 0, 0}, 0, "zero copied");
}

TEST_F(SRGBDisplay, ImagesConvertPerPixelLikeSingleColours)
{
    const long n = 3;
    // XYZ of white, of a grey at 0.2 and of black; as xyY, Yu'v', L*a*b*, L*u*v* and XYZ planes.
    const Vector3 XYZs[n] = {white, {0.2 * white[0], 0.2, 0.2 * white[2]}, {0, 0, 0}};
    const Vector3 expected[n] = {{1, 1, 1}, {0.2, 0.2, 0.2}, {0, 0, 0}};
    using ToSpace = std::function<Vector3(const Vector3&)>;
    const struct {
        int space;
        ToSpace toSpace;
    } spaces[] = {
        {XYZColorSpace, [](const Vector3& XYZ) { return XYZ; }},
        {xyYColorSpace, [](const Vector3& XYZ) { Vector3 v; XYZtoxyY(XYZ.data(), v.data()); return v; }},
        {YuvprimeColorSpace, [](const Vector3& XYZ) { Vector3 v; XYZtoYuvprime(XYZ.data(), v.data()); return v; }},
        {LabColorSpace, [&](const Vector3& XYZ) { Vector3 v; XYZtoLab(XYZ.data(), white.data(), v.data()); return v; }},
        {LuvColorSpace, [&](const Vector3& XYZ) { Vector3 v; XYZtoLuv(XYZ.data(), white.data(), v.data()); return v; }},
    };
    for (const auto& s : spaces) {
        std::vector<float> image(3 * n);
        for (long i = 0; i < n; ++i) {
            const Vector3 v = s.toSpace(XYZs[i]);
            // All first components come first, then all second and all third ones: component k of
            // pixel i is at k * n + i, so the second component of pixel 1 is at 4.
            for (long k = 0; k < 3; ++k)
                image[size_t(k * n + i)] = float(v[size_t(k)]);
        }
        EXPECT_EQ(convertFloatImageToRGB(image.data(), n, s.space), ColourOK) << s.space;
        for (long i = 0; i < n; ++i)
            for (long k = 0; k < 3; ++k)
                EXPECT_NEAR(image[size_t(k * n + i)], expected[i][size_t(k)], 1e-5) << "space " << s.space << " pixel " << i;
    }
}

TEST_F(SRGBDisplay, ImageFailuresAreReportedWhereverThePixelIs)
{
    // HSB: a failing first pixel is reported although the last one converts, and becomes black.
    std::vector<float> hsb{-30, 120, 1, 1, 1, 1};
    EXPECT_EQ(convertFloatImageToRGB(hsb.data(), 2, HSBColorSpace), ColourUndefinedConversion);
    EXPECT_EQ(hsb, (std::vector<float>{0, 0, 0, 1, 0, 0}));

    // LMS: only the direction counts; an overflowing pixel is reported, its values kept.
    std::vector<float> lms{0, 5, 0, 1, 0, -1};
    const int status = convertFloatImageToRGB(lms.data(), 2, LMSColorSpace);
    double achromatic[3];
    const double ones[3] = {1, 1, 1};
    MulMat3toVect3(LMStoRGB.data(), ones, achromatic);
    EXPECT_NEAR(lms[0], achromatic[0], 1e-5);
    EXPECT_NEAR(lms[2], achromatic[1], 1e-5);
    EXPECT_NEAR(lms[4], achromatic[2], 1e-5);
    EXPECT_EQ(status, ColourOverflow);  // a pure L-M direction at contrast 1 exceeds any display

    LogCapture log;
    // RGB and achromatic pixels are already display values. Unknown codes such as 12 are likewise
    // left alone and reported as OK.
    for (int space : {int(RGBColorSpace), int(AchromaticColorSpace), int(UndefinedColorSpace), 12}) {
        std::vector<float> image{0.1f, 0.2f, 0.3f};
        EXPECT_EQ(convertFloatImageToRGB(image.data(), 1, space), ColourOK);
        EXPECT_EQ(image, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    }
    EXPECT_TRUE(log.lines().isEmpty()) << "the per-pixel path never logs";
}

// An image is converted per pixel, maybe beside a conversion on another thread: its pixels leave
// the maximum contrast of the last single colour as it was.
TEST_F(SRGBDisplay, ImagesLeaveTheMaximumContrastAlone)
{
    // Sets a known maximum of 1 first, so that any change made by the image below can be seen.
    double direction[3] = {1, 1, 1};
    float rgb[3];
    ASSERT_EQ(convertToRGB(direction, RGBColorSpace, rgb, 0.5, ContrastType), ColourOK);
    ASSERT_FLOAT_EQ(getMaximumContrast(), 1.0f);

    std::vector<float> cones{1, 0, 0, 1, 0, 0};  // two pixels: L and M isolating
    // The overflow matters: an overflowing pixel is one whose maximum differs from 1 and would
    // show if it were stored.
    EXPECT_EQ(convertFloatImageToRGB(cones.data(), 2, LMSColorSpace), ColourOverflow);
    EXPECT_FLOAT_EQ(getMaximumContrast(), 1.0f);
}

// Large images go through vector loops in pieces on all cores: each pixel must still get exactly
// the bits of its own conversion, and the status must be the first failure in pixel order.
TEST_F(SRGBDisplay, LargeImagesGiveEveryPixelTheBitsOfItsOwnConversion)
{
    // A 300 by 170 grid, 51000 pixels, large enough to be split into pieces.
    const long n = 300 * 170;
    for (int space : {int(LabColorSpace), int(LuvColorSpace), int(XYZColorSpace), int(xyYColorSpace),
                      int(YuvprimeColorSpace), int(HSBColorSpace)}) {
        std::vector<float> source(size_t(3 * n));
        for (long i = 0; i < n; ++i) {
            const float t = float(i % 300) / 300.0f, s = float(i / 300) / 170.0f;
            // The hue runs from -20 to about 379, so it covers refused negative hues as well as
            // values that wrap past 360.
            source[size_t(i)] = space == HSBColorSpace ? 400.0f * t - 20.0f : 100.0f * t;  // L* below 8 too
            source[size_t(n + i)] = 80.0f * (s - 0.5f);
            source[size_t(2 * n + i)] = 0.9f * (t - s);
        }
        // NaN goes into an early and a late pixel and a huge value into one between them, so that
        // odd input falls into different pieces of the work.
        for (long i : {7L, 40000L})
            source[size_t(i)] = std::numeric_limits<float>::quiet_NaN();
        source[size_t(n + 30000)] = 1e30f;
        std::vector<float> expected = source;
        int firstStatus = ColourOK;
        // Builds the reference by converting each pixel as an image of its own. Only the first
        // status other than OK is kept, which is the one the whole image must report.
        for (long i = 0; i < n; ++i) {
            float pixel[3] = {source[size_t(i)], source[size_t(n + i)], source[size_t(2 * n + i)]};
            const int status = convertFloatImageToRGB(pixel, 1, space);
            if (firstStatus == ColourOK)
                firstStatus = status;
            for (long k = 0; k < 3; ++k)
                expected[size_t(k * n + i)] = pixel[k];
        }
        for (unsigned threads : {1u, 8u}) {
            setParallelThreadLimit(threads);
            // A fresh copy for each thread count, because the conversion works in place.
            std::vector<float> image = source;
            EXPECT_EQ(convertFloatImageToRGB(image.data(), n, space), firstStatus) << space;
            // Compares bytes because == would call two NaNs different and would accept -0 for 0.
            EXPECT_EQ(std::memcmp(image.data(), expected.data(), image.size() * sizeof(float)), 0)
                << "space " << space << ", " << threads << " threads";
        }
        // The thread limit is global, so the 8 must not stay in force after the loop.
        setParallelThreadLimit(0);
    }
}
