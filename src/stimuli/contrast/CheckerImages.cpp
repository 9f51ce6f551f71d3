// The checkerboard's images for a trial: its values evaluated, then one image, or one per frame with
// frames of equal values sharing one and their texture memory checked as they are made.

#include "stimuli/contrast/checkerStimulus.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/contrast/NumericParameterTable_p.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/generators/CheckerElement.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

using P = checkerStimulus::Param;

// A count of checks as the generator takes it: truncated toward zero.
int checkCount(float value)
{
    // The clamp comes before the conversion because turning a float outside the range of int into
    // an int is undefined. A value of 3.9 becomes 3, -2.7 becomes -2, and 5e9 stops at 1000000000.
    return int(std::trunc(std::clamp(value, -1.0e9f, 1.0e9f)));
}

}  // namespace

const float* checkerStimulus::RecomputeTimeVarying(stimulusTrial* trial)
{
    const std::optional<TrialStart> start = startRecomputation(trial);
    if (!start)
        return precomputedImage();
    const unsigned frames = start->frames;
    const std::array<float, 2> contrasts = contrastPair();
    const Values values = evaluateNumericParameters(
        *this, numericParameters(), trial, *start, [this](std::size_t index, float v) { return generatorValue(index, v); });
    CompileShader(QStringLiteral("checkerstimulus"), glslParamsList);
    // An empty tvs.images marks a stimulus in which nothing varies over time, so this test must
    // come before anything that resizes that array.
    if (tvs.images.empty())
        return makeStaticImage(values, frames);
    makeBoardFrames(values, frames, contrasts);
    return nullptr;
}

unsigned checkerStimulus::sideOf(const Values& values) const
{
    // The size rule takes the counts as they are; only the generator truncates them.
    return NewStimulusSizeWithNbRowRings(values[P::NbRowRings], values[P::RingRowSize], values[P::NbColumnWedges],
                                         values[P::ColumnWedgeSize], values[P::RingRowPos]);
}

ElementBuffer checkerStimulus::generate(const Values& values, int side) const
{
    return CheckerElement(side, side, values[P::RingRowPos], values[P::ColumnWedgePos],
                          checkCount(values[P::NbRowRings]), checkCount(values[P::NbColumnWedges]),
                          values[P::RingRowSize], values[P::ColumnWedgeSize], values[P::RXPhase],
                          values[P::ThetaYPhase], values[P::RXShift], values[P::ThetaYShift], discRXShift,
                          discThetaYShift, codes.CheckerType, codes.RXAxisModulation, codes.ThetaYAxisModulation);
}

const float* checkerStimulus::makeStaticImage(const Values& values, unsigned frames)
{
    appLog(QStringLiteral("RecomputeTimeVarying: Static Stimulus"));
    // The old image is dropped before the new one is generated, so a failure below leaves no image
    // rather than a stale one.
    image.reset();
    // The side must be stored before the memory check, which works out the byte count from wpix
    // and hpix.
    wpix = hpix = sideOf(values);
    ElementBuffer made = generate(values, int(wpix));
    if (!made) {
        imageOutOfMemory();
        return nullptr;
    }
    image = made.release();
    // The frame count is brought up to date first, because the memory check goes through
    // tvt.nbframes frames when it counts distinct colours.
    fitTexturePlaces(frames);
    isThereEnoughMemoryForTextures();
    return image.get();
}

void checkerStimulus::makeBoardFrames(const Values& trialValues, unsigned frames, std::array<float, 2> contrasts)
{
    FrameImageSteps steps;
    steps.key = [&](unsigned f) {
        // The key holds the numeric parameters in table order, then the two contrasts. generate
        // does not take the contrasts, yet frames that differ only in them get different keys and
        // so do not share an image.
        FrameKey key(kParameters + 2);
        for (std::size_t index = 0; index < kParameters; ++index)
            key[index] = sampleOr(tvs.*numericParameters()[index].samples, f, trialValues[index]);
        // Per-frame contrasts are percentages, so a sample of 50 gives 0.5. A frame past the end
        // of the samples takes the trial's contrast.
        key[kParameters] = f < tvt.cnt.size() ? tvt.cnt[f] / 100.0f : contrasts[0];
        key[kParameters + 1] = f < tvt.cnt2.size() ? tvt.cnt2[f] / 100.0f : contrasts[1];
        return key;
    };
    // Takes the parameters back out of a key and leaves the two contrasts at its end behind.
    const auto valuesOf = [](const FrameKey& key) {
        Values values{};
        std::copy_n(key.begin(), kParameters, values.begin());
        return values;
    };
    steps.side = [&](const FrameKey& key) { return int(sideOf(valuesOf(key))); };
    steps.make = [&](unsigned, const FrameKey& key, int side) -> FrameImage {
        ElementBuffer element = generate(valuesOf(key), side);
        if (!element) {
            imageOutOfMemory();
            return nullptr;
        }
        return element.release();
    };
    // The steps refer to this function's locals by reference, so they have to be run before it
    // returns, as they are here.
    makeFrameImages(frames, steps);
}

}  // namespace tp
