#pragma once
// The spatial envelopes that window an element (hard edge or Gaussian, circular or square,
// oriented, with an aspect ratio), and the mask element made of an envelope alone. Lengths are in
// pixels, orientations in degrees.

#include "stimuli/generators/ElementBuffer.h"

namespace tp {

// Envelope type codes.
enum EnvelopeType : int {
    FullFieldEnvelope = -1,  // no envelope: plane 1 is 1 everywhere
    GaussianEnvelope = 0,
    HardEdgeEnvelope = 1,    // any other code leaves the envelope at zero
};

// Envelope shape codes.
enum EnvelopeShape : int {
    SquareShape = 0,
    CircularShape = 1,
};

// One envelope's parameters, in the order the generators take them.
struct EnvelopeSpec {
    float radius = 0.0f;  // pixels; a Gaussian of radius > 0 is flat inside it
    float sigma = 0.0f;   // pixels; 0 gives the hard-edge limit of a Gaussian
    float orientation = 0.0f;
    float aspectRatio = 1.0f;
    int type = FullFieldEnvelope;
    int shape = CircularShape;
};

// Writes the envelope of a w x h element into destination (w·h values), reading r from
// radiusPlane. Answers destination; null (logged) for a missing array or an invalid size. A type
// other than Gaussian or hard edge writes nothing.
float* EnvelopeElement(float* destination, const float* radiusPlane, int w, int h, float radius, float sigma,
                       float orientation, float aspectRatio, int type, int shape);

// The earlier form, kept for elements made with it: the same envelope, except that the square
// Gaussian is the mean of the two one-dimensional Gaussians instead of their product.
void OldEnvelopeElement(float* destination, const float* radiusPlane, int w, int h, float radius, float sigma,
                        float orientation, float aspectRatio, int type, int shape);

// An element holding only an envelope: plane 0 is the envelope (zero for a full field), plane 1 is
// 1 everywhere. unusedCode is accepted for the callers' argument order (they pass the carrier wave).
ElementBuffer MaskElement(int w, int h, float radius, float sigma, float orientation, float aspectRatio,
                          int unusedCode, int type, int shape);

// Finishes an element whose carrier is in plane 0: with an envelope, plane 1 receives it and plane
// 0 is multiplied by it; for a full field plane 1 is 1 everywhere. radiusPlane may be null for a
// full field.
void applyEnvelope(ElementBuffer& element, const float* radiusPlane, const EnvelopeSpec& envelope);

}  // namespace tp
