#pragma once
// The random numbers of one fitting pipeline: the C library's additive generator (the sequence
// random() gives after srandom(seed)) in a state of its own, so a pipeline on the analysis thread
// neither disturbs nor depends on anyone else's draws, and a seed reproduces a bootstrap exactly.

#include "model/numerics/SeededRandom.h"

namespace tp {

class FitRandom {
public:
    explicit FitRandom(unsigned int seed);
    FitRandom(const FitRandom&) = delete;
    FitRandom& operator=(const FitRandom&) = delete;

    // Uniform in [0, 2^31 - 1], like random().
    long random();
    // mean + sd x a standard normal deviate (polar method; the second deviate of a pair is kept
    // for the next call).
    float randg(float mean, float sd);

private:
    SeededRandom generator;
    bool hasSpare = false;
    float spare = 0.0f;
};

}  // namespace tp
