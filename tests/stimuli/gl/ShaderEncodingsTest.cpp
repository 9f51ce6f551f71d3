// The chromatic modes in the program's ending write the same bytes as the processor's encoders of
// the high-precision modes, and the dithered modes average to the intended level over a block.
#include "support/stimuli/ShaderFixture.h"

#include "presentation/textures/BitsEncoding.h"
#include "stimuli/shader/GLSLShaderGenerator.h"

#include <cmath>

namespace tp::test {
namespace {

// A multiple of the dither blocks of 2, 4 and 8 pixels used below, so that whole blocks fill the
// field.
constexpr int kEncodingsSide = 16;

// Lets a test draw one colour through the shader of a given mode and get back the bytes it wrote,
// ready to compare with those computed on the processor.
class ShaderEncodings : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        useFramebuffer(GL_RGBA8, kEncodingsSide);
    }

    // A uniform field of the background colour (z = 0) in a chromatic mode.
    std::vector<std::array<std::uint8_t, 4>> drawUniform(long mode, std::array<float, 3> colour, float gamma = 1.0f,
                                                         float gain = 1.0f)
    {
        // The generator receives the template's size as a named parameter, here the side of the
        // framebuffer so that the field fills it.
        const Array params{Dictionary{{QStringLiteral("varName"), QStringLiteral("size")},
                                      {QStringLiteral("valueName"), double(kEncodingsSide)}}};
        // With z = 0 the stimulus adds no contrast, and the background colour alone reaches the
        // encoding at the shader's end.
        const std::unique_ptr<Shader> shader =
            createGLSLShader(QStringLiteral("z=0"), params, {}, QString(), 0, GLSLContrast, mode);
        EXPECT_TRUE(shader) << GLSLError().toStdString();
        // An empty result stands for a shader that was not built. The tests check the number of
        // pixels before they index or loop over them, so this cannot pass unnoticed.
        if (!shader)
            return {};
        TemplateUniforms uniforms;
        uniforms.background = colour;
        uniforms.inverseGamma = {gamma, gamma, gamma};
        uniforms.gain = {gain, gain, gain};
        draw(*shader, uniforms);
        return readBytes();
    }
};

using Bytes = std::array<std::uint8_t, 4>;

// A 16-bit level whose exact value lies away from a rounding boundary, so that the two sides' powers,
// which differ in their last bits, cannot decide it. Without gamma both sides form the same product.
bool clearOfHalves(double level) { return std::fabs(level - std::floor(level) - 0.5) > 0.02; }

TEST_F(ShaderEncodings, MonoBitsWritesTheProcessorsHighAndLowBytes)
{
    struct Case {
        float value, gamma, gain;
    };
    // 511.7 / 65535: a low byte above 255.5 must carry into the high byte.
    const Case cases[] = {{0.0f, 1.0f, 1.0f},  {0.25f, 1.0f, 1.0f},  {0.5f, 1.0f, 1.0f},  {511.7f / 65535.0f, 1.0f, 1.0f},
                          {0.7731f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},  {0.3f, 0.45f, 0.9f}, {0.62f, 2.2f, 1.0f}};
    // Both modes must write the same bytes for the same value.
    for (const long mode : {2L, 10L}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " value " + std::to_string(c.value));
            // The level before rounding, computed in double precision: value to the power gamma,
            // times gain, on a scale of 65535.
            const double exact = std::pow(double(c.value), double(c.gamma)) * c.gain * 65535.0;
            // Checks the test's own data: a case with gamma or gain must stay clear of a half, or
            // the last bits of the two power functions could round it differently.
            ASSERT_TRUE((c.gamma == 1.0f && c.gain == 1.0f) || clearOfHalves(exact));
            const std::uint16_t level = bitsGunLevel(c.value, c.gamma, c.gain);
            // High byte in red, low byte in green, nothing in blue. For 511.7 rounded to 512 the
            // bytes are 2 and 0, where cutting off the fraction would give 1 and 255.
            const Bytes expected{std::uint8_t(level >> 8), std::uint8_t(level & 255), 0, 255};
            const auto pixels = drawUniform(mode, {c.value, c.value, c.value}, c.gamma, c.gain);
            ASSERT_EQ(pixels.size(), std::size_t(kEncodingsSide * kEncodingsSide));
            for (const Bytes& pixel : pixels)
                ASSERT_EQ(pixel, expected);
        }
    }
}

