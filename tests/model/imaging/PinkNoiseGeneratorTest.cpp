// The pink-noise generator of synthesised sounds: its process-wide random sequence, the rows it
// sums and how often each is drawn anew, and the range of its samples.

#include "model/imaging/PinkNoiseGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

// Every test runs in a process of its own, so this one sees the sequence from its start.
TEST(PinkNoiseGenerator, AFreshProcessStartsTheSameSequence)
{
    // The first sample sums the new row 0 and a white value: the first two draws, 4009202705 and
    // 2593574640 read as signed and shifted by 8 bits.
    PinkNoise generator;
    InitializePinkNoise(&generator, 12);
    EXPECT_FLOAT_EQ(generator.scale, 1.0f / 109051904.0f);
    EXPECT_FLOAT_EQ(GeneratePinkNoise(&generator), (-1116268.0f - 6646066.0f) / 109051904.0f);
    EXPECT_EQ(generator.rows[0], -1116268);
    EXPECT_EQ(generator.runningSum, -1116268);
    EXPECT_EQ(GenerateRandomNumber(), 4225104667u);
}

TEST(PinkNoiseGenerator, RowKIsDrawnEveryTwoToTheKPlusOneSamples)
{
    PinkNoise generator;
    InitializePinkNoise(&generator, 12);
    std::vector<std::vector<int>> changes(12);
    float lowest = 1.0f, highest = -1.0f;
    for (int n = 1; n <= 3 * 4096; ++n) {
        PinkNoise before = generator;
        const float sample = GeneratePinkNoise(&generator);
        lowest = std::min(lowest, sample);
        highest = std::max(highest, sample);
        for (int k = 0; k < 12; ++k)
            if (generator.rows[k] != before.rows[k])
                changes[std::size_t(k)].push_back(n);
        int sum = 0;
        for (int k = 0; k < 12; ++k)
            sum += generator.rows[k];
        ASSERT_EQ(generator.runningSum, sum) << "sample " << n;
    }
    // Row k changes on the samples whose counter, modulo 4096, has k trailing zeros.
    for (const auto& [k, first, period] : {std::tuple{0, 1, 2}, {1, 2, 4}, {11, 2048, 4096}}) {
        SCOPED_TRACE(k);
        const std::vector<int>& at = changes[std::size_t(k)];
        ASSERT_GE(at.size(), 2u);
        EXPECT_EQ(at[0], first);
        for (std::size_t i = 1; i < at.size(); ++i)
            EXPECT_EQ(at[i] - at[i - 1], period);
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_LT(lowest, -0.2f) << "the samples spread over the range";
    EXPECT_GT(highest, 0.2f);
}

}  // namespace
}  // namespace tp
