#include "presentation/textures/TexelConversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace tp {
namespace {

using Texel = std::array<std::uint8_t, 4>;  // alpha, red, green, blue

// Converts an image of the given planes (the alpha plane included when given) and returns its texels.
std::vector<Texel> convert(const std::vector<float>& planes, unsigned width, unsigned height,
                           const TexelRecipe& recipe, TexelConversionResult* result = nullptr)
{
    std::vector<Texel> texels(texelBufferBytes(recipe.chromaticMode, width, height) / 4, Texel{1, 2, 3, 4});
    const TexelConversionResult r =
        convertToTexels(planes.data(), width, height, recipe, texels.front().data());
    if (result)
        *result = r;
    return texels;
}

Texel single(float x, const TexelRecipe& recipe)
{
    return convert({x, 1.0f}, 1, 1, recipe).front();
}

const float kHalf[3] = {0.5f, 0.5f, 0.5f};
const float kOne[3] = {1.0f, 1.0f, 1.0f};

// c1 white on a mid-grey background.
TexelRecipe recipeFor(long chromaticMode, long contrastType)
{
    TexelRecipe recipe;
    recipe.chromaticMode = chromaticMode;
    recipe.contrastType = contrastType;
    recipe.c1 = kOne;
    recipe.m = kHalf;
    return recipe;
}

TEST(TexelConversion, EightBitContrastTypesAndHalfWaves)
{
    struct Case {
        long type;
        int textureMode;
        float x;
        std::uint8_t level;
    };
    const Case cases[] = {
        {1, 2, 0.0f, 128},   // round(127.5)
        {1, 2, 1.0f, 255},
        {1, 2, -1.0f, 0},
        {1, 1, 0.5f, 64},    // round(63.75)
        {1, 1, -0.5f, 0},
        {1, -1, -0.5f, 64},
        {1, -1, 0.5f, 0},
        {2, 2, -2.0f, 128},  // the background marker
        {2, 2, 0.0f, 0},
        {2, 2, 0.6f, 153},
        {3, 2, 0.0f, 128},
        {3, 2, 0.4f, 102},
        {3, 2, -0.4f, 102},
        {4, 2, 0.5f, 191},   // round(127.5 + 63.75)
        {4, 2, -0.5f, 191},  // m - m k2 x: c2 carries the sign of the dark part
        {4, 1, -0.5f, 0},
        {1, 2, 3.0f, 255},   // beyond the range holds at white instead of wrapping
        {1, 2, -3.0f, 0},
    };
    for (long mode : {0L, 1L}) {
        for (const Case& c : cases) {
            TexelRecipe recipe;
            recipe.chromaticMode = mode;
            recipe.contrastType = c.type;
            recipe.c1 = kOne;
            recipe.c2 = kOne;
            recipe.m = kHalf;
            recipe.textureMode = c.textureMode;
            const Texel t = single(c.x, recipe);
            EXPECT_EQ(t, (Texel{255, c.level, c.level, c.level}))
                << "mode " << mode << " type " << c.type << " tm " << c.textureMode << " x " << c.x;
        }
    }
}

TEST(TexelConversion, CustomTypeReadsOnePlanePerGun)
{
    TexelRecipe recipe;
    recipe.contrastType = kContrastTypeCustom;
    const float m[3] = {0.2f, 0.4f, 0.6f};
    recipe.m = m;
    // Two pixels: red, green, blue planes, then alpha.
    const auto texels = convert({0.0f, -2.0f, 0.5f, -2.0f, 1.0f, -2.0f, 1, 1}, 2, 1, recipe);
    EXPECT_EQ(texels[0], (Texel{255, 0, 128, 255}));
    EXPECT_EQ(texels[1], (Texel{255, 51, 102, 153}));
}

TEST(TexelConversion, AlphaFollowsTheTextureMode)
{
    struct Case {
        int textureMode;
        float alpha;
        float plane;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {0, 0.5f, 0.002f, 0},    // 0.51 < 1
        {0, 0.5f, 0.004f, 127},  // a = trunc(127.5)
        {2, 0.5f, 0.0f, 127},
        {-1, 0.2f, 0.0f, 255},
        {1, 0.2f, 0.0f, 255},
        {3, 1.0f, 0.5f, 127},
        {7, 1.0f, 0.5f, 127},    // unlisted modes act as 3
        {4, 1.0f, 0.5f, 127},
        {4, 1.0f, -0.5f, 0},
        {5, 1.0f, -0.5f, 127},
        {5, 1.0f, 0.5f, 0},
        {4, 1.0f, 2.0f, 255},    // held, not wrapped
    };
    for (long mode : {0L, 4L, 6L}) {
        for (const Case& c : cases) {
            TexelRecipe recipe;
            recipe.chromaticMode = mode;
            recipe.c1 = kOne;
            recipe.m = kHalf;
            recipe.textureMode = c.textureMode;
            recipe.alpha = c.alpha;
            const auto texels = convert({0.0f, c.plane}, 1, 1, recipe);
            EXPECT_EQ(texels[0][0], c.byte)
                << "mode " << mode << " tm " << c.textureMode << " plane " << c.plane;
        }
    }
}

TEST(TexelConversion, GreyModesAverageCopiesOfTheCallersColours)
{
    float m[3] = {0.2f, 0.5f, 0.8f};
    float c1[3] = {0.0f, 0.0f, 3.0f};
    for (long mode : {1L, 2L, 4L, 5L, 10L}) {
        TexelRecipe recipe;
        recipe.chromaticMode = mode;
        recipe.m = m;
        recipe.c1 = c1;
        single(0.0f, recipe);
        EXPECT_EQ(m[0], 0.2f) << mode;
        EXPECT_EQ(m[2], 0.8f) << mode;
        EXPECT_EQ(c1[2], 3.0f) << mode;
    }
    TexelRecipe achromatic;
    achromatic.chromaticMode = 1;
    achromatic.m = m;
    achromatic.c1 = c1;
    EXPECT_EQ(single(0.0f, achromatic), (Texel{255, 128, 128, 128}));  // grey 0.5 in all guns
    achromatic.chromaticMode = 0;
    EXPECT_EQ(single(0.0f, achromatic), (Texel{255, 51, 128, 204}));
}

TEST(TexelConversion, MonoBitsSplitsTheGammaCorrectedLevel)
{
    TexelRecipe recipe = recipeFor(2, kContrastTypeContrast);
    recipe.textureMode = -1;  // ignored
    EXPECT_EQ(single(0.0f, recipe), (Texel{255, 128, 0, 0}));    // level 32768
    EXPECT_EQ(single(1.0f, recipe), (Texel{255, 255, 255, 0}));  // 65535
    EXPECT_EQ(single(-1.0f, recipe), (Texel{255, 0, 0, 0}));
    EXPECT_EQ(single(2.0f, recipe), (Texel{255, 255, 255, 0})) << "held at full level";

    // round(L^gamma x gain x 65535) for a gamma of 2 and a gain of 0.8 at L = 0.75.
    recipe.chromaticMode = 10;
    recipe.gamma.gamma[0] = 2.0f;
    recipe.gamma.gain[0] = 0.8f;
    const int level = 29491;  // round(0.5625 x 0.8 x 65535) = round(29490.75)
    EXPECT_EQ(single(0.5f, recipe), (Texel{255, std::uint8_t(level >> 8), std::uint8_t(level & 255), 0}));

    // Types 2 and 5 take the background at 0.0 here; -2.0 is no marker.
    recipe = recipeFor(2, kContrastTypeLuminance);
    EXPECT_EQ(single(0.0f, recipe), (Texel{255, 128, 0, 0}));
    EXPECT_EQ(single(-2.0f, recipe), (Texel{255, 0, 0, 0}));
}

TEST(TexelConversion, ColourBitsDoublesTheWidthHighThenLow)
{
    TexelRecipe recipe;
    recipe.chromaticMode = 3;
    recipe.contrastType = kContrastTypeCustom;
    recipe.m = kHalf;
    // One pixel: red 1.0, green 0.5, blue 0.0 (the background marker), then alpha.
    const auto texels = convert({1.0f, 0.5f, 0.0f, 1.0f}, 1, 1, recipe);
    ASSERT_EQ(texels.size(), 2u);
    EXPECT_EQ(texels[0], (Texel{255, 255, 128, 128}));
    EXPECT_EQ(texels[1], (Texel{255, 255, 0, 0}));

    // A 3 x 2 image keeps its rows: pixel (row 1, column 2) lands at texels 10 and 11.
    recipe.chromaticMode = 11;
    recipe.contrastType = kContrastTypeLuminance;
    recipe.c1 = kOne;
    std::vector<float> image(12, 0.25f);
    image[5] = 1.0f;
    const auto wide = convert(image, 3, 2, recipe);
    ASSERT_EQ(wide.size(), 12u);
    EXPECT_EQ(wide[10], (Texel{255, 255, 255, 255}));
    EXPECT_EQ(wide[11], (Texel{255, 255, 255, 255}));
    EXPECT_EQ(wide[0], (Texel{255, 64, 64, 64}));  // 16383.75 -> 16384
    EXPECT_EQ(wide[1], (Texel{255, 0, 0, 0}));
}

TEST(TexelConversion, ColourBitsCountsContrastOverflowAndConvertsAnyway)
{
    TexelRecipe recipe;
    recipe.chromaticMode = 3;
    recipe.c1 = kOne;
    recipe.m = kHalf;
    TexelConversionResult result;
    const auto texels = convert({0.5f, 1.5f, -3.0f, 1, 1, 1}, 3, 1, recipe, &result);
    EXPECT_EQ(result.status, TexelStatus::Ok);
    EXPECT_EQ(result.overflowCount, 2);
    EXPECT_FLOAT_EQ(result.firstOverflowValue, 1.5f);
    EXPECT_EQ(texels[2], (Texel{255, 255, 255, 255}));  // 1.25 held at full level
    EXPECT_EQ(texels[4], (Texel{255, 0, 0, 0}));        // negative luminance gives 0
}

TEST(TexelConversion, BitStealingAppliesTheContrastModel)
{
    TexelRecipe recipe = recipeFor(4, kContrastTypeLuminance);
    recipe.textureMode = 2;
    recipe.alpha = 0.2f;
    EXPECT_EQ(single(0.5f, recipe), (Texel{51, 127, 128, 127}));
    recipe.chromaticMode = 5;
    EXPECT_EQ(single(1.0f / 765, recipe), (Texel{51, 1, 0, 1}));

    recipe.contrastType = kContrastTypeContrast;
    recipe.textureMode = -1;
    recipe.chromaticMode = 4;
    EXPECT_EQ(single(-1.0f, recipe), (Texel{255, 127, 128, 127}));  // |k1 m x| = 0.5
    EXPECT_EQ(single(1.0f, recipe), (Texel{255, 0, 0, 0}));
}

TEST(TexelConversion, DitheringShowsTheFractionInMatrixOrder)
{
    TexelRecipe recipe = recipeFor(6, kContrastTypeCustom);
    // A block of four 0.5: S = 2, v = round(32767.5) = 32768, every pixel 128.
    std::vector<float> image(4 * 4, 0.5f);
    for (const Texel& t : convert(image, 2, 2, recipe))
        EXPECT_EQ(t, (Texel{255, 128, 128, 128}));

    // v = 32896 (low byte 128, f = 2): the cells with thresholds 1 and 2 (top-left, bottom-right)
    // are one step brighter.
    const float value = 32896.0f / 65535.0f;
    std::fill(image.begin(), image.begin() + 12, value);
    const auto texels = convert(image, 2, 2, recipe);
    EXPECT_EQ(texels[0][1], 129);
    EXPECT_EQ(texels[1][1], 128);
    EXPECT_EQ(texels[2][1], 128);
    EXPECT_EQ(texels[3][1], 129);
}

TEST(TexelConversion, DitherMatricesHoldEveryThresholdOnce)
{
    auto check = [](const auto& matrix) {
        const std::size_t n = matrix.size();
        std::vector<int> seen(n * n + 1, 0);
        for (const auto& row : matrix)
            for (std::uint8_t v : row)
                ++seen.at(v);
        for (std::size_t v = 1; v <= n * n; ++v)
            EXPECT_EQ(seen[v], 1) << n << "x" << n << " threshold " << v;
    };
    check(dithermatrix2);
    check(dithermatrix4);
    check(dithermatrix8);
    EXPECT_EQ(dithermatrix2[0][0], 1);
    EXPECT_EQ(dithermatrix2[0][1], 3);
    EXPECT_EQ(dithermatrix2[1][0], 4);
    EXPECT_EQ(dithermatrix2[1][1], 2);
}

TEST(TexelConversion, DitheringStepsTenTwelveFourteenBits)
{
    // A uniform level with low byte 255 shows f = 3, 15 and 63 of the 4, 16 and 64 cells brighter.
    struct Case {
        long mode;
        unsigned n;
        int brighter;
    };
    const Case cases[] = {{6, 2, 3}, {7, 4, 15}, {8, 8, 63}};
    for (const Case& c : cases) {
        TexelRecipe recipe;
        recipe.chromaticMode = c.mode;
        recipe.contrastType = kContrastTypeLuminance;
        recipe.c1 = kOne;
        recipe.m = kHalf;
        std::vector<float> image(2 * c.n * c.n, (100 * 256 + 255) / 65535.0f);
        int count = 0;
        for (const Texel& t : convert(image, c.n, c.n, recipe)) {
            EXPECT_TRUE(t[1] == 100 || t[1] == 101);
            count += t[1] == 101;
        }
        EXPECT_EQ(count, c.brighter) << c.mode;
    }
}

TEST(TexelConversion, DitheringPartialEdgeBlocksStayInsideTheImage)
{
    // 5 x 3 image in 4x4 blocks: the right and bottom blocks are partial. The image vector holds
    // exactly one plane and an alpha plane, so any read past it is caught by the sanitizers; the
    // partial blocks average their own pixels only.
    TexelRecipe recipe = recipeFor(7, kContrastTypeLuminance);
    std::vector<float> image(2 * 15, 0.0f);
    for (unsigned row = 0; row < 3; ++row)
        image[row * 5 + 4] = 1.0f;  // the last column: a 1 x 3 partial block of white
    const auto texels = convert(image, 5, 3, recipe);
    ASSERT_EQ(texels.size(), 15u);
    for (unsigned row = 0; row < 3; ++row) {
        EXPECT_EQ(texels[row * 5 + 4], (Texel{255, 255, 255, 255})) << row;
        EXPECT_EQ(texels[row * 5 + 0], (Texel{255, 0, 0, 0})) << row;
    }
}

TEST(TexelConversion, DitheringFullLevelStaysWhite)
{
    TexelRecipe recipe = recipeFor(8, kContrastTypeLuminance);
    std::vector<float> image(2 * 64, 1.0f);
    for (const Texel& t : convert(image, 8, 8, recipe))
        ASSERT_EQ(t, (Texel{255, 255, 255, 255}));
}

TEST(TexelConversion, RefusesUnknownModesAndTypes)
{
    TexelRecipe recipe;
    recipe.m = kHalf;
    recipe.chromaticMode = 9;
    std::array<std::uint8_t, 4> texel{};
    const float image[2] = {0, 0};
    EXPECT_EQ(convertToTexels(image, 1, 1, recipe, texel.data()).status,
              TexelStatus::UnsupportedChromaticMode);
    recipe.chromaticMode = 12;
    EXPECT_EQ(convertToTexels(image, 1, 1, recipe, texel.data()).status,
              TexelStatus::UnsupportedChromaticMode);
    recipe.chromaticMode = 0;
    recipe.contrastType = 6;
    EXPECT_EQ(convertToTexels(image, 1, 1, recipe, texel.data()).status,
              TexelStatus::UnsupportedContrastType);
}

TEST(TexelConversion, BufferSizes)
{
    EXPECT_EQ(texelBufferBytes(0, 3, 2), 24u);
    EXPECT_EQ(texelBufferBytes(3, 3, 2), 48u);
    EXPECT_EQ(texelBufferBytes(11, 3, 2), 48u);
    EXPECT_EQ(texelRowLength(11, 3), 6u);
    EXPECT_EQ(texelRowLength(2, 3), 3u);
}

// The gamma power of the Bits++/Bits# encodings runs in vector form: for every luminance the level
// must be the one the scalar encodings give, ties of the rounding included. The Custom type puts
// each luminance straight into the encoding.
TEST(TexelConversion, GammaLevelsMatchTheScalarEncodingsForEveryLuminance)
{
    const unsigned width = 4096, height = 128;
    const std::size_t n = std::size_t(width) * height;
    std::vector<float> planes(4 * n, 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        planes[i] = std::nextafter(1.2f * float(i) / float(n), 2.0f);  // red: a dense run up to 1.2
        planes[n + i] = float(i % 9973) / 9973.0f;                       // green and blue: other runs
        planes[2 * n + i] = std::ldexp(1.0f + float(i % 1000) / 1000.0f, -int(i % 140));  // tiny, subnormal
    }
    for (const BitsGamma& gamma : {BitsGamma{{2.2f, 0.45f, 1.8f}, {1.0f, 0.93f, 1.07f}},
                                   BitsGamma{{3.0f, 2.4f, 1.0f}, {0.8f, 1.0f, 1.0f}}}) {
        TexelRecipe recipe;
        recipe.chromaticMode = 3;
        recipe.contrastType = kContrastTypeCustom;
        recipe.gamma = gamma;
        const float m[3] = {0.5f, 0.5f, 0.5f};
        recipe.m = m;
        std::vector<std::uint8_t> texels(texelBufferBytes(3, width, height));
        convertToTexels(planes.data(), width, height, recipe, texels.data());
        int mismatches = 0;
        for (std::size_t i = 0; i < n && mismatches < 5; ++i)
            for (int gun = 0; gun < 3; ++gun) {
                const float L = planes[std::size_t(gun) * n + i] == 0.0f ? 0.5f : planes[std::size_t(gun) * n + i];
                const std::uint16_t level = colourBitsGunLevel(L, gamma.gamma[gun], gamma.gain[gun]);
                const std::uint16_t got = std::uint16_t(texels[8 * i + 1 + gun] << 8 | texels[8 * i + 5 + gun]);
                if (got != level && ++mismatches)
                    ADD_FAILURE() << "colour gun " << gun << " L " << L << ": " << got << " instead of " << level;
            }

        recipe.chromaticMode = 2;
        std::vector<std::uint8_t> mono(texelBufferBytes(2, width, height));
        convertToTexels(planes.data(), width, height, recipe, mono.data());
        for (std::size_t i = 0; i < n && mismatches < 5; ++i) {
            float L = (planes[i] + planes[n + i] + planes[2 * n + i]) / 3.0f;
            L = L == 0.0f ? 0.5f : L;
            const std::uint16_t level = bitsGunLevel(L, gamma.gamma[0], gamma.gain[0]);
            const std::uint16_t got = std::uint16_t(mono[4 * i + 1] << 8 | mono[4 * i + 2]);
            if (got != level && ++mismatches)
                ADD_FAILURE() << "mono L " << L << ": " << got << " instead of " << level;
        }
    }
}

}  // namespace
}  // namespace tp
