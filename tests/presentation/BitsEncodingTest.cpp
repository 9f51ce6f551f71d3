/*
 * Pins, byte by byte, how colours and data words are packed into control lines and gun values.
 * Colour tables become lines of RGB pixels, which pixelAt reads back one at a time; single colours
 * go through bit stealing or a conversion chosen by the chromatic mode. Several encodings share
 * one idea: a component is rounded to a 16-bit level whose high and low bytes travel separately.
 * Components beyond 0 to 1 must hold at the ends, since a wrapped level would turn bright into
 * dark.
 */
#include "presentation/display/DisplayGammaTables_p.h"
#include "presentation/textures/BitsEncoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// Pixels are three bytes each without padding, so pixel 12 starts at byte 36. The caller keeps the
// pixel inside the line.
RGBBytes pixelAt(const ControlLine& line, int pixel)
{
    return {line[3 * pixel], line[3 * pixel + 1], line[3 * pixel + 2]};
}

std::array<bitsTRIVAL, 256> identityTable()
{
    std::array<bitsTRIVAL, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = {i / 255.0, i / 255.0, i / 255.0};
    return table;
}

TEST(BitsEncoding, CLUTLineHasHeaderBlackGapAndHighLowPairs)
{
    const auto table = identityTable();
    ControlLine line;
    encodeCLUTLine(table.data(), line);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(pixelAt(line, p), kCLUTLineHeader[p]);
    // Literal bytes beside the comparison with the constant: a changed header constant would
    // otherwise agree with itself and pass.
    EXPECT_EQ(pixelAt(line, 0), (RGBBytes{36, 106, 133}));
    EXPECT_EQ(pixelAt(line, 7), (RGBBytes{34, 159, 208}));
    for (int p = 8; p < 12; ++p)
        EXPECT_EQ(pixelAt(line, p), (RGBBytes{0, 0, 0}));
    // An identity entry i is the level 257 i: high byte i and low byte i.
    for (int i = 0; i < 256; ++i) {
        const auto b = std::uint8_t(i);
        // Entry i takes pixels 12 + 2i and 13 + 2i, so entry 255 ends the line at pixel 523.
        ASSERT_EQ(pixelAt(line, 12 + 2 * i), (RGBBytes{b, b, b})) << i;
        ASSERT_EQ(pixelAt(line, 13 + 2 * i), (RGBBytes{b, b, b})) << i;
    }
}

