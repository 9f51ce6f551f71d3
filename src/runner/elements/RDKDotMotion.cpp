#include "runner/elements/RDKDotMotion.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tp {

namespace {

constexpr float kDotRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
// A radial dot this close to the centre has arrived: pixels per axis in a square aperture, square
// pixels in a disk.
constexpr float kRadialArrival = 10.0f;

float perFrameValue(const float* values, std::uint32_t frames, std::uint32_t frame)
{
    return values[frame < frames ? frame : frames - 1];
}

// A random place; a radial signal dot then looks outward from it.
void renew(DOTElement& dot, int halfZone, bool radialSignal)
{
    placeDotAtRandom(dot, halfZone);
    if (radialSignal)
        dot.signalDirection = outwardDirection(dot.x, dot.y);
}

// What every dot of one frame of one set is moved by, worked out once for the frame.
struct FrameRules {
    float halfZone = 0.0f;  // pixels
    float halfHole = 0.0f;
    float halfZoneSquared = 0.0f;  // square pixels
    float halfHoleSquared = 0.0f;
    bool radial = false;
    bool angular = false;
    bool uniform = false;
    bool speedOfFrame = false;      // every dot takes the frame's step, not its own
    float frameStep = 0.0f;         // pixels
    bool directionOfFrame = false;  // every signal dot takes the frame's direction, not its own
    float frameDirection = 0.0f;    // degrees
};

inline FrameRules frameRules(const RDKFrameMotion& motion)
{
    FrameRules rules;
    const long halfZone = motion.halfZone;
    const long halfHole = motion.halfHole;
    rules.halfZone = float(halfZone);
    rules.halfHole = float(halfHole);
    rules.halfZoneSquared = float(halfZone * halfZone);
    rules.halfHoleSquared = float(halfHole * halfHole);
    rules.radial = motion.motionType == DotMotionType::Radial;
    rules.angular = motion.motionType == DotMotionType::Angular;
    rules.uniform = motion.motionType == DotMotionType::Uniform;
    // A speed that varies in time is the same for every dot of the frame.
    rules.speedOfFrame = motion.speed && motion.speedFrames > 0;
    if (rules.speedOfFrame) {
        rules.frameStep = perFrameValue(motion.speed, motion.speedFrames, motion.frame) * motion.frameDuration;
        if (!rules.uniform && motion.inward)
            rules.frameStep = -rules.frameStep;
    }
    rules.directionOfFrame = motion.direction && motion.directionFrames > 0;
    if (rules.directionOfFrame)
        rules.frameDirection = perFrameValue(motion.direction, motion.directionFrames, motion.frame);
    return rules;
}

// A time-varying element shows its next texture.
inline void advanceTexture(DOTElement& dot, std::uint32_t nbTextures)
{
    if (nbTextures > 1)
        dot.frameIndex = (dot.frameIndex + 1) % nbTextures;
}

// Counts down the frames the dot has left; a dot at the end of its life starts a new one elsewhere.
inline void ageDot(DOTElement& dot, int lifetimeFrames, int halfZone, bool radialSignal)
{
    if (lifetimeFrames != -1 && dot.lifetime == 0) {
        renew(dot, halfZone, radialSignal);
        dot.lifetime = std::uint32_t(lifetimeFrames - 1);
    } else {
        dot.lifetime = std::uint32_t(std::int32_t(dot.lifetime) - 1);
    }
}

// The direction the dot moves in on this frame, degrees: a noise dot's own random direction, a
// signal dot's the frame's or its own.
inline float headingOf(const DOTElement& dot, const FrameRules& rules, bool signal)
{
    if (!signal)
        return dot.randomDirection;
    return rules.directionOfFrame ? rules.frameDirection : dot.signalDirection;
}

// An angular signal dot moves on next along the circle through its place.
inline void faceAlongCircle(DOTElement& dot)
{
    dot.signalDirection = float(lroundf(std::atan2(dot.y, dot.x) * kDotDegreesPerRadian + 270.0f) % 360);
}

struct Heading {
    float cosine = 1.0f;
    float sine = 0.0f;
};

// Moves the dot by step pixels in the direction of degrees; the direction as cosine and sine.
inline Heading moveDot(DOTElement& dot, float step, float degrees)
{
    const float radians = degrees * kDotRadiansPerDegree;
    const Heading heading{std::cos(radians), std::sin(radians)};
    dot.x += step * heading.cosine;
    dot.y += step * heading.sine;
    return heading;
}

// Hides a dot outside the aperture or inside its hole. True when it has left the aperture, or a
// radial dot has reached the centre: the dot must be brought back.
inline bool checkAperture(DOTElement& dot, const FrameRules& rules, long zoneShape)
{
    if (zoneShape == DotZoneShape::Square) {
        const float ax = std::fabs(dot.x);
        const float ay = std::fabs(dot.y);
        const bool outside = ax >= rules.halfZone || ay >= rules.halfZone;
        dot.hidden = outside || (ax <= rules.halfHole && ay <= rules.halfHole);
        return outside || (rules.radial && ax <= kRadialArrival && ay <= kRadialArrival);
    }
    if (zoneShape == DotZoneShape::Disk) {
        const float r2 = dot.x * dot.x + dot.y * dot.y;
        const bool outside = r2 >= rules.halfZoneSquared;
        dot.hidden = outside || r2 <= rules.halfHoleSquared;
        return outside || (rules.radial && r2 <= kRadialArrival);
    }
    return false;
}

// A dot that left a square aperture comes in again at the opposite side.
inline void wrapInSquare(DOTElement& dot, float halfZone)
{
    if (dot.x > halfZone)
        dot.x -= 2.0f * halfZone;
    else if (dot.x < -halfZone)
        dot.x += 2.0f * halfZone;
    if (dot.y > halfZone)
        dot.y -= 2.0f * halfZone;
    else if (dot.y < -halfZone)
        dot.y += 2.0f * halfZone;
}

// A dot that left a disk comes in again through the centre along its motion: the component of its
// place along the motion changes sign.
inline void mirrorThroughCentre(DOTElement& dot, Heading heading)
{
    const float along = dot.x * heading.cosine + dot.y * heading.sine;
    const float across = dot.y * heading.cosine - dot.x * heading.sine;
    dot.x = -along * heading.cosine - across * heading.sine;
    dot.y = -along * heading.sine + across * heading.cosine;
}

// Brings back a dot that left the aperture, hidden on this frame: a uniform dot wraps or mirrors,
// a radial or angular dot starts again at a random place.
inline void bringBack(DOTElement& dot, const FrameRules& rules, const RDKFrameMotion& motion, Heading heading,
                      bool radialSignal)
{
    if (rules.uniform && motion.zoneShape == DotZoneShape::Square)
        wrapInSquare(dot, rules.halfZone);
    else if (rules.uniform)
        mirrorThroughCentre(dot, heading);
    else if (rules.radial || rules.angular)
        renew(dot, motion.halfZone, radialSignal);
    dot.hidden = 1;
}

}  // namespace

