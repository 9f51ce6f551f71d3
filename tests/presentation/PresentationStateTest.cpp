/*
 * Tables of inputs and expected codes for lookups from driver strings, mode names and mode
 * numbers. Each lookup has a fallback for input it does not know, and the tables go past the valid
 * values to pin it down.
 */
#include "presentation/gl/PresentationState.h"

#include <gtest/gtest.h>

#include <QString>

using namespace tp;

TEST(PresentationState, GraphicsVendorIsACaseSensitiveSubstringTestInOrder)
{
    struct Case {
        const char* vendor;
        int code;
    };
    // The order of the tests decides when several names occur: NVIDIA is tried before ATI and ATI
    // before AMD, so "AMD ATI" gives 2. A null vendor counts as unknown.
    const Case cases[] = {
        {"NVIDIA Corporation", 1},
        {"ATI NVIDIA hybrid", 1},
        {"ATI Technologies Inc.", 2},
        {"AMD ATI", 2},
        {"AMD", 3},
        {"Advanced Micro Devices, Inc. [AMD]", 3},
        {"nvidia", 0},
        {"Mesa/X.org", 0},
        {"Intel", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphicsVendorForString(c.vendor), c.code) << (c.vendor ? c.vendor : "null");
}

TEST(PresentationState, RenderingModeNamesMapToTheirCodes)
{
    struct Case {
        const char* name;
        long code;
    };
    const Case cases[] = {
        {"2D", 0},
        {"Stereo", 1},
        {"Side by Side Stereo", 1},
        {"Frame Sequential Stereo", 2},
        {"Interleaved Stereo", 2},
        {"Red-Green Anaglyph", 9},
        {"Cyan-Red Anaglyph", 14},
        {"Magenta-Green Anaglyph", 16},
        {"red-green anaglyph", 0},
        {"3D", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderingModeForName(QString::fromUtf8(c.name)), c.code) << c.name;

    // The loop covers both edges of the anaglyph range: 8 and 17 are out, 9 and 16 are in.
    for (long code = 0; code <= 17; ++code)
        EXPECT_EQ(isAnaglyphMode(code), code >= 9 && code <= 16) << code;
}

TEST(PresentationState, OnlyTheBitsModesSampleTexturesWithoutFiltering)
{
    for (long code = -1; code <= 12; ++code) {
        const bool bits = code == 2 || code == 3 || code == 10 || code == 11;
        EXPECT_EQ(textureMappingForChromaticMode(code), bits ? kGLNearest : kGLLinear) << code;
    }
    // Code 9 has no entry although 11 has one, so callers must check for null.
    EXPECT_EQ(chromaticModeInfo(9), nullptr);
    ASSERT_NE(chromaticModeInfo(7), nullptr);
    EXPECT_EQ(chromaticModeInfo(7)->ditherSize, 4);
    EXPECT_EQ(chromaticModeInfo(11)->encoding, FrameBufferEncoding::ColorBitsPlusPlus);
}
