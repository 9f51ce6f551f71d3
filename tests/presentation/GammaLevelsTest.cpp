// The Color Bits++/Bits# levels read from a table of steps must be the scalar formula's for every
// luminance: checked on a dense sweep of all positive floats, at every step and one pattern on each
// side of it, at the ends of the float range, and through the conversion for the luminances the
// table leaves to the formula (zero, negative, NaN, infinite).

#include "presentation/textures/BitsEncoding.h"
#include "presentation/textures/GammaLevels.h"
#include "presentation/textures/TexelConversion.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tp {
namespace {

struct GammaGain {
    float gamma, gain;
};

const GammaGain kTabled[] = {
    {2.2f, 1.0f}, {0.45f, 0.93f}, {1.8f, 1.07f}, {3.0f, 0.8f}, {2.0f, 1.0f}, {2.4f, 1.5f},
    {8.0f, 1.0f}, {0.1f, 1.0f},   {2.2f, 1e-3f}, {1.0001f, 1.0f}, {0.25f, 2.0f},
};

float fromPattern(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

TEST(GammaLevels, TableGivesTheFormulasLevelForEveryPositiveLuminance)
{
    for (const GammaGain& c : kTabled) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " gain " << c.gain);
        const std::unique_ptr<GammaLevelTable> table = GammaLevelTable::make(c.gamma, c.gain);
        ASSERT_TRUE(table);
        int mismatches = 0;
        const auto check = [&](std::uint32_t pattern) {
            const float L = fromPattern(pattern);
            const std::uint16_t expected = colourBitsGunLevel(L, c.gamma, c.gain);
            if (table->level(L) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "L " << L << " (0x" << std::hex << pattern << std::dec << "): " << table->level(L)
                              << " instead of " << expected;
        };
        for (std::uint32_t step : table->steps())
            for (std::uint32_t pattern : {step - 1, step, step + 1})
                check(pattern);
        for (std::uint32_t pattern = 1; pattern <= 0x7F7FFFFFu - 4099; pattern += 4099)
            check(pattern);
        for (float L : {FLT_TRUE_MIN, 2 * FLT_TRUE_MIN, FLT_MIN, 0.5f, 1.0f, std::nextafter(1.0f, 0.0f),
                        std::nextafter(1.0f, 2.0f), 2.0f, 1e30f, std::nextafter(FLT_MAX, 0.0f), FLT_MAX})
            check(std::bit_cast<std::uint32_t>(L));
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(GammaLevels, NoTableWhereTheLevelIsNotARisingStepFunction)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GammaGain refused[] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {-2.2f, 1.0f}, {nan, 1.0f}, {inf, 1.0f},
                                 {2.2f, 0.0f}, {2.2f, -1.0f}, {2.2f, nan}, {2.2f, inf}, {1e-5f, 1.0f},
                                 {0.01f, 2.0f}};  // the last steps by hundreds between subnormals
    for (const GammaGain& c : refused)
        EXPECT_FALSE(GammaLevelTable::make(c.gamma, c.gain)) << c.gamma << " " << c.gain;
}

// An image large enough for the conversion to read its levels from tables: every step of each gun
// with the patterns around it, a dense sweep of the positive floats, and the luminances the tables
// leave to the formula. The guns' gammas take both ways of finding a luminance's segment: from the
// window of segments (the steps of 2.2, 2.0, 0.535 and 8 lie within it, those of 2.2 and 0.535
// filling it) and from the full list (0.45 and 0.53 step over more segments).
TEST(GammaLevels, ColourBitsConversionReadsTheTablesBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        BitsGamma gamma;
        bool windowed[3];
    };
    const Case cases[] = {{{{2.2f, 2.0f, 0.45f}, {1.0f, 0.9f, 1.1f}}, {true, true, false}},
                          {{{0.535f, 0.53f, 8.0f}, {1.0f, 1.0f, 1.0f}}, {true, false, true}}};
    for (const Case& c : cases) {
        const BitsGamma& gamma = c.gamma;
        SCOPED_TRACE(testing::Message() << "gammas " << gamma.gamma[0] << " " << gamma.gamma[1] << " " << gamma.gamma[2]);
        std::vector<float> luminances[3];
        for (int gun = 0; gun < 3; ++gun) {
            const std::unique_ptr<GammaLevelTable> table = GammaLevelTable::make(gamma.gamma[gun], gamma.gain[gun]);
            ASSERT_TRUE(table);
            EXPECT_EQ(table->view().window != nullptr, c.windowed[gun]) << "gun " << gun;
            for (std::uint32_t step : table->steps())
                for (std::uint32_t pattern : {step - 1, step, step + 1})
                    luminances[gun].push_back(fromPattern(pattern));
            for (std::uint32_t pattern = 1 + 1024 * std::uint32_t(gun); pattern <= 0x7F7FFFFFu - 4099; pattern += 4099)
                luminances[gun].push_back(fromPattern(pattern));
            for (float L : {-0.0f, -0.5f, -2.0f, -FLT_TRUE_MIN, nan, -nan, inf, -inf, FLT_TRUE_MIN, FLT_MAX})
                luminances[gun].push_back(L);
        }
        const std::size_t n = std::max({luminances[0].size(), luminances[1].size(), luminances[2].size()});
        const unsigned width = 1024, height = unsigned((n + width - 1) / width);
        const std::size_t pixels = std::size_t(width) * height;
        ASSERT_GE(pixels, std::size_t(256 * 256));
        std::vector<float> planes(4 * pixels, 1.0f);
        for (int gun = 0; gun < 3; ++gun)
            for (std::size_t i = 0; i < pixels; ++i)
                planes[std::size_t(gun) * pixels + i] = luminances[gun][i % luminances[gun].size()];

        TexelRecipe recipe;
        recipe.chromaticMode = 3;
        recipe.contrastType = kContrastTypeCustom;  // the luminance is the plane's value, 0 the background
        recipe.gamma = gamma;
        const float m[3] = {0.25f, 0.5f, 0.75f};
        recipe.m = m;
        std::vector<std::uint16_t> expected(3 * pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            for (int gun = 0; gun < 3; ++gun) {
                const float value = planes[std::size_t(gun) * pixels + i];
                const float L = value == 0.0f ? m[gun] : value;
                expected[3 * i + std::size_t(gun)] = colourBitsGunLevel(L, gamma.gamma[gun], gamma.gain[gun]);
            }
        std::vector<std::uint8_t> texels(texelBufferBytes(3, width, height));
        // On every instruction set compiled in that this processor has.
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            SCOPED_TRACE(hwy::TargetName(target));
            hwy::SetSupportedTargetsForTest(target);
            convertToTexels(planes.data(), width, height, recipe, texels.data());
            int mismatches = 0;
            for (std::size_t i = 0; i < pixels; ++i)
                for (int gun = 0; gun < 3; ++gun) {
                    const std::uint16_t got = std::uint16_t(texels[8 * i + 1 + gun] << 8 | texels[8 * i + 5 + gun]);
                    if (got != expected[3 * i + std::size_t(gun)] && ++mismatches <= 5)
                        ADD_FAILURE() << "gun " << gun << " L " << planes[std::size_t(gun) * pixels + i] << ": " << got
                                      << " instead of " << expected[3 * i + std::size_t(gun)];
                }
            EXPECT_EQ(mismatches, 0);
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

}  // namespace
}  // namespace tp
