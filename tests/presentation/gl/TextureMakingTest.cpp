/*
 * Checks how float images, byte buffers and QImages become OpenGL textures, by reading the texels
 * back and comparing them with known or separately converted values. The texture makers take part
 * of their input from globals such as ChromaticMode, the gamma values and TextureMapping, so tests
 * set these before the call. The fixture collects the texture names and deletes them at the end.
 * It resets only some globals; tests that change the others put them back themselves. Refusals are
 * checked through a zero name and the captured log.
 */
#include "presentation/textures/TextureMaking.h"

#include "support/presentation/OffscreenGL.h"

#include "model/files/Log.h"
#include "presentation/textures/TexelConversion.h"
#include "support/presentation/PresentationStateFields.h"

#include <QImage>

#include <cmath>

namespace tp {
namespace {

class TextureMaking : public test::OffscreenGL {
protected:
    // Resets the mode and residency globals for the next test. The textures are deleted before the
    // base TearDown, since glDeleteTextures needs a current context. Gamma, gain and
    // TextureMapping are not reset here.
    void TearDown() override
    {
        ChromaticMode = 0;
        keeptexturesresident = 1;
        for (GLuint name : made)
            glDeleteTextures(1, &name);
        OffscreenGL::TearDown();
    }

    // Registers a name for deletion and passes it through, so it can wrap a maker call directly.
    // Zero, the result of a refusal, is returned but not stored.
    GLuint keep(GLuint name)
    {
        if (name)
            made.push_back(name);
        return name;
    }

