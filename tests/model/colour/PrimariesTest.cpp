#include "model/colour/CIETables_p.h"
#include "model/colour/Primaries.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;

TEST(Primaries, EverySystemMapsItsWhiteToFullWhiteAndItsPrimariesToOneGun)
{
    for (const auto& standard : standardColourSystems) {
        const colourSystem& s = *standard.system;
        double r, g, b;
        xyz_to_rgb(s, s.xWhite / s.yWhite, 1.0, (1.0 - s.xWhite - s.yWhite) / s.yWhite, r, g, b);
        EXPECT_NEAR(r, 1.0, 1e-9) << s.name;
        EXPECT_NEAR(g, 1.0, 1e-9) << s.name;
        EXPECT_NEAR(b, 1.0, 1e-9) << s.name;

        const double primaries[3][2] = {{s.xRed, s.yRed}, {s.xGreen, s.yGreen}, {s.xBlue, s.yBlue}};
        for (int gun = 0; gun < 3; ++gun) {
            const double x = primaries[gun][0], y = primaries[gun][1];
            double rgb[3];
            xyz_to_rgb(s, x, y, 1.0 - x - y, rgb[0], rgb[1], rgb[2]);
            for (int other = 0; other < 3; ++other)
                if (other == gun)
                    EXPECT_GT(rgb[other], 0.0) << s.name << " gun " << gun;
                else
                    EXPECT_NEAR(rgb[other], 0.0, 1e-12) << s.name << " gun " << gun;
        }
    }
}

TEST(Primaries, StandardSystemsAndTheirPanelTitles)
{
    int offered = 0;
    for (const auto& standard : standardColourSystems)
        offered += standard.panelTitle ? 1 : 0;
    EXPECT_EQ(offered, 12);
    EXPECT_STREQ(standardColourSystems[6].panelTitle, "CIE RGB");
    EXPECT_STREQ(standardColourSystems[6].system->name, "CIERGB");
    EXPECT_STREQ(EBUsystem.name, "EBU (PAL/SECAM)");

    const ChromaticityTable table = chromaticityTable(NTSCsystem);
    EXPECT_EQ(table[0][2], 0.14);
    EXPECT_EQ(table[1][3], 0.3162);
    EXPECT_EQ(table[2][0], 1.0);
}

TEST(Primaries, SRGBMatrixMatchesThePublishedOne)
{
    // The published matrix uses the D65 white XYZ (0.95047, 1, 1.08883).
    ChromaticityTable table = chromaticityTable(sRGBsystem);
    const double sum = 0.95047 + 1.0 + 1.08883;
    table[0][3] = 0.95047 / sum;
    table[1][3] = 1.0 / sum;
    double m[9];
    ASSERT_TRUE(computeXYZtoRGB(table, m));
    const double published[9] = {3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                                 0.0415560, 0.0556434, -0.2040259, 1.0572252};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], published[i], 2e-6) << i;

    ChromaticityTable degenerate = chromaticityTable(sRGBsystem);
    degenerate[1][3] = 0.0;  // white of y = 0
    double unchanged[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(computeXYZtoRGB(degenerate, unchanged));
    degenerate = chromaticityTable(sRGBsystem);
    degenerate[0][1] = degenerate[0][0];  // green on red: no gamut
    degenerate[1][1] = degenerate[1][0];
    EXPECT_FALSE(computeXYZtoRGB(degenerate, unchanged));
    EXPECT_EQ(unchanged[4], 7.0);
}

TEST(Primaries, TransferFunctions)
{
    const double atKnee = 1.099 * std::pow(0.018, 0.45) - 0.099;
    EXPECT_NEAR(atKnee, 0.08125, 1e-5);
    for (double c : {0.018 - 1e-12, 0.018}) {
        double v = c;
        gamma_correct(sRGBsystem, v);
        EXPECT_NEAR(v, atKnee, 1e-9) << c;
    }
    double one = 1.0, zero = 0.0;
    gamma_correct(sRGBsystem, one);
    gamma_correct(sRGBsystem, zero);
    EXPECT_NEAR(one, 1.0, 1e-12);
    EXPECT_EQ(zero, 0.0);

    colourSystem power = sRGBsystem;
    power.gamma = 2.2;
    double r = 0.5, g = 0.25, b = 1.0;
    gamma_correct_rgb(power, r, g, b);
    EXPECT_DOUBLE_EQ(r, std::pow(0.5, 1.0 / 2.2));
    EXPECT_DOUBLE_EQ(g, std::pow(0.25, 1.0 / 2.2));
    EXPECT_DOUBLE_EQ(b, 1.0);

    const double in[3] = {255, 127.5, 0};
    double out[3];
    RGB_gamma_correct(in, out, 2.0);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], 0.25);
    EXPECT_DOUBLE_EQ(out[2], 0.0);
}

