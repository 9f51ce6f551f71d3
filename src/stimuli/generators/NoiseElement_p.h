#pragma once
// Noise fields (binary, uniform or Gaussian; one- or two-dimensional; white or pink) windowed by an
// envelope (EnvelopeElement.h). Every draw comes from the process-wide random(), so a seed set
// with srandom reproduces the field.

#include "stimuli/generators/ElementBuffer.h"

namespace tp {

// Noise distribution codes; any other code draws Gaussian noise.
enum NoiseType : int {
    BinaryNoise = 0,   // -1 or +1
    UniformNoise = 1,  // in [-1, 1)
    GaussianNoise = 2, // standard normal, not bounded unless filtered pink
};

// Noise dimension codes; any other code leaves the noise at zero.
enum NoiseDimension : int {
    OneDimensionalNoise = 1,  // one draw per column, the same down every row: vertical stripes
    TwoDimensionalNoise = 2,  // one draw per pixel, row by row
};

// Noise colour codes; any non-zero code is pink.
enum NoiseColour : int {
    WhiteNoiseColour = 0,
    PinkNoiseColour = 1,
};

// Pink noise needs a square element (w = h): any other size is refused. unusedCode is accepted for
// the callers' argument order. Null (logged) for an invalid size, when memory cannot be had, or
// when pink noise cannot be made ("colored noise could not be generated!").
ElementBuffer NoiseElement(int w, int h, int noiseType, int noiseDimension, int noiseColour, int unusedCode,
                           float envelopeRadius, float envelopeSigma, float envelopeOrientation,
                           float envelopeAspectRatio, int envelopeType, int envelopeShape);

}  // namespace tp
