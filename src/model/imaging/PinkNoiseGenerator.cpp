#include "model/imaging/PinkNoiseGenerator.h"

#include <algorithm>
#include <bit>

namespace tp {
namespace {

std::uint32_t randSeed = 22222;

// A random value in [-2^23, 2^23): the generator's result read as signed, shifted right by 8.
std::int32_t randomTerm()
{
    return std::int32_t(GenerateRandomNumber()) >> 8;
}

}  // namespace

std::uint32_t GenerateRandomNumber()
{
    randSeed = randSeed * 196314165u + 907633515u;
    return randSeed;
}

void InitializePinkNoise(PinkNoise* generator, int rows)
{
    rows = std::clamp(rows, 1, PinkNoise::kMaxRows);
    generator->index = 0;
    generator->indexMask = std::int32_t((1u << rows) - 1u);
    // The divisor is formed as an integer, then made single precision.
    generator->scale = 1.0f / float(std::int64_t(rows + 1) * (std::int64_t(1) << 23));
    std::fill(generator->rows, generator->rows + rows, 0);
    generator->runningSum = 0;
}

float GeneratePinkNoise(PinkNoise* generator)
{
    generator->index = (generator->index + 1) & generator->indexMask;
    if (generator->index != 0) {
        const int k = std::countr_zero(std::uint32_t(generator->index));
        const std::int32_t r = randomTerm();
        // At most 31 terms of 24 bits: the sums stay well inside 32 bits.
        generator->runningSum += r - generator->rows[k];
        generator->rows[k] = r;
    }
    const std::int32_t sum = generator->runningSum + randomTerm();
    return float(sum) * generator->scale;
}

}  // namespace tp
