#pragma once
// The motion of random-dot sets: where a dot is placed when it is started or renewed, and how every
// dot of every set advances by one frame. The per-frame functions only do arithmetic and draw from
// the process's pseudo-random generator (random()); they allocate nothing.

#include "presentation/payloads/ElementSets.h"

#include <cstdint>

namespace tp {

// Degrees in a radian, as the dot sets turn their angles.
inline constexpr float kDotDegreesPerRadian = 57.29578f;

// The outward direction of a place, whole degrees in [0, 360).
float outwardDirection(float x, float y);

// A random place on the whole pixels from -halfZone to halfZone - 1 on each axis (x drawn first);
// a half size of 0 or less leaves the dot where it is.
void placeDotAtRandom(DOTElement& dot, int halfZone);

// What one frame of one set needs besides its dots.
struct RDKFrameMotion {
    std::uint32_t signalDots = 0;  // the first signalDots dots are signal dots, the others noise
    int halfZone = 0;              // half aperture, whole pixels
    int halfHole = 0;              // half hole, whole pixels
    long zoneShape = 0;            // DotZoneShape
    int lifetimeFrames = -1;       // -1: unlimited
    long motionType = 0;           // DotMotionType
    std::uint32_t nbTextures = 0;
    float frameDuration = 0.0f;    // seconds
    std::uint32_t frame = 0;       // index into the per-frame arrays
    const float* direction = nullptr;  // degrees per frame, or none
    std::uint32_t directionFrames = 0;
    const float* speed = nullptr;      // pixels per second per frame, or none
    std::uint32_t speedFrames = 0;
    bool inward = false;  // radial inward or angular anticlockwise (read with a speed array)
};

// Advances count dots by one frame: texture stepping, lifetime renewal, the move, and the wrap,
// mirror or renewal of a dot that left the aperture (hidden on that frame).
void updateRDKDotsList(DOTElement* dots, std::uint32_t count, const RDKFrameMotion& motion);

// The per-frame update of the sets of one random-dot record: dot count and coherence of the frame,
// then every allocated dot of each set. The frame loop calls it between frames, after drawing.
void updateRDKDotSets(RDKDotsSet* sets, std::uint32_t count, float frameDuration, std::uint32_t frame);

}  // namespace tp
