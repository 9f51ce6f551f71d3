#pragma once
// The spectrum of a sound's samples for the plots of the tone generators.

#include <memory>

namespace tp {

// The spectrum of the first M samples, M the largest power of two not above count: N = 2M floats
// (N the smallest power of two above count, written to *length first, 0 for a count below 1),
// read as M pairs (real, imaginary). Pair k (1 <= k < M) is the k-th coefficient of the M-point
// discrete Fourier transform (sum of sample m e^(-2 pi i k m / M)) divided by 2M; pair 0 holds the
// zero-frequency coefficient divided by 2M in both places. Pairs M/2 to M - 1 mirror the lower
// half. Null (logged) when count is below 1 or the memory or the transform cannot be had.
std::unique_ptr<float[]> realFFT(const float* samples, int count, int* length);

}  // namespace tp