TEST(BitsEncoding, LevelsRoundAndStayInsideSixteenBits)
{
    struct Case {
        double component;
        std::uint16_t level;
    };
    const Case cases[] = {
        {0.5, 32768},   // floor(32767.5 + 0.5)
        {1.0, 65535},
        {0.0, 0},
        {-0.3, 0},      // negative components give 0
        {1.2, 65535},   // beyond 1 holds at full level instead of wrapping to dark
        {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitsLevel(c.component), c.level) << c.component;

    std::array<bitsTRIVAL, 256> table{};
    table[3] = {0.5, 1.5, -1.0};
    ControlLine line;
    encodeCLUTLine(table.data(), line);
    // Entry 3 lands on pixels 12 + 2 x 3 = 18 and 19. Level 32768 is 0x8000, so red is 128 and
    // then 0, which shows that the high byte comes first; the identity table has equal bytes and
    // can't show it.
    EXPECT_EQ(pixelAt(line, 18), (RGBBytes{128, 255, 0}));
    EXPECT_EQ(pixelAt(line, 19), (RGBBytes{0, 255, 0}));
}

TEST(BitsEncoding, RawLineTruncatesEachComponent)
{
    std::array<bitsTRIVAL, 256> table{};
    table[0] = {0.5, 1.0, 0.999};
    table[255] = {2.0, -1.0, 0.1};
    ControlLine line;
    encodeRawLine(table.data(), line);
    // This line has no header, and entry i is pixel i. Components are multiplied by 255 and cut:
    // 0.5 gives 127.5 and so 127, 0.999 gives 254.745 and so 254.
    EXPECT_EQ(pixelAt(line, 0), (RGBBytes{127, 255, 254}));
    EXPECT_EQ(pixelAt(line, 255), (RGBBytes{255, 0, 25}));
}

TEST(BitsEncoding, DigitalOutputLineCarriesSlotsAndData)
{
    ControlLine line;
    // At 100 Hz a frame lasts 10 ms, so each of the 100 slots lasts 0.1 ms and 0.005 s fills slots
    // 0 to 49. The length is 13 pixels plus two a slot: 213.
    const int pixels = encodeDigitalOutputLine(0xABCD, 0x1234, 0.005f, 100, line);
    EXPECT_EQ(pixels, 213);  // n = 100 slots
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(pixelAt(line, p), kDigitalOutputHeader[p]);
    EXPECT_EQ(pixelAt(line, 8), (RGBBytes{0, 0, 101}));
    EXPECT_EQ(pixelAt(line, 9), (RGBBytes{6, 0, 2}));
    EXPECT_EQ(pixelAt(line, 10), (RGBBytes{0, 0, 0}));
    EXPECT_EQ(pixelAt(line, 11), (RGBBytes{7, 0xAB, 0xCD}));
    for (int i = 0; i < 100; ++i) {
        // Red numbers the slots from 8; green and blue carry the high and low byte of 0x1234 while
        // the duration lasts and 0 afterwards. A black pixel follows each slot.
        const RGBBytes expected = i < 50 ? RGBBytes{std::uint8_t(i + 8), 0x12, 0x34}
                                         : RGBBytes{std::uint8_t(i + 8), 0, 0};
        ASSERT_EQ(pixelAt(line, 13 + 2 * i), expected) << i;
        ASSERT_EQ(pixelAt(line, 14 + 2 * i), (RGBBytes{0, 0, 0})) << i;
    }
}

TEST(BitsEncoding, DigitalOutputSlotsFitTheLineAtEveryRate)
{
    struct Case {
        int rate;
        int slots;
    };
    // Slots are 10000 / rate, cut to a whole number and held at 255: 60 gives 166, and 30 would
    // give 333. A rate of 0 or less counts as 60.
    const Case cases[] = {{100, 100}, {60, 166}, {40, 250}, {30, 255}, {1, 255}, {0, 166}, {-5, 166}};
    for (const Case& c : cases) {
        EXPECT_EQ(digitalOutputSlots(c.rate), c.slots) << c.rate;
        ControlLine line;
        // A duration longer than the frame carries data in every slot, never beyond the buffer.
        const int pixels = encodeDigitalOutputLine(1, 0xFFFF, 1.0f, c.rate, line);
        EXPECT_EQ(pixels, 13 + 2 * c.slots);
        EXPECT_LE(pixels, kControlLineBufferPixels);
        // With 255 slots the count is 256, which wraps to 0 in a byte; the cast makes the expected
        // value wrap too.
        EXPECT_EQ(pixelAt(line, 8)[2], std::uint8_t(c.slots + 1));
    }
}

TEST(BitsEncoding, BitStealingSpreadsOneGreyLevelOverThreeGuns)
{
    struct Case {
        int mode;
        float v;
        RGBBytes bytes;
    };
    // Mode 4 has 7 x 255 = 1785 steps. The quotient by 7 goes to all three guns, and the remainder
    // raises single guns by one: blue counts 1, red 2, green 4, so 5 raises green and blue. Mode 5
    // has 3 x 255 = 765 steps: remainder 1 raises red and blue, 2 raises green.
    const Case cases[] = {
        {4, 0.0f, {0, 0, 0}},
        {4, 1.0f / 1785, {0, 0, 1}},
        {4, 2.0f / 1785, {1, 0, 0}},
        {4, 3.0f / 1785, {1, 0, 1}},
        {4, 4.0f / 1785, {0, 1, 0}},
        {4, 5.0f / 1785, {0, 1, 1}},
        {4, 6.0f / 1785, {1, 1, 0}},
        {4, 0.5f, {127, 128, 127}},  // lroundf(892.5) = 893 = 7 x 127 + 4
        {4, 1.0f, {255, 255, 255}},
        {5, 1.0f / 765, {1, 0, 1}},
        {5, 2.0f / 765, {0, 1, 0}},
        {5, 1.0f, {255, 255, 255}},
        {0, 0.5f, {128, 128, 128}},
        {0, 1.0f, {255, 255, 255}},
        // Beyond the range the guns hold at the ends instead of wrapping.
        {4, 1.5f, {255, 255, 255}},
        {5, -0.2f, {0, 0, 0}},
        {0, 2.0f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        // Alpha comes first in the texel; 77 is a marker that must survive.
        std::uint8_t texel[4] = {77, 0, 0, 0};
        EXPECT_EQ(bitStealingConversion(c.v, texel, c.mode), c.bytes[0]);
        EXPECT_EQ(texel[0], 77) << "alpha untouched";
        EXPECT_EQ((RGBBytes{texel[1], texel[2], texel[3]}), c.bytes) << c.mode << " " << c.v;
        float out[3];
        // This function returns the blue byte, whereas bitStealingConversion returns the red one.
        EXPECT_EQ(bitStealingColor(c.v, out, c.mode), c.bytes[2]);
        for (int gun = 0; gun < 3; ++gun)
            EXPECT_FLOAT_EQ(out[gun], c.bytes[gun] / 255.0f);
    }
}

TEST(BitsEncoding, UniformColoursFollowTheChromaticMode)
{
    const BitsGamma linear;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float out[4] = {-1, -1, -1, -1};

    // Mode 2 puts the high byte in red and the low byte in green: 32768 = 128 x 256 + 0.
    convertUniformColour(grey, out, 2, linear);  // level 32768
    EXPECT_FLOAT_EQ(out[0], 128 / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);

    BitsGamma squared;
    squared.gamma[0] = squared.gamma[1] = squared.gamma[2] = 2.0f;
    // Gamma is applied before the level is split: 0.5 squared is 0.25, and 16384 = 64 x 256 + 0.
    convertUniformColour(grey, out, 10, squared);  // 0.25 x 65535 = 16383.75 -> 16384
    EXPECT_FLOAT_EQ(out[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);

    const float colour[4] = {1.0f, 0.5f, 0.0f, 0.3f};
    // The alpha of 0.3 is replaced by 1 in this mode.
    convertUniformColour(colour, out, 3, linear);  // high bytes only
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);

    out[3] = -7.0f;
    convertUniformColour(grey, out, 4, linear);
    EXPECT_FLOAT_EQ(out[0], 127 / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(out[3], -7.0f) << "bit stealing leaves alpha alone";

    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    convertUniformColour(half, out, 6, linear);  // roundf(511.5) = 512, alpha too
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(out[c], 512 / 1023.0f);
    convertUniformColour(half, out, 0, linear);
    EXPECT_FLOAT_EQ(out[0], 128 / 255.0f);

    const float bright[4] = {1.5f, 1.5f, 1.5f, 1.0f};
    convertUniformColour(bright, out, 2, linear);  // would wrap to 0 if not held at full level
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
}

TEST(BitsEncoding, DitherStepsPerMode)
{
    // Modes 6, 7 and 8 give 2^10 - 1, 2^12 - 1 and 2^14 - 1; other modes fall back to the 8-bit
    // 255. Mode 6 must agree with the 1023 levels of convertUniformColour.
    EXPECT_EQ(ditherQuantisationStep(6), 1023.0f);
    EXPECT_EQ(ditherQuantisationStep(7), 4095.0f);
    EXPECT_EQ(ditherQuantisationStep(8), 16383.0f);
    EXPECT_EQ(ditherQuantisationStep(0), 255.0f);
    EXPECT_EQ(ditherQuantisationStep(3), 255.0f);
}

TEST(BitsEncoding, GammaByteTableScalesAboutMidGrey)
{
    const GammaByteTable identity = gammaByteTable(1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[i], i);
    // Entry i is factor x (i - 128) + 128, cut to a whole number, so 128 stays fixed: entry 0
    // gives -64 + 128 = 64. With factor 3 entry 255 would reach 509 and is held at 255.
    const GammaByteTable half = gammaByteTable(0.5f);
    EXPECT_EQ(half[0], 64);
    EXPECT_EQ(half[128], 128);
    EXPECT_EQ(half[255], 191);  // trunc(0.5 x 127 + 128)
    for (std::uint8_t entry : gammaByteTable(0.0f))
        ASSERT_EQ(entry, 128);
    const GammaByteTable steep = gammaByteTable(3.0f);  // held to the byte range
    EXPECT_EQ(steep[0], 0);
    EXPECT_EQ(steep[255], 255);
}

TEST(BitsEncoding, PaletteRunsFromRedToGreen)
{
    // Red falls as green rises from entry 0 to 255, so both ends are checked.
    const auto palette = redGreenPalette();
    EXPECT_FLOAT_EQ(palette[0].red, 1.0f);
    EXPECT_FLOAT_EQ(palette[0].green, 0.0f);
    EXPECT_FLOAT_EQ(palette[255].red, 0.0f);
    EXPECT_FLOAT_EQ(palette[255].green, 1.0f);
    EXPECT_FLOAT_EQ(palette[100].blue, 0.5f);
}

}  // namespace
}  // namespace tp