TEST(Primaries, UVPrimeConversionsOfD65)
{
    float point[2] = {0.3127f, 0.3291f};
    xytouvprimeConversion(point);
    EXPECT_NEAR(point[0], 0.19779f, 1e-5f);
    EXPECT_NEAR(point[1], 0.46837f, 1e-5f);
    uvprimetoxyConversion(point);
    EXPECT_NEAR(point[0], 0.3127f, 1e-6f);
    EXPECT_NEAR(point[1], 0.3291f, 1e-6f);
}

TEST(Primaries, WavelengthColours)
{
    const struct {
        double wavelength;
        double r, g, b;
    } cases[] = {
        {379.9, 0, 0, 0},          {380, 76.5, 0, 76.5},   {440, 0, 0, 255},
        {465, 0, 127.5, 255},      {500, 0, 255, 127.5},   {550, 255 * 40.0 / 70.0, 255, 0},
        {600, 255, 255 * 45.0 / 65.0, 0}, {700, 255, 0, 0}, {740, 255 * 0.65, 0, 0},
        {780, 76.5, 0, 0},         {800, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double rgb[3];
        WavelengthToRGB(c.wavelength, rgb);
        EXPECT_NEAR(rgb[0], c.r, 1e-9) << c.wavelength;
        EXPECT_NEAR(rgb[1], c.g, 1e-9) << c.wavelength;
        EXPECT_NEAR(rgb[2], c.b, 1e-9) << c.wavelength;
    }
}

TEST(Primaries, OpponentDirections)
{
    double v[3];
    EXPECT_NEAR(RGIsoVector(180.0, v, 2.0), 2.0 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[1], 1.0, 1e-12);  // tan 45 degrees
    EXPECT_EQ(v[2], 0.0);
    EXPECT_NEAR(RGIsoVector(135.0, v, 3.0), 3.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);

    BYIsoVector(0.0, 180.0, v);
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
    BYIsoVector(90.0, 0.0, v);
    EXPECT_NEAR(v[2], 1.0, 1e-12);
    BYIsoVector(0.0, 270.0, v);
    EXPECT_NEAR(v[1], 1.0, 1e-12);
}

// The two tables are checked against each other and against the observer's equal-energy
// property, which catches a mistyped entry in either.
TEST(Primaries, CIETablesAreConsistent)
{
    EXPECT_EQ(cie_colour_match.front(), (std::array<double, 3>{0.0014, 0.0, 0.0065}));
    EXPECT_EQ(cie_colour_match.back(), (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_EQ(cie_colour_match[size_t(cieRow(555))][1], 1.0);
    EXPECT_EQ(spectral_chromaticity.front(), (std::array<double, 3>{0.1741, 0.0050, 0.0}));
    for (int wavelength = 700; wavelength <= 780; wavelength += 5)
        EXPECT_EQ(spectral_chromaticity[size_t(cieRow(wavelength))], (std::array<double, 3>{0.7347, 0.2653, 0.0}));

    double sums[3] = {};
    for (const auto& row : cie_colour_match)
        for (int i = 0; i < 3; ++i)
            sums[i] += row[size_t(i)];
    EXPECT_NEAR(sums[0], sums[1], 0.002);
    EXPECT_NEAR(sums[2], sums[1], 0.002);
    EXPECT_NEAR(5.0 * sums[1], 106.86, 0.01);

    for (int wavelength = 420; wavelength <= 680; wavelength += 5) {
        const auto& cmf = cie_colour_match[size_t(cieRow(wavelength))];
        const auto& locus = spectral_chromaticity[size_t(cieRow(wavelength))];
        const double sum = cmf[0] + cmf[1] + cmf[2];
        EXPECT_NEAR(cmf[0] / sum, locus[0], 0.0015) << wavelength;
        EXPECT_NEAR(cmf[1] / sum, locus[1], 0.0015) << wavelength;
    }
}
