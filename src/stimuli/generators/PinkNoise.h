#pragma once
// Pink (1/f) filtering of noise images through a two-dimensional Fourier transform.

namespace tp {

// Replaces the n x n image in buffer (row by row) by its 1/f-filtered form: the image is repeated
// periodically over the smallest power-of-two square that holds it, each Fourier coefficient is
// weighted by 1/f (f the distance from the zero frequency, which is removed), and the n x n corner
// of the result is divided by its largest magnitude, which becomes exactly 1. Answers 0, or -1
// (logged) for a size that is not positive or when memory or a transform cannot be had.
int generatePinkNoise(float* buffer, int n);

// The earlier form, which no element uses: count raw random() draws on the smallest power-of-four
// square that holds count samples, filtered the same way without normalisation; the first count
// values of the square, row by row, are written to buffer. Answers 0 or -1 (logged).
int generatePinkNoiseOld(float* buffer, int count);

}  // namespace tp