float outwardDirection(float x, float y)
{
    return float(lroundf(std::atan2(y, x) * kDotDegreesPerRadian + 360.0f) % 360);
}

void placeDotAtRandom(DOTElement& dot, int halfZone)
{
    if (halfZone <= 0)
        return;
    const long span = 2L * halfZone;
    dot.x = float(random() % span - halfZone);
    dot.y = float(random() % span - halfZone);
}

void updateRDKDotsList(DOTElement* dots, std::uint32_t count, const RDKFrameMotion& motion)
{
    const FrameRules rules = frameRules(motion);
    for (std::uint32_t i = 0; i < count; ++i) {
        DOTElement& dot = dots[i];
        const bool signal = i < motion.signalDots;
        advanceTexture(dot, motion.nbTextures);
        ageDot(dot, motion.lifetimeFrames, motion.halfZone, rules.radial && signal);
        const float degrees = headingOf(dot, rules, signal);
        if (rules.angular && signal)
            faceAlongCircle(dot);
        const Heading heading = moveDot(dot, rules.speedOfFrame ? rules.frameStep : dot.step, degrees);
        if (checkAperture(dot, rules, motion.zoneShape))
            bringBack(dot, rules, motion, heading, rules.radial && signal);
        if (motion.lifetimeFrames == 0)
            dot.hidden = 1;
    }
}

void updateRDKDotSets(RDKDotsSet* sets, std::uint32_t count, float frameDuration, std::uint32_t frame)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        RDKDotsSet& set = sets[i];
        const RDKDotMotion& motion = set.motion;
        const auto allocated = std::uint32_t(set.dotsList.size());
        if (allocated == 0)
            continue;
        if (!motion.nbdots.empty()) {
            const float shown = perFrameValue(motion.nbdots.data(), std::uint32_t(motion.nbdots.size()), frame);
            set.nbdots = shown > 0.0f ? std::uint32_t(shown) : 0;
        }
        const float coherence = motion.coherence.empty()
                                    ? motion.coherenceValue
                                    : perFrameValue(motion.coherence.data(),
                                                    std::uint32_t(motion.coherence.size()), frame);
        const float signal = std::floor(coherence * float(set.nbdots) / 100.0f);

        RDKFrameMotion frameMotion;
        frameMotion.signalDots = signal > 0.0f ? std::uint32_t(signal) : 0;
        frameMotion.halfZone = motion.halfZone;
        frameMotion.halfHole = motion.halfHole;
        frameMotion.zoneShape = motion.zoneShape;
        frameMotion.lifetimeFrames = motion.lifetimeFrames;
        frameMotion.motionType = motion.motionType;
        frameMotion.nbTextures = set.element.nbTextures;
        frameMotion.frameDuration = frameDuration;
        frameMotion.frame = frame;
        frameMotion.direction = motion.direction.empty() ? nullptr : motion.direction.data();
        frameMotion.directionFrames = std::uint32_t(motion.direction.size());
        frameMotion.speed = motion.speed.empty() ? nullptr : motion.speed.data();
        frameMotion.speedFrames = std::uint32_t(motion.speed.size());
        frameMotion.inward = motion.inward;
        updateRDKDotsList(set.dotsList.data(), allocated, frameMotion);
    }
}

}  // namespace tp
