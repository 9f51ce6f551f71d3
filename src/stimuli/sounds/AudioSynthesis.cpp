/*
 * Synthesises a sound in one pass, each sample being carrier times envelope times gain. Times in
 * seconds are first turned into sample counts, so the loop works on sample numbers alone. The
 * caller owns the returned buffer.
 */
#include "stimuli/sounds/AudioSynthesis_p.h"

#include "model/imaging/PinkNoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace tp {
namespace {

constexpr double kTwoPi = 2.0 * 3.141592653589793;
// random() yields 0 to 2^31 - 1, so a scaled draw lies in [0, 1).
constexpr double kRandomScale = 1.0 / 2147483648.0;  // 2^-31
constexpr float kBelowOne = 0x1.fffffep-1f;           // the largest float below 1

}  // namespace

std::unique_ptr<float[]> createAudoStimulus(unsigned count, const AudioParameters& p)
{
    if (count == 0)
        return nullptr;
    std::unique_ptr<float[]> samples(new (std::nothrow) float[count]);
    if (!samples)
        return nullptr;
    const auto fs = float(p.samplingRate);
    // Cycles per sample: 440 Hz at 44100 Hz is about 0.00998.
    const float k = p.carrierFrequency / fs;
    const float phase = p.tonePhase * fs;
    const float centre = fs * p.envelopeDelay;
    const float width = p.envelopeWidth * fs;
    PinkNoise pink;
    const bool isPink = p.carrierKind == AudioCarrier::Noise && p.noiseColor == NoiseColor::Pink;
    // The generator carries state from one sample to the next, so it is set up once, before the
    // loop.
    if (isPink)
        InitializePinkNoise(&pink, 12);
    const float gain = p.volume / 100.0f;
    for (unsigned i = 0; i < count; ++i) {
        const auto n = float(i);
        float s;
        if (p.carrierKind != AudioCarrier::Noise)
            s = float(std::sin(kTwoPi * double(n + phase) * double(k)));
        else if (isPink)
            s = GeneratePinkNoise(&pink);
        else
            // The largest draws would round up to 1 in single precision: noise lies in [-1, 1).
            s = std::min(float(2.0 * (double(random()) * kRandomScale - 0.5)), kBelowOne);
        const float offset = n - centre;
        float envelope;
        if (p.envelopeKind == AudioEnvelope::Gaussian)
            envelope = std::exp(offset * offset / (-2.0f * width * width));
        else
            envelope = std::fabs(offset) < width / 2.0f ? 1.0f : 0.0f;
        // With width 1 s, delay 0 and 44100 Hz, the rectangle passes samples 0 to 22049.
        samples[i] = envelope * s * gain;
    }
    return samples;
}

}  // namespace tp
