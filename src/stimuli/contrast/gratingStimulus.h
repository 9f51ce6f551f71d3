#pragma once
// The grating stimulus: a carrier (linear, radial or angular grating, noise, or a plain mask)
// windowed by an envelope that is full field, hard-edged or Gaussian, square or circular, oriented
// and stretched. It turns its properties into the element generators' arguments and makes the
// float images; the contrast-stimulus base colours them into textures and presents them.
//
// Seven numeric properties, each any parameter form: "CarrierOrientation", "CarrierPhase" and
// "EnvelopOrientation" (degrees), "CarrierSF" (cycles per degree; cycles per turn for the angular
// carrier), "EnvelopRadius" and "EnvelopSigma" (degrees), "EnvelopAspectRatio". A value that varies
// within a presentation is sampled per frame, and frames whose values are all equal share one
// image. The images are square, their side the smallest power of two that holds the envelope.

#include "stimuli/contrast/contrastStimulus_p.h"
#include "stimuli/generators/ElementBuffer.h"

#include <array>
#include <memory>
#include <optional>

namespace tp {

// Property codes of a grating (0 for a missing or unknown name).
namespace GratingCode {
enum CarrierShape : int { Grating = 1, Radial = 2, Angular = 3, Noise = 4, Mask = 5 };
enum CarrierType : int { SquareWave = 1, Sinusoidal = 2 };
enum EnvelopType : int { FullField = 1, HardEdge = 2, Gaussian = 3 };
enum EnvelopShape : int { Square = 1, Circular = 2 };
enum NoiseType : int { Binary = 1, Uniform = 2, GaussianNoise = 3 };
enum NoiseColor : int { White = 1, Pink = 2 };
}  // namespace GratingCode

class gratingStimulus final : public contrastStimulus {
public:
    // The event of a "Visual Stimulus" node, or none when the properties could not make one. A
    // failure while it was set up stays in its fatal error code (logged already).
    static std::unique_ptr<gratingStimulus> createEvent(EventCreation& creation);

    explicit gratingStimulus(EventCreation& creation);

    // Evaluates the grating for the trial (may be null) and makes its image: the one image of a
    // static grating, answered; or one image per frame (frames of equal values sharing one) and
    // null, their texture memory checked against the window's. A grating computed once for the run
    // only has its values evaluated again.
    const float* RecomputeTimeVarying(stimulusTrial* trial) override;

    // The image side for an envelope of radius and sigma (pixels) and aspect ratio: the size the
    // envelope needs (a full field: the display's larger side), and that size rounded up to a
    // power of two (1 for a size of 0 or 1).
    int TrueStimulusSizeWithRadius(float radius, float sigma, float aspectRatio) const;
    int NewStimulusSizeWithRadius(float radius, float sigma, float aspectRatio) const;

    void NSLog() const override;

    // ---- What a test reads ----
    int getCarrierShape() const { return codes.CarrierShape; }
    int getCarrierType() const { return codes.CarrierType; }
    int getEnvelopType() const { return codes.EnvelopType; }
    int getEnvelopShape() const { return codes.EnvelopShape; }
    int getNoiseType() const { return codes.NoiseType; }
    int getNoiseDim() const { return codes.NoiseDim; }
    int getNoiseColor() const { return codes.NoiseColor; }
    float getCarrierSF_PIX() const { return CarrierSF_PIX; }
    float getEnvelopRadius_PIX() const { return EnvelopRadius_PIX; }
    float getEnvelopSigma_PIX() const { return EnvelopSigma_PIX; }

    // The names and codes a grating reads (the noise codes only for a noise carrier).
    struct Codes {
        int CarrierShape = 0;
        int CarrierType = 0;
        int EnvelopType = 0;
        int EnvelopShape = 0;
        int NoiseType = 0;
        int NoiseDim = 0;
        int NoiseColor = 0;
    };

private:
    // The seven numeric parameters in the order of a frame's values: carrier orientation, phase
    // and spatial frequency, envelope radius, sigma, orientation and aspect ratio.
    enum Parameter : std::size_t { Orientation, Phase, Frequency, Radius, Sigma, EnvelopeOrientation, AspectRatio };
    static constexpr std::size_t kParameters = 7;
    using Values = std::array<float, kParameters>;
    // A frame's values and its contrast pair: frames with all nine equal share one image.
    using FrameValues = std::array<float, kParameters + 2>;
    struct NumericParameter {
        const char* key;        // property, and time-varying key
        const char* reportKey;  // of the trial's value in the report entry
        float gratingStimulus::*value;
        std::optional<Dictionary> gratingStimulus::*tag;
        std::vector<float> TimeVaryingStimulus::*samples;
        bool sizing;  // its per-frame values change the image size
    };
    static const NumericParameter (&numericParameters())[kParameters];

    void readNames(const Dictionary& properties);
    void readShaderParameters(const Dictionary& properties);
    // A value in the user's unit as the generators take it: spatial frequency in cycles per pixel
    // (the angular carrier's stays per turn), radius and sigma in pixels, the others unchanged.
    float generatorValue(Parameter parameter, float value) const;
    ElementBuffer generate(const Values& values, int side, std::array<float, 2> contrasts) const;
    const float* makeStaticImage(const Values& values, unsigned frames, std::array<float, 2> contrasts);
    void makeFrameImages(const Values& values, unsigned frames, std::array<float, 2> contrasts);
    FrameValues frameValues(unsigned frame, const Values& trialValues, std::array<float, 2> contrasts) const;

    std::optional<Dictionary> tagCarrierPhase, tagCarrierOrientation, tagCarrierSF_CPD, tagEnvelopAspectRatio,
        tagEnvelopOrientation, tagEnvelopRadius_DEG, tagEnvelopSigma_DEG;
    float CarrierPhase = 0.0f;        // degrees
    float CarrierOrientation = 0.0f;  // degrees
    float CarrierSF_CPD = 0.0f;       // cycles per degree (angular: per turn)
    float EnvelopAspectRatio = 0.0f;
    float EnvelopOrientation = 0.0f;  // degrees
    float EnvelopRadius_DEG = 0.0f;
    float EnvelopSigma_DEG = 0.0f;
    Codes codes;
    float CarrierSF_PIX = 0.0f;  // cycles per pixel
    float EnvelopRadius_PIX = 0.0f;
    float EnvelopSigma_PIX = 0.0f;
    int circularshape = 0;
    int squarewave = 0;
    int hardedge = 0;  // -1 full field, 1 hard edge, 0 Gaussian
};

// The element image of a grating: the generator of the carrier shape (a linear grating for any
// code but radial, angular, noise and mask) with its envelope. Angles in degrees, the spatial
// frequency in cycles per pixel (angular: per turn), radius and sigma in pixels; the noise codes are
// the grating's (1-based). The contrasts take no part in the image. Null when the image cannot be
// made.
ElementBuffer CreateGratingStimulus(int carrierShape, int width, int height, long lightingMode, float contrast1,
                                    float contrast2, float spatialFrequency, float carrierPhase,
                                    float carrierOrientation, float envelopeRadius, float envelopeSigma,
                                    float envelopeOrientation, float aspectRatio, int squarewave, int hardedge,
                                    int circularshape, int noiseType, int noiseDimension, int noiseColour);

}  // namespace tp
