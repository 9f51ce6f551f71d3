/*
 * Drives the routines that write specially coded pixel lines into the picture and checks the bytes
 * they leave. A test sets the global mode if the routine needs one, draws into the offscreen
 * buffer, and reads whole rows back. Row 0 is the bottom of the picture and row kHeight - 1 the
 * top. Pixels still holding the clear colour show where a line ends and that nothing was drawn
 * beside it.
 */
#include "presentation/textures/HighPrecisionDrawing.h"

#include "support/presentation/OffscreenGL.h"

#include "presentation/textures/HighPrecisionEncodings.h"
#include "support/presentation/PresentationStateFields.h"

namespace tp {
namespace {

using Pixel = std::array<std::uint8_t, 3>;

class HighPrecisionDrawing : public test::OffscreenGL {
protected:
    // ChromaticMode is a global that outlives the fixture, so it goes back to 0 here; otherwise
    // the next test would begin in this one's mode.
    void TearDown() override
    {
        ChromaticMode = 0;
        OffscreenGL::TearDown();
    }
    static constexpr Pixel kClear{51, 51, 51};
};

TEST_F(HighPrecisionDrawing, DefaultCLUTLineLandsOnTheTopRow)
{
    ChromaticMode = 2;
    bitspp_drawDefaultFFL(1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const auto top = readRow(kHeight - 1);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(top[p], kCLUTLineHeader[p]) << p;
    EXPECT_EQ(top[0], (Pixel{36, 106, 133}));
    EXPECT_EQ(top[7], (Pixel{34, 159, 208}));
    // Four black pixels follow the eight of the header, so the table starts at pixel 12. Each of
    // the 256 entries takes two pixels: entry 0 is at 12 and 13, entry 255 at 522 and 523, which
    // makes 524 in all.
    for (int p = 8; p < 12; ++p)
        EXPECT_EQ(top[p], (Pixel{0, 0, 0})) << p;
    for (int i = 0; i < 256; ++i) {
        const auto b = std::uint8_t(i);
        ASSERT_EQ(top[12 + 2 * i], (Pixel{b, b, b})) << i;
        ASSERT_EQ(top[13 + 2 * i], (Pixel{b, b, b})) << i;
    }
    EXPECT_EQ(top[524], kClear) << "the line is 524 pixels long";
    EXPECT_EQ(readRow(kHeight - 2)[0], kClear) << "one row high";
}

TEST_F(HighPrecisionDrawing, DefaultCLUTLineWhiteAndOnlyInMonoModes)
{
    ChromaticMode = 10;
    bitspp_drawDefaultFFL(0);
    auto top = readRow(kHeight - 1);
    for (int p = 12; p < 524; ++p)
        ASSERT_EQ(top[p], (Pixel{255, 255, 255})) << p;

    glClear(GL_COLOR_BUFFER_BIT);
    // The row was cleared first, so one read after the loop covers all five modes: a line drawn in
    // any of them would still be there.
    for (long mode : {0L, 3L, 4L, 6L, 11L}) {
        ChromaticMode = mode;
        bitspp_drawDefaultFFL(1);
    }
    top = readRow(kHeight - 1);
    EXPECT_EQ(top[0], kClear);
    EXPECT_EQ(top[100], kClear);
}

TEST_F(HighPrecisionDrawing, DigitalOutputLineAtThirtyHertzStaysInsideItsBuffer)
{
    // 10000 / 30 = 333 slots would not fit the 524-pixel line: 255 are sent.
    bitsIO_Draw(kWidth / 2, kHeight / 2, 1, 1, 1, -5.0f, 5.0f, 0x00FF, 0xBEEF, 1.0f, 30);
    const auto top = readRow(kHeight - 1);
    EXPECT_EQ(top[0], (Pixel{69, 33, 56}));
    EXPECT_EQ(top[11], (Pixel{7, 0, 255}));
    EXPECT_EQ(top[13], (Pixel{8, 0xBE, 0xEF}));
    // Slots are two pixels apart from pixel 13, so slot 254, the last of 255, is at 521. Its first
    // byte, 254 + 8 = 262, wraps to 6.
    EXPECT_EQ(top[13 + 2 * 254], (Pixel{std::uint8_t(254 + 8), 0xBE, 0xEF}));
    EXPECT_EQ(top[523], kClear) << "13 + 2 x 255 pixels drawn";

    glClear(GL_COLOR_BUFFER_BIT);
    bitsIO_Draw(kWidth / 2, kHeight / 2, 1, 0, 0, 0, 0, 1, 2, 0.0f, 0);  // rate 0 counts as 60 Hz
    EXPECT_EQ(readRow(kHeight - 1)[8], (Pixel{0, 0, 167}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(HighPrecisionDrawing, DisabledDigitalOutputDrawsNothing)
{
    bitsIO_Draw(kWidth / 2, kHeight / 2, 0, 0, 0, 0, 0, 1, 2, 0.005f, 100);
    EXPECT_EQ(readRow(kHeight - 1)[0], kClear);
}

TEST_F(HighPrecisionDrawing, RawLineOnTheSecondRow)
{
    bitsTRIVAL table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = {i / 255.0, 0.5, 1.0};
    // Half the height less one puts the line one row below the top, at kHeight - 2.
    bitsRAW_Draw(table, kWidth / 2, kHeight / 2 - 1);
    const auto second = readRow(kHeight - 2);
    // 0.5 x 255 is 127.5 and 127 is expected: the fraction is dropped, not rounded.
    EXPECT_EQ(second[0], (Pixel{0, 127, 255}));
    EXPECT_EQ(second[200], (Pixel{200, 127, 255}));
    EXPECT_EQ(second[256], kClear);
    EXPECT_EQ(readRow(kHeight - 1)[0], kClear);
}

TEST_F(HighPrecisionDrawing, BlueLineCoversTheBottomRow)
{
    stereosync_DrawBlueLine();
    const auto bottom = readRow(0);
    for (int p = 0; p < kWidth - 1; ++p)
        ASSERT_EQ(bottom[p], (Pixel{0, 0, 255})) << p;
    EXPECT_EQ(readRow(1)[10], kClear);
}

TEST_F(HighPrecisionDrawing, UniformColoursReadTheTextureGamma)
{
    ChromaticMode = 2;
    redCorrectedGammaValue = 2.0f;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float out[4];
    bitspp_convertPixels(grey, out);
    // TearDown resets only the mode, so the gamma has to be put back here.
    redCorrectedGammaValue = 1.0f;
    // With a gamma of 2, 0.5 becomes 0.25. A quarter of the 16-bit range is 16384 = 64 x 256 + 0,
    // hence 64 in the first value and 0 in the second.
    EXPECT_FLOAT_EQ(out[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
}

}  // namespace
}  // namespace tp
