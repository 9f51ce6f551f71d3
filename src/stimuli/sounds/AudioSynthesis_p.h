#pragma once
// Tones and noises for auditory stimuli: a sine tone, or a white or pink noise, under a rectangular
// or Gaussian temporal envelope, at a volume in percent of full scale.

#include <memory>

namespace tp {

struct AudioParameters {
    float duration = 0.0f;       // seconds (the sample count is given apart)
    float volume = 0.0f;         // amplitude in percent of full scale
    unsigned samplingRate = 0;   // samples per second
    int carrierKind = 1;         // 1 tone, 2 noise
    float carrierFrequency = 0.0f;  // Hz
    float tonePhase = 0.0f;      // seconds added to the time before the tone is computed
    int noiseColor = 1;          // 1 white, 2 pink
    int envelopeKind = 1;        // 1 rectangular, 2 Gaussian
    float envelopeWidth = 0.0f;  // seconds: the rectangle's full width, or the Gaussian's sigma
    float envelopeDelay = 0.0f;  // seconds: the envelope's centre
};

namespace AudioCarrier {
constexpr int Tone = 1;
constexpr int Noise = 2;
}  // namespace AudioCarrier
namespace NoiseColor {
constexpr int White = 1;
constexpr int Pink = 2;
}  // namespace NoiseColor
namespace AudioEnvelope {
constexpr int Rectangle = 1;
constexpr int Gaussian = 2;
}  // namespace AudioEnvelope

// count samples of the sound: for sample n, the carrier (sin(2 pi (n + phase fs) f / fs) for a tone,
// 2 (random() 2^-31 - 0.5) for white noise, the next sample of a 12-row pink generator for pink
// noise) times the envelope (exp(-(n - delay fs)^2 / (2 (width fs)^2)) for the Gaussian; 1 where
// |n - delay fs| < width fs / 2, else 0, for the rectangle, which is centred on the delay) times
// volume / 100. Null when count is 0 or the memory cannot be had.
std::unique_ptr<float[]> createAudoStimulus(unsigned count, const AudioParameters& parameters);

}  // namespace tp
