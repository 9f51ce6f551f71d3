#pragma once
// Simplex noise in one to four dimensions: smooth, deterministic, values within about -1..1.
// Lattice gradients come from one fixed permutation, so a point always gives the same value.

namespace tp {

float simplexNoise(float x);
float simplexNoise(float x, float y);
float simplexNoise(float x, float y, float z);
float simplexNoise(float x, float y, float z, float w);

}  // namespace tp
