#pragma once
// The temporal envelope of a presentation: a plateau of D seconds with flanks of sigma seconds,
// centred on the middle of the presentation, whose gain fades the events against the clear colour.
//
// Types: 0 none (the gain is left as it was), 1 no modulation, 2 square, 3 Gaussian flanks,
// 4 linear ramps, 5 raised-cosine ramps; any other type leaves the gain as it was.

#include <cstdint>

namespace tp {

struct TemporalEnvelope {
    std::int32_t type = 0;
    double plateau = 0.0;            // D, seconds
    double ramp = 0.0;               // sigma, seconds
    double wholeDuration = 0.0;      // of the presentation, seconds
    float gaussianDenominator = 0.0f;  // 2 sigma^2, 0 when sigma is 0
};

// The envelope's own length: D for type 2, D + 6 sigma for type 3, D + 2 sigma for 4 and 5, else 0.
double temporalEnvelopeLength(std::int32_t type, double plateau, double ramp);

// Fits the presentation to its envelope. The envelope length is rounded to whole frames; when it is
// longer than the events' whole duration, the presentation takes its length and the events are
// centred in it by shiftFrames frames.
struct EnvelopeFit {
    TemporalEnvelope envelope;
    long shiftFrames = 0;
};
EnvelopeFit fitTemporalEnvelope(std::int32_t type, double plateau, double ramp, double frameDuration,
                                double wholeDuration);

// The gain at frame n (measured at the frame's middle); current is what types 0 and above 5 keep.
float temporalEnvelopeGain(const TemporalEnvelope& envelope, unsigned n, double frameDuration,
                           float current);

}  // namespace tp
