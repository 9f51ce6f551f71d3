// Every chromatic mode, contrast type and texture mode of the texel conversion, on fixed images whose
// texels were recorded before the conversion was vectorised and spread over threads: the bytes must
// stay exactly those (a digest per combination, in tests/fixtures/presentation/texel-digests.txt).

#include "presentation/textures/TexelConversion.h"

#include "model/numerics/ParallelWork.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tp {
namespace {

// An odd-sized image (partial dither blocks, vector tails) wider than one vector register and
// taller than a few rows: a smooth pattern from -1.3 to 1.3 with the values the conversion treats
// specially planted at fixed places (background marker, zero, range ends, NaN, infinities).
struct ReferenceImage {
    unsigned width;
    unsigned height;
    std::vector<float> planes;  // three colour planes (the first alone for single-plane types), alpha

    explicit ReferenceImage(unsigned width = 131, unsigned height = 37) : width(width), height(height)
    {
        const std::size_t n = std::size_t(width) * height;
        planes.resize(4 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const float column = float(i % width), row = float(i / width);
            for (int plane = 0; plane < 3; ++plane)
                planes[std::size_t(plane) * n + i] =
                    1.3f * std::sin(0.11f * column + 0.37f * row + 1.7f * float(plane)) *
                    std::cos(0.05f * row - 0.03f * column);
            planes[3 * n + i] = -0.25f + 1.5f * float((i * 7919) % 1000) / 1000.0f;
        }
        const float specials[] = {-2.0f, 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.0e-40f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1.0001f, 3.0f, -3.0f};
        std::size_t at = 5;
        for (int plane = 0; plane < 4; ++plane)
            for (float value : specials) {
                planes[std::size_t(plane) * n + at % n] = value;
                at += 97;
            }
        // A whole 8 x 8 block of background markers and one of zeros.
        for (unsigned row = 16; row < 24; ++row)
            for (unsigned column = 0; column < 16; ++column)
                planes[std::size_t(row) * width + column] = column < 8 ? -2.0f : 0.0f;
    }
};

std::uint64_t digest(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// One line per combination: chromatic mode, contrast type, texture mode, digest of the texels,
// overflow count and the bits of the first overflowing value.
std::vector<std::string> digestLines(const ReferenceImage& image)
{
    const float c1[3] = {0.9f, 0.7f, 0.4f};
    const float c2[3] = {0.3f, 0.6f, 0.8f};
    const float m[3] = {0.5f, 0.45f, 0.55f};
    std::vector<std::string> lines;
    for (long mode : {0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 10L, 11L})
        for (long type = 1; type <= 5; ++type)
            for (int textureMode = -1; textureMode <= 5; ++textureMode) {
                TexelRecipe recipe;
                recipe.chromaticMode = mode;
                recipe.contrastType = type;
                recipe.gamma = BitsGamma{{2.2f, 1.0f, 0.45f}, {1.0f, 0.9f, 1.1f}};
                recipe.c1 = c1;
                recipe.c2 = c2;
                recipe.m = m;
                recipe.textureMode = textureMode;
                recipe.alpha = 0.8f;
                std::vector<std::uint8_t> texels(texelBufferBytes(mode, image.width, image.height), 0xA5);
                const TexelConversionResult result =
                    convertToTexels(image.planes.data(), image.width, image.height, recipe, texels.data());
                lines.push_back(std::to_string(mode) + " " + std::to_string(type) + " " +
                                std::to_string(textureMode) + " " + std::to_string(digest(texels)) + " " +
                                std::to_string(result.overflowCount) + " " +
                                std::to_string(std::bit_cast<std::uint32_t>(result.firstOverflowValue)));
            }
    return lines;
}

// On every instruction set compiled in that this processor has.
TEST(TexelConversionReference, EveryModeGivesTheRecordedBytes)
{
    const QList<QByteArray> recorded = test::testData(QStringLiteral("presentation/texel-digests.txt")).split('\n');
    const ReferenceImage image;
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        const std::vector<std::string> lines = digestLines(image);
        ASSERT_GE(recorded.size(), qsizetype(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], recorded[qsizetype(i)].toStdString())
                << hwy::TargetName(target) << ": mode, type, texture mode as listed";
    }
    hwy::SetSupportedTargetsForTest(0);
}

// An image of many pieces of parallel work: the bytes and the overflow count of the first pieces
// must not depend on how many threads convert them.
TEST(TexelConversionReference, ThreadCountLeavesTheBytes)
{
    const ReferenceImage image(1031, 97);
    setParallelThreadLimit(1);
    const std::vector<std::string> single = digestLines(image);
    setParallelThreadLimit(8);
    const std::vector<std::string> parallel = digestLines(image);
    setParallelThreadLimit(0);
    EXPECT_EQ(single, parallel);
}

}  // namespace
}  // namespace tp