TEST_F(ShaderEncodings, ColourBitsWritesHighBytesOnEvenColumnsAndLowBytesOnOdd)
{
    // Three different values, so that exchanged guns would be noticed.
    const std::array<float, 3> colour{0.2f, 0.5f, 0.9137f};
    for (const long mode : {3L, 11L}) {
        SCOPED_TRACE(mode);
        const auto pixels = drawUniform(mode, colour);
        ASSERT_EQ(pixels.size(), std::size_t(kEncodingsSide * kEncodingsSide));
        for (int column = 0; column < kEncodingsSide; ++column) {
            Bytes expected{0, 0, 0, 255};
            for (int gun = 0; gun < 3; ++gun) {
                const std::uint16_t level = colourBitsGunLevel(colour[std::size_t(gun)], 1.0f, 1.0f);
                // One level is spread over two neighbouring columns: a level of 1000 puts 3 on the
                // even column and 232 on the odd one, as 3 * 256 + 232 = 1000.
                expected[std::size_t(gun)] = std::uint8_t(column % 2 == 0 ? level >> 8 : level & 255);
            }
            // The pattern depends on the column, so a single row, the fourth, is compared.
            EXPECT_EQ(pixels[std::size_t(3 * kEncodingsSide + column)], expected) << "column " << column;
        }
    }
}

TEST_F(ShaderEncodings, BitStealingWritesTheProcessorsBytes)
{
    // 0.5 lies exactly between two steps in both modes; both sides round it away from zero.
    for (const int mode : {4, 5}) {
        for (const float value : {0.0f, 0.5f, 0.1234f, 0.3333f, 0.77f, 1.0f}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " value " + std::to_string(value));
            const RGBBytes bytes = bitStealingBytes(value, mode);
            // The input is grey, but the encoder gives a byte for each gun and they need not be
            // equal, so each is compared by itself.
            const Bytes expected{bytes[0], bytes[1], bytes[2], 255};
            const auto pixels = drawUniform(mode, {value, value, value});
            ASSERT_EQ(pixels.size(), std::size_t(kEncodingsSide * kEncodingsSide));
            for (const Bytes& pixel : pixels)
                ASSERT_EQ(pixel, expected);
        }
    }
}

TEST_F(ShaderEncodings, DitheringAveragesToTheIntendedLevelOverEachBlock)
{
    // Each dithered mode with the side of the block over which its mean must come out right.
    const std::pair<long, int> modes[] = {{6, 2}, {7, 4}, {8, 8}};
    for (const auto& [mode, block] : modes) {
        for (const float value : {0.3f, 0.5f, 0.618f, 0.0421f}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " value " + std::to_string(value));
            const auto pixels = drawUniform(mode, {value, value, value});
            ASSERT_EQ(pixels.size(), std::size_t(kEncodingsSide * kEncodingsSide));
            // The 16-bit level expressed in steps of the high byte, fraction included. For 0.3
            // this is 76.8, so the pixels may be 76 or 77, and three of four at 77 give a 2 x 2
            // block a mean of 76.75.
            const double intended = double(value) * 65535.0 / 256.0;
            const int base = int(std::floor(intended));
            bool dithered = false;
            for (int top = 0; top < kEncodingsSide; top += block) {
                for (int left = 0; left < kEncodingsSide; left += block) {
                    double sum = 0.0;
                    for (int row = top; row < top + block; ++row) {
                        for (int column = left; column < left + block; ++column) {
                            const Bytes& pixel = pixels[std::size_t(row * kEncodingsSide + column)];
                            ASSERT_TRUE(pixel[0] == base || pixel[0] == base + 1) << int(pixel[0]);
                            // The field is grey, so the three guns have to be dithered alike;
                            // otherwise single pixels would take on a tint.
                            EXPECT_EQ(pixel[1], pixel[0]);
                            EXPECT_EQ(pixel[2], pixel[0]);
                            // Notes whether a pixel differs from the top left one of its block,
                            // which shows that both levels were in fact mixed.
                            dithered = dithered || pixel[0] != pixels[std::size_t(top * kEncodingsSide + left)][0];
                            sum += pixel[0];
                        }
                    }
                    // The mean of a block moves in steps of 1 / (block * block), so the nearest
                    // one can be half a step away: 0.125 for a block of 2, about 0.008 for one of
                    // 8. The small extra allows for rounding.
                    EXPECT_NEAR(sum / (block * block), intended, 0.5 / (block * block) + 1e-3);
                }
            }
            // A flat field is accepted only where the intended level is within half a step of a
            // whole number. That is so for 0.5, whose level of 127.998 may be shown as 128
            // throughout.
            EXPECT_TRUE(dithered || std::fabs(intended - std::round(intended)) < 0.5 / (block * block));
        }
    }
}

}  // namespace
}  // namespace tp::test
