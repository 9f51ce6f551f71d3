// The grating's images for a trial: its values evaluated, then one image, or one per frame with
// frames of equal values sharing one and their texture memory checked as they are made; and the
// dispatch to the element generator of each carrier shape.

#include "stimuli/contrast/gratingStimulus.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/contrast/NumericParameterTable_p.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/GratingElement.h"
#include "stimuli/generators/NoiseElement_p.h"
#include "runner/trial/stimulusTrial.h"

#include <cmath>

namespace tp {

// Passes the values on to the generator of the carrier shape. The two unnamed floats are where the
// contrasts arrive; they are ignored, so the element does not depend on them.
ElementBuffer CreateGratingStimulus(int carrierShape, int width, int height, long lightingMode, float, float,
                                    float spatialFrequency, float carrierPhase, float carrierOrientation,
                                    float envelopeRadius, float envelopeSigma, float envelopeOrientation,
                                    float aspectRatio, int squarewave, int hardedge, int circularshape, int noiseType,
                                    int noiseDimension, int noiseColour)
{
    switch (carrierShape) {
    case GratingCode::Radial:
    case GratingCode::Angular:
        // Both shapes share one generator, whose last argument is 1 for radial and 0 for angular.
        // The carrier orientation is not passed on, so changing it leaves these images the same.
        return RadialAngularElement(width, height, spatialFrequency, carrierPhase, envelopeRadius, envelopeSigma,
                                    envelopeOrientation, aspectRatio, squarewave, hardedge, circularshape,
                                    carrierShape == GratingCode::Radial ? 1 : 0);
    case GratingCode::Noise: {
        // The generator's noise codes start at 0; it takes but does not use the lighting code.
        const int lighting = lightingMode == 1 || lightingMode == 2 ? 1 : 2;
        // The type and colour codes are lowered by one, so code 1 goes in as 0, while the
        // dimension goes in unchanged. Frequency, phase and carrier orientation play no part.
        return NoiseElement(width, height, noiseType - 1, noiseDimension, noiseColour - 1, lighting, envelopeRadius,
                            envelopeSigma, envelopeOrientation, aspectRatio, hardedge, circularshape);
    }
    case GratingCode::Mask:
        // A mask has no carrier, so it takes only the envelope values and the shape flags.
        return MaskElement(width, height, envelopeRadius, envelopeSigma, envelopeOrientation, aspectRatio, squarewave,
                           hardedge, circularshape);
    // Any other code is drawn as a plain grating. The orientation goes in before the phase here,
    // the reverse of this function's own parameters; both are floats, so the compiler would not
    // notice a swap.
    default:
        return GratingElement(width, height, spatialFrequency, carrierOrientation, carrierPhase, envelopeRadius,
                              envelopeSigma, envelopeOrientation, aspectRatio, squarewave, hardedge, circularshape);
    }
}

// Evaluates the trial's values once and passes them, with the two contrasts, to the static or the
// per-frame branch. For a sequence these values only fill in where a parameter has no sample for a
// frame.
const float* gratingStimulus::RecomputeTimeVarying(stimulusTrial* trial)
{
    const std::optional<TrialStart> start = startRecomputation(trial);
    if (!start)
        return precomputedImage();
    const unsigned frames = start->frames;
    const std::array<float, 2> contrasts = contrastPair();
    const Values values = evaluateNumericParameters(
        *this, numericParameters(), trial, *start,
        [this](std::size_t index, float v) { return generatorValue(Parameter(index), v); });
    CompileShader(QStringLiteral("gratingstimulus"), glslParamsList);
    // Decided by whether a sequence was set up, not by the number of frames: a static stimulus
    // shown for many frames still gets one image.
    if (tvs.images.empty())
        return makeStaticImage(values, frames, contrasts);
    makeFrameImages(values, frames, contrasts);
    return nullptr;
}

ElementBuffer gratingStimulus::generate(const Values& values, int side, std::array<float, 2> contrasts) const
{
    // Width and height are the same side, so the image is square; the aspect ratio acts inside the
    // generator.
    return CreateGratingStimulus(codes.CarrierShape, side, side, LightingMode, contrasts[0], contrasts[1],
                                 values[Frequency], values[Phase], values[Orientation], values[Radius], values[Sigma],
                                 values[EnvelopeOrientation], values[AspectRatio], squarewave, hardedge, circularshape,
                                 codes.NoiseType, codes.NoiseDim, codes.NoiseColor);
}

const float* gratingStimulus::makeStaticImage(const Values& values, unsigned frames, std::array<float, 2> contrasts)
{
    // Logged before fitTexturePlaces, which overwrites the earlier frame count shown here.
    appLog(QString::asprintf("\tRecomputeTimeVarying: Static Stimulus with %d frames (previously was: %d frames)",
                             int(frames), int(tvt.nbframes)));
    image.reset();
    // The size follows from the envelope alone, so frequency, phase and orientation can change
    // without altering it.
    const int side = NewStimulusSizeWithRadius(values[Radius], values[Sigma], values[AspectRatio]);
    wpix = hpix = unsigned(side);
    ElementBuffer made = generate(values, side, contrasts);
    if (!made) {
        imageOutOfMemory();
        return nullptr;
    }
    image = made.release();
    // Must come before the memory check, which counts the colours of tvt.nbframes frames.
    fitTexturePlaces(frames);
    isThereEnoughMemoryForTextures();
    return image.get();
}

gratingStimulus::FrameValues gratingStimulus::frameValues(unsigned frame, const Values& trialValues,
                                                          std::array<float, 2> contrasts) const
{
    FrameValues values{};
    // The table's order has to match the parameter indexes, since the values are stored by table
    // position and read back by names such as Radius and Sigma.
    for (std::size_t index = 0; index < kParameters; ++index)
        values[index] = sampleOr(tvs.*numericParameters()[index].samples, frame, trialValues[index]);
    // The contrasts follow the parameters, turned from percent into fractions: a sample of 25
    // gives 0.25. Without a sample the trial's value is used, so the key has the same length for
    // each frame.
    values[kParameters] = frame < tvt.cnt.size() ? tvt.cnt[frame] / 100.0f : contrasts[0];
    values[kParameters + 1] = frame < tvt.cnt2.size() ? tvt.cnt2[frame] / 100.0f : contrasts[1];
    return values;
}

void gratingStimulus::makeFrameImages(const Values& trialValues, unsigned frames, std::array<float, 2> contrasts)
{
    FrameImageSteps steps;
    steps.key = [&](unsigned f) {
        const FrameValues values = frameValues(f, trialValues, contrasts);
        return FrameKey(values.begin(), values.end());
    };
    steps.side = [&](const FrameKey& values) {
        // The parameters stand first in the key, so their indexes can be used on it directly.
        return NewStimulusSizeWithRadius(values[Radius], values[Sigma], values[AspectRatio]);
    };
    steps.make = [&](unsigned, const FrameKey& values, int side) -> FrameImage {
        Values generation{};
        // Copies the parameters alone; the two contrasts at the end of the key have no place in
        // Values.
        std::copy_n(values.begin(), kParameters, generation.begin());
        ElementBuffer element = generate(generation, side, contrasts);
        if (!element) {
            // Reported here because makeFrameImages only stops at a null image and does not itself
            // raise an out-of-memory error.
            imageOutOfMemory();
            return nullptr;
        }
        return element.release();
    };
    // Asks for a log line with the frame number and the byte counts when the sequence runs out of
    // texture memory, in addition to the run error.
    steps.logFrameMemory = true;
    // The class name is required: this method hides the base class's method of the same name, so
    // an unqualified call would not find it.
    contrastStimulus::makeFrameImages(frames, steps);
}

}  // namespace tp