    // The texels of a GL_TEXTURE_2D texture in the upload layout (alpha, red, green, blue).
    std::vector<std::uint8_t> texelsOf(GLuint texture, int& width, int& height)
    {
        // The binding is left in place. The size is asked of GL, not assumed, because some modes
        // store a texture wider than the image.
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<std::uint8_t> texels(std::size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The packed format puts blue in the highest byte and alpha in the lowest, so on a
        // little-endian machine the bytes lie in memory as alpha, red, green, blue.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, texels.data());
        return texels;
    }

    std::vector<GLuint> made;
};

// A 256 x 256 grating with an alpha plane ramping across.
std::vector<float> grating(unsigned planes)
{
    // Planes are stored one after another, not interleaved, with alpha last. One colour plane
    // gives 2 * 65536 floats. The planes differ in phase by p, so swapped planes would show up,
    // and values stay within -0.9 to 0.9.
    const unsigned n = 256 * 256;
    std::vector<float> image((planes + 1) * n);
    for (unsigned p = 0; p < planes; ++p)
        for (unsigned i = 0; i < n; ++i)
            image[p * n + i] = 0.9f * std::sin(0.05f * float(i % 256) + float(p) + 0.03f * float(i / 256));
    // Alpha runs from 0 in column 0 to 1 in column 255, the same in every row.
    for (unsigned i = 0; i < n; ++i)
        image[planes * n + i] = float(i % 256) / 255.0f;
    return image;
}

// Builds each texture twice over, once through the maker and once by calling convertToTexels with
// the same settings, and expects identical bytes for both residency settings.
TEST_F(TextureMaking, UploadedTexelsAreTheConvertedOnes)
{
    const float c1[3] = {0.8f, 0.6f, 0.4f};
    const float c2[3] = {0.3f, 0.3f, 0.3f};
    const float m[3] = {0.5f, 0.4f, 0.3f};
    struct Case {
        long mode;
        long type;
        int textureMode;
        // Modes 3 and 11 use two texels for each image pixel across, so 256 pixels become 512
        // texels; the height stays 256.
        int expectedWidth;
    };
    const Case cases[] = {
        {0, 1, 0, 256}, {1, 4, 3, 256}, {2, 1, 2, 256}, {3, 5, 2, 512},
        {4, 3, 5, 256}, {6, 1, 2, 256}, {8, 2, 4, 256}, {11, 1, -1, 512},
    };
    // The global itself is the loop counter. It is 2 when the loop ends, and TearDown sets it back
    // to 1.
    for (keeptexturesresident = 0; keeptexturesresident < 2; ++keeptexturesresident) {
        for (const Case& c : cases) {
            ChromaticMode = c.mode;
            redCorrectedGammaValue = 1.8f;
            greenCorrectedGainValue = 0.9f;
            // The custom contrast type reads three colour planes, the others one; grating adds the
            // alpha plane in either case.
            const auto image = grating(c.type == kContrastTypeCustom ? 3 : 1);
            const GLuint texture = keep(MakeCCSTextureWithFullProperties(
                image.data(), 256, 256, c.type, c1, c2, m, c.textureMode, GL_REPLACE, 0.7f));
            ASSERT_NE(texture, 0u) << c.mode;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.mode;

            // The recipe must repeat by hand what the maker takes from globals: the mode, red
            // gamma (index 0) and green gain (index 1). A new global setting in the table needs
            // its counterpart here.
            TexelRecipe recipe;
            recipe.chromaticMode = c.mode;
            recipe.gamma.gamma[0] = 1.8f;
            recipe.gamma.gain[1] = 0.9f;
            recipe.contrastType = c.type;
            recipe.c1 = c1;
            recipe.c2 = c2;
            recipe.m = m;
            recipe.textureMode = c.textureMode;
            recipe.alpha = 0.7f;
            std::vector<std::uint8_t> expected(texelBufferBytes(c.mode, 256, 256));
            convertToTexels(image.data(), 256, 256, recipe, expected.data());

            int width = 0;
            int height = 0;
            const auto texels = texelsOf(texture, width, height);
            EXPECT_EQ(width, c.expectedWidth);
            EXPECT_EQ(height, 256);
            // Vector equality includes the length, so a buffer of the wrong size fails as well as
            // a wrong byte.
            EXPECT_TRUE(texels == expected) << "mode " << c.mode << " resident " << int(keeptexturesresident);
        }
    }
    // TearDown does not cover these two, and leaving them changed would alter the conversions in
    // later tests.
    redCorrectedGammaValue = 1.0f;
    greenCorrectedGainValue = 1.0f;
}

TEST_F(TextureMaking, FilterFollowsTextureMappingAndTheTextureStaysBound)
{
    const float half[3] = {0.5f, 0.5f, 0.5f};
    // A 2 x 2 image: four grey values, then four alpha values of 1.
    const float image[8] = {0, 0.5f, -0.5f, 1, 1, 1, 1, 1};
    for (GLenum filter : {GL_NEAREST, GL_LINEAR}) {
        TextureMapping = filter;
        const GLuint texture = keep(MakeCCSTexture(image, 2, 2, half, half, half));
        GLint bound = 0;
        // The binding must be read before the glBindTexture below, which would otherwise hide a
        // maker that left the texture unbound.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), texture) << "left bound";
        GLint min = 0;
        GLint mag = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(GLenum(min), filter);
        EXPECT_EQ(GLenum(mag), filter);
    }
    TextureMapping = GL_LINEAR;
}

TEST_F(TextureMaking, RectangleTargetHoldsTheFloatValuesInEveryMode)
{
    // In a GL_TEXTURE_2D texture mode 3 would double the width; here the 16 x 4 size and the
    // values must come through unchanged.
    ChromaticMode = 3;
    const float m[3] = {0.5f, 0.5f, 0.5f};
    // The first 64 floats are a grey ramp from 0 to 1; the other 64, the alpha plane, stay 0.
    std::vector<float> image(2 * 16 * 4);
    for (std::size_t i = 0; i < 64; ++i)
        image[i] = float(i) / 63.0f;
    const GLuint texture = keep(MakeTextureFromFloatGreyImage(image.data(), 16, 4, m, GL_REPLACE, 1.0f));
    ASSERT_NE(texture, 0u);
    // Starts at -1 so that the expected 0 can only come from GL.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
    EXPECT_EQ(bound, 0) << "left unbound";
    const GLenum target = GLenum(kTextureRectangleTarget);
    glBindTexture(target, texture);
    std::vector<float> back(64 * 4);
    glGetTexImage(target, 0, GL_RGBA, GL_FLOAT, back.data());
    for (std::size_t i = 0; i < 64; ++i) {
        // Four floats per texel, so 4 * i is red and 4 * i + 2 is blue; both must carry the grey
        // value. The tolerance is one 8-bit step.
        ASSERT_NEAR(back[4 * i], image[i], 1.0 / 255) << i;
        ASSERT_NEAR(back[4 * i + 2], image[i], 1.0 / 255) << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureMaking, ContrastTexturesAndHalfWaves)
{
    const float image[4] = {-0.5f, 0.5f, 1.0f, -1.0f};
    // With polarity 0 the mean scales the image: for -0.5 at mean 0.5, 0.5 x 127.5 = 63.75 becomes
    // 63. With polarity -1 or 1 only values of that sign survive, scaled by 255: 0.5 x 255 = 127.5
    // becomes 127, and the opposite sign becomes 0.
    struct Case {
        float mean;
        int polarity;
        std::array<std::uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {0.5f, 0, {63, 191, 255, 0}},  // trunc((x + 1) x 127.5)
        {0.0f, -1, {127, 0, 0, 255}},  // the negative half as positive bytes
        {0.0f, 1, {0, 127, 255, 0}},
        {0.8f, 0, {102, 255, 255, 0}}, // 1.5 x 204 = 306 holds at 255
    };
    for (const Case& c : cases) {
        const GLuint texture = keep(MakeContrastTextureWithMean(image, 2, 2, 1.0f, c.mean, c.polarity));
        glBindTexture(GL_TEXTURE_2D, texture);
        std::array<std::uint8_t, 4> back{};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back.data());
        EXPECT_EQ(back, c.bytes) << c.mean << " " << c.polarity;
    }
    // An odd width: rows are packed tightly, not on 4-byte boundaries.
    const float row[6] = {1, 1, 1, -1, -1, -1};
    const GLuint odd = keep(MakeTexturef(row, 3, 2));
    glBindTexture(GL_TEXTURE_2D, odd);
    std::array<std::uint8_t, 6> back{};
    // The pack alignment of 1 set in the loop still applies. With 4, the second row would start at
    // byte 4 and end past this six-byte array.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, (std::array<std::uint8_t, 6>{255, 255, 255, 0, 0, 0}));
}

TEST_F(TextureMaking, AbsentImagesGiveNoTexture)
{
    const float m[3] = {0.5f, 0.5f, 0.5f};
    LogCapture log;
    EXPECT_EQ(MakeCCSTexture(nullptr, 4, 4, m, m, m), 0u);
    EXPECT_EQ(MakeTextureFromFloatGreyImageOld(nullptr, 4, 4), 0u);
    EXPECT_EQ(MakeTextureFromBitmapImageRep(nullptr), 0u);
    EXPECT_EQ(MakeTexture(nullptr, 4, 4), 0u);
    // Checked before the MakeTexturef call, because the first four makers refuse a null image
    // silently while that one logs an error.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(MakeTexturef(nullptr, 4, 4), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in MakeContrastTexture: NULL image")));
}

TEST_F(TextureMaking, UnsupportedModesAndTypesAreRefused)
{
    const float m[3] = {0.5f, 0.5f, 0.5f};
    const float image[2] = {0, 1};
    LogCapture log;
    ChromaticMode = 9;
    EXPECT_EQ(MakeCCSTexture(image, 1, 1, m, m, m), 0u);
    // Back to a supported mode, so that the second refusal comes from contrast type 7 alone. Each
    // refusal adds one log line.
    ChromaticMode = 0;
    EXPECT_EQ(MakeCCSTextureWithFullProperties(image, 1, 1, 7, m, m, m, 2, GL_REPLACE, 1.0f), 0u);
    EXPECT_EQ(log.lines().size(), 2);
}

TEST_F(TextureMaking, ColourBitsSharpLogsGammaAndOverflowOnce)
{
    ChromaticMode = 11;
    blueCorrectedGainValue = 0.5f;
    const float m[3] = {0.5f, 0.5f, 0.5f};
    // Four grey values, three of them outside -1 to 1, then four alpha values.
    const float image[8] = {0.0f, 1.5f, 2.0f, -4.0f, 1, 1, 1, 1};
    LogCapture log;
    keep(MakeCCSTexture(image, 4, 1, m, m, m));
    // Restored before the assertions, since a failing ASSERT_EQ leaves the test at once and
    // TearDown does not reset this gain.
    blueCorrectedGainValue = 1.0f;
    const QStringList lines = log.lines();
    // One heading, one line per colour channel and a single overflow line for the whole image. The
    // channel lines print gain before gamma, which is why the blue gain of 0.5 comes first.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("\tBits# Gamma Correction on Texture:"));
    EXPECT_EQ(lines[1], QStringLiteral("\t\tRed Gamma Correction:\t1.000000, 1.000000"));
    EXPECT_EQ(lines[3], QStringLiteral("\t\tBlue Gamma Correction:\t0.500000, 1.000000"));
    EXPECT_EQ(lines[4], QStringLiteral("Overflow for value = 1.500000"));
}

// Both makers take the buffer by std::move, so the test's pointers are given up and the expected
// bytes are written out below instead of being read from the source.
TEST_F(TextureMaking, IndexedAndLuminanceBuffersAreTakenOver)
{
    // make_unique sets the array to zero, so every index is 0.
    auto indices = std::make_unique<float[]>(6);
    const GLuint indexed = keep(MakeIndexedTexturef(std::move(indices), 3, 2));
    EXPECT_NE(indexed, 0u);
    auto bytes = std::make_unique<unsigned char[]>(6);
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<unsigned char>(40 * i);
    const GLuint luminance = keep(MakeTexture(std::move(bytes), 3, 2));
    ASSERT_NE(luminance, 0u);
    std::array<std::uint8_t, 6> back{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, (std::array<std::uint8_t, 6>{0, 40, 80, 120, 160, 200}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureMaking, BitmapImagesKeepTheirComponents)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(2, 1, QColor(200, 100, 50));
    const GLuint texture = keep(MakeTextureFromBitmapImageRep(&image));
    ASSERT_NE(texture, 0u);
    const GLenum target = GLenum(kTextureRectangleTarget);
    glBindTexture(target, texture);
    std::vector<std::uint8_t> back(3 * 2 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    // Format_RGB32 carries no transparency, so alpha must read back as 255.
    EXPECT_EQ((std::array<std::uint8_t, 4>{back[0], back[1], back[2], back[3]}),
              (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
    // Pixel (2, 1) is texel 1 * 3 + 2 = 5, which starts at byte 20. Finding it there also shows
    // that the rows are not flipped.
    EXPECT_EQ((std::array<std::uint8_t, 4>{back[20], back[21], back[22], back[23]}),
              (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureMaking, ResidencyCountsReportAndReset)
{
    const float m[3] = {0.5f, 0.5f, 0.5f};
    const float image[2] = {0, 1};
    keeptexturesresident = 0;
    // Discards counts left by earlier tests; both output pointers may be null.
    EXPECT_EQ(preLoadTextureReport(0, nullptr, nullptr), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(preLoadTexture(keep(MakeCCSTexture(image, 1, 1, m, m, m))), 1);
    // Starts at -1 so that the report has to write both counts.
    int successes = -1;
    int failures = -1;
    EXPECT_EQ(preLoadTextureReport(0, &successes, &failures), 1);
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(failures, 0);
    preLoadTextureReport(0, nullptr, nullptr);
    preLoadTextureReport(0, &successes, &failures);
    // The report with null pointers still clears the counts, so nothing is left for this one.
    EXPECT_EQ(successes, 0);
}

TEST_F(TextureMaking, TextureTargetIsDecidedOnce)
{
    LogCapture log;
    const unsigned long target = detectTextureTarget();
    EXPECT_EQ(target, kTextureRectangleTarget) << "Mesa offers a rectangle-texture extension";
    // The number of lines is not fixed, because an earlier call in the same process may already
    // have made the decision. What matters is that the second call adds none.
    const int logged = int(log.lines().size());
    EXPECT_EQ(detectTextureTarget(), target);
    EXPECT_EQ(int(log.lines().size()), logged);
}

}  // namespace
}  // namespace tp
