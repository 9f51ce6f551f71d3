#pragma once
// Linear, radial and angular gratings windowed by an envelope (EnvelopeElement.h). The caller
// converts visual angle to pixels and spatial frequency to cycles per pixel; orientations and
// phases are in degrees. Plane 0 of the result is the carrier times the envelope, plane 1 the
// envelope (1 everywhere for a full field).

#include "stimuli/generators/ElementBuffer.h"

namespace tp {

class CoordinatePlaneCache;

// Carrier wave codes.
enum CarrierWave : int {
    SinusoidalWave = 0,
    SquareWave = 1,  // 1 where the cosine is positive, -1 elsewhere
};

// cos((x cos(o + 90) + y sin(o + 90)) 2 pi frequency + phase): with orientation 0 the carrier
// varies along y only. Null (logged) for an invalid size or when memory cannot be had.
ElementBuffer GratingElement(int w, int h, float frequency, float orientation, float phase, float envelopeRadius,
                             float envelopeSigma, float envelopeOrientation, float envelopeAspectRatio,
                             int carrierWave, int envelopeType, int envelopeShape);

// radial 1: cos(2 pi frequency r + phase), frequency in cycles per pixel. radial 0: an angular
// grating cos(frequency theta + phase), frequency in cycles per turn, rounded to the nearest whole
// number (halves away from zero) so that the pattern closes on itself.
ElementBuffer RadialAngularElement(int w, int h, float frequency, float phase, float envelopeRadius,
                                   float envelopeSigma, float envelopeOrientation, float envelopeAspectRatio,
                                   int carrierWave, int envelopeType, int envelopeShape, int radial);

namespace detail {
// The calling thread's coordinate planes of each generator, for tests and benchmarks.
const CoordinatePlaneCache& gratingElementPlanes();
const CoordinatePlaneCache& radialAngularElementPlanes();
}

}  // namespace tp
