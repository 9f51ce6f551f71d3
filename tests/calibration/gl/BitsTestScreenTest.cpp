// The Bits++ test screen's generators drawn into a hidden 256 x 256 frame buffer and read back: the
// chart's rows and its 16-bit encodings, the grating, the ramp, the colour wheel and the square, the
// colour tables, and the control lines of a frame with and without patterns.
// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "calibration/runs/BitsTestScreen_p.h"

#include "presentation/gl/OffscreenGLContext.h"
#include "presentation/gl/PresentationState.h"
#include "presentation/textures/BitsEncoding.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tp {
namespace {

using Pixel = std::array<std::uint8_t, 3>;
// Equal to the number of colour table entries, so the raw line fills a row exactly, one pixel for
// each entry.
constexpr int kSide = 256;
constexpr QSize kSize(kSide, kSide);
// The clear colour from SetUp as bytes, 0.2 * 255 = 51. Finding it in a pixel shows that nothing
// was drawn there.
constexpr Pixel kClear{51, 51, 51};

// The chart's value at column j of n and row r of h, as the chart defines it.
double chartValue(int j, int n, int r, int h)
{
    // The frequency starts at 1/n and grows by the factor 77^(1/n) with each column, so column j
    // has 77^(j/n)/n.
    double frequency = 1.0 / n;
    for (int k = 0; k < j; ++k)
        frequency *= std::pow(77.0, 1.0 / n);
    const double s = 0.50183 * std::sin(2.0 * M_PI * j * frequency);
    // Contrast rises from 1/512 in row 0 to 1 in row h - 1, in equal ratios from row to row.
    const double contrast = std::pow(512.0, double(r) / (h - 1)) / 512.0;
    // 0.50183 + 0.49817 is 1, so the brightest point at full contrast just reaches the top of the
    // range. The power 1/2.2 is the gamma correction.
    return std::pow(contrast * s + 0.49817, 1.0 / 2.2);
}

// Splits a 16-bit level over two channels: 0xABCD becomes red 0xAB, green 0xCD, blue 0.
Pixel highLow(unsigned level)
{
    return {std::uint8_t(level >> 8), std::uint8_t(level & 0xFF), 0};
}

// Gives each test its own context and a 256 x 256 frame buffer, cleared to grey with the 2D
// projection in place. Tests draw into it and read rows back with row(), imageRow() or at(), which
// differ only in where they count from.
class BitsTestScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<OffscreenGLContext>();
        // A failure here skips the test body but not TearDown, which is why TearDown checks the
        // context again before making any OpenGL call.
        ASSERT_TRUE(context->isCurrent());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSide, kSide);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        init2DOpenGL(0);
        // glGetError hands out one recorded error per call. Emptying it here means the check in
        // TearDown sees only errors made after set-up.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        if (!context || !context->isCurrent())
            return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        close2DOpenGL(0);
        // The buffers belong to the context, so they are deleted while it is still current and the
        // context goes last.
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
        context.reset();
    }
    // A frame-buffer row (0 at the bottom).
    std::vector<Pixel> row(int y)
    {
        std::vector<Pixel> pixels(kSide);
        // Rows are read without padding to match the packed three-byte pixels. The default
        // alignment of 4 would pad rows whose byte length is not a multiple of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glFinish();
        glReadPixels(0, y, kSide, 1, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The image's row r, counted from just below the top row.
    std::vector<Pixel> imageRow(int r) { return row(kSide - 2 - r); }
    // The frame buffer as a picture, for a look by eye.
    void keepFrame(const char* name)
    {
        QImage image(kSide, kSide, QImage::Format_RGB888);
        for (int y = 0; y < kSide; ++y) {
            const std::vector<Pixel> pixels = row(y);
            // OpenGL counts rows from the bottom and QImage from the top, so the rows are turned
            // over here.
            std::memcpy(image.scanLine(kSide - 1 - y), pixels.data(), pixels.size() * 3);
        }
        test::keepPicture(image, QLatin1String(name));
    }
    // The pixel at the program's coordinates (origin at the centre, y up).
    Pixel at(int x, int y) { return row(y + kSide / 2)[size_t(x + kSide / 2)]; }

    std::unique_ptr<OffscreenGLContext> context;
    GLuint framebuffer = 0;
    GLuint colour = 0;
};

TEST_F(BitsTestScreen, TheChartInMonoModeReturnsRow56AndEncodesSixteenBitsAsRedHighGreenLow)
{
    // 512 is 2^9, so the contrast reaches 1/128 at row 255 * 2/9 = 56.67. The answer is the last
    // whole row below that.
    EXPECT_EQ(GenerateCampbellRobsonCSFImage(0xFFFF, kSize, 2), 56);
    // 512^(56/255)/512 is below 1/128, 512^(57/255)/512 is not.
    EXPECT_LT(std::pow(512.0, 56.0 / 255.0) / 512.0, 1.0 / 128.0);
    EXPECT_GE(std::pow(512.0, 57.0 / 255.0) / 512.0, 1.0 / 128.0);
    for (int r : {0, 56, 200, 254}) {
        const std::vector<Pixel> pixels = imageRow(r);
        for (int j : {0, 7, 100, 255}) {
            // The conversion cuts off the fraction and does not round. The comparison is exact, so
            // rounding would put some levels one too high.
            const unsigned level = unsigned(chartValue(j, kSide, r, kSide) * 65535.0);
            ASSERT_EQ(pixels[size_t(j)], highLow(level)) << "row " << r << " column " << j;
        }
    }
    EXPECT_EQ(row(kSide - 1)[0], kClear) << "the top row is left to the control lines";

    // The mask clears the bits it leaves out.
    glClear(GL_COLOR_BUFFER_BIT);
    GenerateCampbellRobsonCSFImage(0xFF00, kSize, 10);
    // The mask applies to the scaled 16-bit level, so 0xFF00 keeps the red byte and makes green 0.
    EXPECT_EQ(imageRow(100)[7], highLow(unsigned(chartValue(7, kSide, 100, kSide) * 65535.0) & 0xFF00));
}

TEST_F(BitsTestScreen, TheChartInColourModeWritesEachColumnAsTwoPixelsAndGreyIsEightBits)
{
    GenerateCampbellRobsonCSFImage(0xFFFF, kSize, 11);
    const std::vector<Pixel> pixels = imageRow(120);
    // Two pixels per column leave room for 128 columns, so j = 127 is the last one and fills
    // pixels 254 and 255.
    for (int j : {0, 3, 90, 127}) {
        const double v = chartValue(j, kSide / 2, 120, kSide);
        // Red carries the complement of green. The even pixel holds the high bytes of both and the
        // odd pixel the low bytes.
        const unsigned red = unsigned((1.0 - v) * 65535.0);
        const unsigned green = unsigned(v * 65535.0);
        EXPECT_EQ(pixels[size_t(2 * j)], (Pixel{std::uint8_t(red >> 8), std::uint8_t(green >> 8), 0})) << j;
        EXPECT_EQ(pixels[size_t(2 * j + 1)], (Pixel{std::uint8_t(red & 0xFF), std::uint8_t(green & 0xFF), 0})) << j;
    }

    glClear(GL_COLOR_BUFFER_BIT);
    GenerateCampbellRobsonCSFImage(0xFFFF, kSize, 12);
    // Grey takes one pixel per column again, so the chart is computed over the full 256 columns,
    // scaled by 255.
    const auto grey = std::uint8_t(chartValue(40, kSide, 30, kSide) * 255.0);
    EXPECT_EQ(imageRow(30)[40], (Pixel{grey, grey, grey}));

    // Another mode writes nothing and still answers the row.
    glClear(GL_COLOR_BUFFER_BIT);
    // The row follows from the image height alone, which is why a mode that draws nothing still
    // answers 56.
    EXPECT_EQ(GenerateCampbellRobsonCSFImage(0xFFFF, kSize, 4), 56);
    EXPECT_EQ(imageRow(30)[40], kClear);
}

TEST_F(BitsTestScreen, TheGratingIsWindowedAndTheRampIsASawtoothOf200Pixels)
{
    // The grating has 0.02 cycles per pixel, 50 pixels to a cycle, with its phase counted from the
    // left edge. The centre is column 128, so x = 12 is column 140.
    GenerateGrating(0, 0, 128.0f, kSize, 9);
    const auto grey = [](double v) {
        const auto b = std::uint8_t(v * 255.0);
        return Pixel{b, b, b};
    };
    // Outside the window the sine term drops out and the mean, 0.49817, remains with its gamma
    // correction.
    const double outside = std::pow(0.49817, 1.0 / 2.2);
    EXPECT_EQ(at(-120, 120), grey(outside)) << "a corner is outside the window";
    // Column x = 140 lies 12 pixels right of the centre, inside the window.
    EXPECT_EQ(at(12, 0), grey(std::pow(0.49817 * std::sin(2.0 * M_PI * 0.02 * 140) + 0.49817, 1.0 / 2.2)));

    glClear(GL_COLOR_BUFFER_BIT);
    GenerateRamp(0, 0, 0.0f, kSize, 2);
    const std::vector<Pixel> pixels = imageRow(10);
    EXPECT_EQ(pixels[0], highLow(0));
    EXPECT_EQ(pixels[199], highLow(65535));
    EXPECT_EQ(pixels[200], highLow(0));
    // The slope divides by 199, so that pixel 199 reaches full scale exactly. Pixel 100 gets
    // 32932, which is red 128 and green 164.
    EXPECT_EQ(pixels[100], highLow(unsigned(100.0 / 199.0 * 65535.0)));
}

TEST_F(BitsTestScreen, TheWheelAndTheSquare)
{
    // In this mode red stays 0 and blue carries the triangle's number. The triangles run
    // anticlockwise, 256 to a full turn.
    DrawColorWheel(0, 0, 200, 7);
    EXPECT_EQ(at(60, 0), (Pixel{0, 0, 1})) << "the first triangle starts at angle 0";
    const Pixel quarter = at(0, 60);
    EXPECT_EQ(quarter[0], 0);
    // The pixel lies close to the edge between two triangles, hence the tolerance of 1.
    EXPECT_NEAR(quarter[2], 64, 1) << "a quarter turn is triangle 64";
    EXPECT_EQ(at(0, 110), kClear) << "outside the wheel";

    glClear(GL_COLOR_BUFFER_BIT);
    DrawColorWheel(0, 0, 200, 0);
    // Just past half a turn, about 181 degrees, which is 181/360 * 256 or roughly triangle 129.
    // Here the number goes into red as well as blue.
    const Pixel half = at(-60, -2);
    EXPECT_EQ(half[0], half[2]);
    EXPECT_NEAR(half[0], 129, 1);

    glClear(GL_COLOR_BUFFER_BIT);
    drawSquare(20);
    EXPECT_EQ(at(0, 0), (Pixel{0, 0, 255}));
    EXPECT_EQ(at(-9, 9), (Pixel{0, 0, 255}));
    EXPECT_EQ(at(12, 0), kClear);
}

TEST_F(BitsTestScreen, ColourTablesByKind)
{
    bitsTRIVAL table[256];
    // Set by hand because Hues leaves entry 0 alone and fills only 1 to 255; the first row of hues
    // checks that it survives.
    table[0] = {0.25, 0.5, 0.75};
    CreateLUT(table, BitsTestTable::Hues);
    // The 255 hue entries fall into thirds of 85, so the pure colours red, green and blue sit at
    // 1, 86 and 171.
    const struct {
        int entry;
        bitsTRIVAL expected;
    } hues[] = {{0, {0.25, 0.5, 0.75}}, {1, {1.0, 0.0, 0.0}}, {86, {0.0, 1.0, 0.0}}, {171, {0.0, 0.0, 1.0}}};
    for (const auto& hue : hues) {
        EXPECT_NEAR(table[hue.entry].red, hue.expected.red, 1e-9) << hue.entry;
        EXPECT_NEAR(table[hue.entry].green, hue.expected.green, 1e-9) << hue.entry;
        EXPECT_NEAR(table[hue.entry].blue, hue.expected.blue, 1e-9) << hue.entry;
    }
    CreateLUT(table, BitsTestTable::Identity);
    // The identity table is entry / 255, and 51/255 is 0.2.
    EXPECT_DOUBLE_EQ(table[51].green, 0.2);
    EXPECT_DOUBLE_EQ(table[255].blue, 1.0);
    CreateLUT(table, BitsTestTable::Sine);
    EXPECT_DOUBLE_EQ(table[0].red, 0.5);
    EXPECT_NEAR(table[64].red, 0.5 + 0.5 * std::sin(2.0 * M_PI * 64.0 / 255.0), 1e-12);
    CreateLUT(table, BitsTestTable::Black);
    EXPECT_EQ(table[200].red + table[200].green + table[200].blue, 0.0);
    CreateLUT(table, 9);
    EXPECT_EQ(table[200].red, 0.0) << "an unknown kind leaves the table";
}

TEST_F(BitsTestScreen, AFrameWithoutPatternsWritesOnlyTheRawLine)
{
    bitsTRIVAL table[256];
    // Pattern flag 0 at stage 0. The frame is first cleared to black, so the grey from SetUp must
    // be gone from the rows below.
    DrawStimulus(2, 0, 0xFFFF, kSize, table, 0, nullptr, 60);
    const std::vector<Pixel> top = row(kSide - 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(top[size_t(i)], (Pixel{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)})) << i;
    for (int y : {kSide - 2, kSide / 2, 0})
        for (const Pixel& pixel : row(y))
            ASSERT_EQ(pixel, (Pixel{0, 0, 0})) << "row " << y << " is cleared and nothing else";
}

TEST_F(BitsTestScreen, APatternedFrameWritesTheTableAndOutputLinesAndCyclesTheTable)
{
    bitsTRIVAL table[256];
    // The table is passed in unset: stage 0 fills it before the table line is written.
    DrawStimulus(2, BitsTestPattern::Ramp, 0xFFFF, kSize, table, 0, nullptr, 100);
    EXPECT_DOUBLE_EQ(table[0].red, 0.5) << "the ramp cycles the sine table";
    const std::vector<Pixel> top = row(kSide - 1);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(top[size_t(p)], kCLUTLineHeader[size_t(p)]) << p;
    const std::vector<Pixel> second = row(kSide - 2);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(second[size_t(p)], kDigitalOutputHeader[size_t(p)]) << p;
    // imageRow() skips only the top row, so image row 0 is where the output line lies; row 10 is
    // well clear of both lines.
    EXPECT_EQ(imageRow(10)[199], highLow(65535)) << "the ramp below the lines";

    // Stage 1 rotates entries 1 to 255 in a mono mode, 0 to 255 otherwise.
    const bitsTRIVAL second1 = table[2];
    // Copies are taken before the call because the rotation works on the table in place.
    // Afterwards old entry 2 stands at 1 and old entry 1 has wrapped round to 255.
    const bitsTRIVAL first1 = table[1];
    DrawStimulus(2, BitsTestPattern::Ramp, 0xFFFF, kSize, table, 1, nullptr, 100);
    EXPECT_DOUBLE_EQ(table[0].red, 0.5);
    EXPECT_DOUBLE_EQ(table[1].red, second1.red);
    EXPECT_DOUBLE_EQ(table[255].red, first1.red);
    const bitsTRIVAL zero = table[0];
    // Mode 3 is not a mono mode, so entry 0 joins the rotation and wraps round to 255.
    DrawStimulus(3, BitsTestPattern::Ramp, 0xFFFF, kSize, table, 1, nullptr, 100);
    EXPECT_DOUBLE_EQ(table[255].red, zero.red);

    // A colour mode carries no table line: the output line is on the top row. (Stage 0 left the
    // clear colour black.)
    glClear(GL_COLOR_BUFFER_BIT);
    DrawStimulus(11, BitsTestPattern::Grating, 0xFFFF, kSize, table, 2, nullptr, 100);
    EXPECT_EQ(row(kSide - 1)[0], kDigitalOutputHeader[0]);
    // Black here shows that the output line was not pushed down to the second row, as it is when a
    // table line sits above it.
    EXPECT_EQ(row(kSide - 2)[0], (Pixel{0, 0, 0}));

    // Any later stage draws nothing.
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawStimulus(2, BitsTestPattern::Ramp, 0xFFFF, kSize, table, 3, nullptr, 100);
    // The clear colour was put back to grey for this check; against black, an untouched row could
    // not be told from one that had been cleared by stage 0.
    EXPECT_EQ(row(kSide - 1)[0], kClear);
}

TEST_F(BitsTestScreen, EachPatternAsAScreenInGrey)
{
    // The wheel has to stay last: the checks after the loop read the frame that the final pattern
    // leaves behind.
    const struct {
        unsigned short flag;
        const char* picture;
    } patterns[] = {{BitsTestPattern::ContrastSensitivity, "bits-test-chart"},
                    {BitsTestPattern::Grating, "bits-test-grating"},
                    {BitsTestPattern::Ramp, "bits-test-ramp"},
                    {BitsTestPattern::ColourWheel, "bits-test-wheel"}};
    bitsTRIVAL table[256];
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.picture);
        // Stage 0 clears the frame on each pass, so no picture shows remains of the pattern before
        // it.
        DrawStimulus(9, pattern.flag, 0xFFFF, kSize, table, 0, nullptr, 60);
        keepFrame(pattern.picture);
        EXPECT_EQ(row(kSide - 1)[0], kCLUTLineHeader[0]);
        EXPECT_EQ(row(kSide - 2)[0], kDigitalOutputHeader[0]);
    }
    // The wheel sits in the top-left quarter, blue.
    const Pixel wheel = at(-kSide / 2 + kSide / 4 + 10, kSide / 2 - kSide / 4 + 5);
    // The point read is (-54, 69), 10 right of and 5 above the quarter's centre at (-64, 64). That
    // is about 27 degrees round the wheel, far enough from the start for blue to be above 0.
    EXPECT_EQ(wheel[0], 0);
    EXPECT_GT(wheel[2], 0);
    EXPECT_EQ(at(40, -40), (Pixel{0, 0, 0})) << "black elsewhere";
}

}  // namespace
}  // namespace tp
