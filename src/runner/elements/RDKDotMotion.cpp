#include "runner/elements/RDKDotMotion.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tp {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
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

}  // namespace

float outwardDirection(float x, float y)
{
    return float(lroundf(std::atan2(y, x) * kDegreesPerRadian + 360.0f) % 360);
}

void placeDotAtRandom(DOTElement& dot, int halfZone)
{
    if (halfZone <= 0)
        return;
    const long span = 2L * halfZone;
    dot.x = float(random() % span - halfZone);
    dot.y = float(random() % span - halfZone);
}

void updateRDKDotsList(DOTElement* dots, std::uint32_t count, const RDKFrameMotion& m)
{
    const long H = m.halfZone;
    const long h = m.halfHole;
    const float fH = float(H);
    const float H2 = float(H * H);
    const float h2 = float(h * h);
    const bool radial = m.motionType == DotMotionType::Radial;
    const bool angular = m.motionType == DotMotionType::Angular;
    const bool uniform = m.motionType == DotMotionType::Uniform;
    const int L = m.lifetimeFrames;

    // A speed that varies in time is the same for every dot of the frame.
    float frameStep = 0.0f;
    if (m.speed && m.speedFrames > 0) {
        frameStep = perFrameValue(m.speed, m.speedFrames, m.frame) * m.frameDuration;
        if (!uniform && m.inward)
            frameStep = -frameStep;
    }
    const bool hasDirection = m.direction && m.directionFrames > 0;
    const float frameDirection = hasDirection ? perFrameValue(m.direction, m.directionFrames, m.frame) : 0.0f;

    for (std::uint32_t i = 0; i < count; ++i) {
        DOTElement& dot = dots[i];
        const bool signal = i < m.signalDots;
        if (m.nbTextures > 1)
            dot.frameIndex = (dot.frameIndex + 1) % m.nbTextures;

        if (L != -1 && dot.lifetime == 0) {
            renew(dot, m.halfZone, radial && signal);
            dot.lifetime = std::uint32_t(L - 1);
        } else {
            dot.lifetime = std::uint32_t(std::int32_t(dot.lifetime) - 1);
        }

        const float s = m.speed && m.speedFrames > 0 ? frameStep : dot.step;
        float theta = hasDirection ? frameDirection : dot.signalDirection;
        if (!signal)
            theta = dot.randomDirection;
        if (angular && signal)
            dot.signalDirection = float(lroundf(std::atan2(dot.y, dot.x) * kDegreesPerRadian + 270.0f) % 360);

        const float radians = theta * kRadiansPerDegree;
        const float c = std::cos(radians);
        const float sn = std::sin(radians);
        dot.x += s * c;
        dot.y += s * sn;

        bool left = false;
        if (m.zoneShape == DotZoneShape::Square) {
            const float ax = std::fabs(dot.x);
            const float ay = std::fabs(dot.y);
            const bool outside = ax >= fH || ay >= fH;
            dot.hidden = outside || (ax <= float(h) && ay <= float(h));
            left = outside || (radial && ax <= kRadialArrival && ay <= kRadialArrival);
        } else if (m.zoneShape == DotZoneShape::Disk) {
            const float r2 = dot.x * dot.x + dot.y * dot.y;
            const bool outside = r2 >= H2;
            dot.hidden = outside || r2 <= h2;
            left = outside || (radial && r2 <= kRadialArrival);
        }

        if (left) {
            if (uniform && m.zoneShape == DotZoneShape::Square) {
                if (dot.x > fH)
                    dot.x -= 2.0f * fH;
                else if (dot.x < -fH)
                    dot.x += 2.0f * fH;
                if (dot.y > fH)
                    dot.y -= 2.0f * fH;
                else if (dot.y < -fH)
                    dot.y += 2.0f * fH;
            } else if (uniform) {
                // Through the centre along the motion: the component along it changes sign.
                const float a = dot.x * c + dot.y * sn;
                const float b = dot.y * c - dot.x * sn;
                dot.x = -a * c - b * sn;
                dot.y = -a * sn + b * c;
            } else if (radial || angular) {
                renew(dot, m.halfZone, radial && signal);
            }
            dot.hidden = 1;
        }
        if (L == 0)
            dot.hidden = 1;
    }
}

void updateRDKDotSets(RDKDotsSet* sets, std::uint32_t count, float frameDuration, std::uint32_t frame)
{
    for (std::uint32_t n = 0; n < count; ++n) {
        RDKDotsSet& set = sets[n];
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

        RDKFrameMotion m;
        m.signalDots = signal > 0.0f ? std::uint32_t(signal) : 0;
        m.halfZone = motion.halfZone;
        m.halfHole = motion.halfHole;
        m.zoneShape = motion.zoneShape;
        m.lifetimeFrames = motion.lifetimeFrames;
        m.motionType = motion.motionType;
        m.nbTextures = set.element.nbTextures;
        m.frameDuration = frameDuration;
        m.frame = frame;
        m.direction = motion.direction.empty() ? nullptr : motion.direction.data();
        m.directionFrames = std::uint32_t(motion.direction.size());
        m.speed = motion.speed.empty() ? nullptr : motion.speed.data();
        m.speedFrames = std::uint32_t(motion.speed.size());
        m.inward = motion.inward;
        updateRDKDotsList(set.dotsList.data(), allocated, m);
    }
}

}  // namespace tp
