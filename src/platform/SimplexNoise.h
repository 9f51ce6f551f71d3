#pragma once
// Simplex noise in one to four dimensions: smooth, deterministic, values within about -1..1.
// Lattice gradients come from one fixed permutation, so a point always gives the same value.

#include <cstdint>
#include <span>

namespace tp {

float simplexNoise(float x);
float simplexNoise(float x, float y);
float simplexNoise(float x, float y, float z);
float simplexNoise(float x, float y, float z, float w);

// The fixed permutation of 0..255 behind the lattice gradients, for other implementations of the
// same noise (the shader library computes pnoise with it).
std::span<const std::uint8_t, 256> simplexPermutation();

}  // namespace tp
