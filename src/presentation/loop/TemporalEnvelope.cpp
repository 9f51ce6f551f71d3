/*
 * Works out how strongly the events show on each frame of a faded presentation. The fit comes
 * first: it rounds the envelope to whole frames and lengthens the presentation if needed; the gain
 * is then computed frame by frame from the fitted envelope, with the same frame duration. Nothing
 * is kept between calls.
 */
#include "presentation/loop/TemporalEnvelope_p.h"

#include <cmath>
#include <numbers>

namespace tp {

double temporalEnvelopeLength(std::int32_t type, double plateau, double ramp)
{
    switch (type) {
    case 2: return plateau;
    // Three sigma on each side, where the Gaussian has fallen to exp(-4.5), about 0.011.
    case 3: return plateau + 6.0 * ramp;
    case 4:
    case 5: return plateau + 2.0 * ramp;
    default: return 0.0;
    }
}

EnvelopeFit fitTemporalEnvelope(std::int32_t type, double plateau, double ramp, double frameDuration,
                                double wholeDuration)
{
    EnvelopeFit fit;
    fit.envelope.type = type;
    fit.envelope.plateau = plateau;
    fit.envelope.ramp = ramp;
    fit.envelope.gaussianDenominator = ramp != 0.0 ? float(2.0 * ramp * ramp) : 0.0f;
    const double length = temporalEnvelopeLength(type, plateau, ramp);
    const double rounded = std::round(length / frameDuration) * frameDuration;
    if (rounded > wholeDuration) {
        const double shift = (rounded - wholeDuration) / 2.0;
        wholeDuration = rounded;
        // Type 4 with a plateau of 0.5 s and ramps of 0.1 s at 0.01 s a frame is 70 frames long;
        // events of 0.5 s then move by 10 frames.
        fit.shiftFrames = std::lround(shift / frameDuration);
    }
    fit.envelope.wholeDuration = wholeDuration;
    return fit;
}

float temporalEnvelopeGain(const TemporalEnvelope& envelope, unsigned n, double frameDuration,
                           float current)
{
    const std::int32_t type = envelope.type;
    if (type == 0 || type > 5 || type < 0)
        return current;
    if (type == 1)
        return 1.0f;
    const float t = float((n + 0.5) * frameDuration);
    const float u = float(t - envelope.wholeDuration / 2.0);
    const double h = envelope.plateau / 2.0;
    const double r = envelope.ramp;
    const double a = std::fabs(u);
    if (a <= h)
        return 1.0f;
    // Signed distance from the nearer plateau edge, negative before the plateau.
    const float v = u < 0 ? float(u + h) : float(u - h);
    switch (type) {
    case 2: return 0.0f;
    case 3:
        return envelope.gaussianDenominator != 0.0f ? std::exp(-v * v / envelope.gaussianDenominator)
                                                     : 0.0f;
    case 4:
        // Also catches a ramp of 0 before the division by r below, as a is already greater than h.
        if (a >= h + r)
            return 0.0f;
        return u < 0 ? float((u + r + h) / r) : float(1.0 - (u - h) / r);
    default:
        if (a >= h + r)
            return 0.0f;
        return float((std::cos(2.0 * std::numbers::pi * v / (2.0 * r)) + 1.0) / 2.0);
    }
}

}  // namespace tp
