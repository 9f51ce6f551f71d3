#pragma once
// Pink (1/f) noise one sample at a time, for synthesised sounds: the row-summing method, in which
// n rows of random values are summed and row k is drawn anew every 2^(k+1) samples, one row per
// sample, plus a white value of its own. The random values come from one process-wide linear
// congruential generator that starts at the same seed in every process and is never reseeded, so
// successive noises differ while a fresh process repeats them. Used from the main thread only.
//
// (Pink-noise images, filtered through a two-dimensional Fourier transform, are another matter:
// see stimuli/generators/PinkNoise.h.)

#include <cstdint>

namespace tp {

// The state of one generator, owned by its caller.
struct PinkNoise {
    static constexpr int kMaxRows = 30;
    std::int32_t rows[kMaxRows] = {};
    std::int32_t runningSum = 0;  // the sum of the used rows
    std::int32_t index = 0;       // sample counter, kept within indexMask
    std::int32_t indexMask = 0;   // 2^n - 1
    float scale = 0.0f;           // 1 / ((n + 1) 2^23)
};

// Advances the process-wide seed (x 196314165 + 907633515, modulo 2^32) and answers it.
std::uint32_t GenerateRandomNumber();

// Prepares a generator of n rows (held to 1..30).
void InitializePinkNoise(PinkNoise* generator, int rows);

// The generator's next sample, in [-1, 1).
float GeneratePinkNoise(PinkNoise* generator);

}  // namespace tp
