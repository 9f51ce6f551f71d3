// The expression stimulus's images for a trial: its parameters and size evaluated, then one image,
// or one per frame with frames of equal values sharing one, the frames after the first running only
// the statements that can change.

#include "stimuli/contrast/customStimulus.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/expression/ExpressionChecks.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

constexpr long kEvaluationFailed = 0x203;
constexpr float kBackground = -2.0f;  // a pixel the texture maker leaves to the background

}  // namespace

// The order matters here: the parameters are evaluated first, the list and the size are built from
// them, and the images are made last. Returns the static image, or null for a sequence or a
// failure.
const float* customStimulus::RecomputeTimeVarying(stimulusTrial* trial)
{
    const std::optional<TrialStart> start = startRecomputation(trial);
    if (!start)
        return precomputedImage();
    const unsigned frames = start->frames;
    evaluateForTrial(trial, start->pedestalName, frames);

    Array list;
    float estimated = updatedParametersList(list);
    unsigned side = 0;
    // A size of -1 means that none was obtained; side then stays 0 and wpix and hpix keep the
    // values they had before.
    if (estimated != -1.0f) {
        // A size of 0 stands for the whole display and takes its longer dimension, so a 1920 by
        // 1080 display gives 1920. Without a run context the 0 is passed on as it is.
        if (estimated == 0.0f)
            if (const RunContext* run = runContext())
                estimated = float(std::max(run->getDisplayWidth(), run->getDisplayHeight()));
        wpix = hpix = side = NewStimulusSize(estimated, 0);
    }
    QStringList locals;
    // The reduced program is what later frames of a sequence run, while the locals go to the
    // shader; a static image uses the full Expression instead.
    const QString reduced = optimizeExpressionThroughLocalvariables(locals);
    CompileShaderWithParamsList(list, locals, estimated);

    // No image can be evaluated with a zero dimension. The old image is dropped as well, so that
    // it cannot be shown in place of this trial's.
    if (wpix == 0 || hpix == 0) {
        setFatalError(StimulusShaderAndSizeFailed);
        logRunError(QStringLiteral("Error in stimulus generation while processing event '%1': shader compilation "
                                   "failed and software rendering also failed because size set to 0!")
                        .arg(getEventName()));
        image.reset();
        return nullptr;
    }
    if (tvs.images.empty())
        return makeStaticImage(list, estimated, side, frames);
    makeExpressionFrames(list, side, frames, reduced);
    return nullptr;
}

// Gives each parameter its value for the trial. Time-varying ones get only their samples here, and
// their value for a frame is set later, when that frame's key is built.
void customStimulus::evaluateForTrial(stimulusTrial* trial, const QString& pedestalName, unsigned frames)
{
    for (StimulusParameter& parameter : paramsList) {
        parameter.trialValue = parameter.baseValue = 0.0f;
        if (parameter.timeVaryingIndex != -1) {
            // Samples whose course depends on the trial are taken again; final ones stay.
            std::vector<float>& samples = tvs.timevaryingparams[std::size_t(parameter.timeVaryingIndex)];
            // The conversion overwrites the samples in place, so it runs only when sampleKey
            // reports new ones; applying it to samples that were kept would change them again.
            if (sampleKey(samples, parameter.name, frames, trial))
                for (float& v : samples)
                    v = convertParameterValue(parameter.unit, v);
            continue;
        }
        // An image file has no number to evaluate: its name goes into the report as text, and its
        // trial value stays 0.
        if (parameter.unit == ImageFileUnit) {
            if (currentreport && parameter.tag)
                currentreport->setValue(parameter.name, parameter.tag->value(QStringLiteral("Value")));
            continue;
        }
        const float value = getVariableValue(this, parameter.tag, parameter.value, pedestalName, trial);
        // The value is reported before conversion, so the report shows it in the unit in which the
        // parameter was given.
        report(parameter.name, value);
        parameter.trialValue = convertParameterValue(parameter.unit, value);
        // The unscaled value is kept because the trial value is later multiplied by the image
        // side. Working from the base each time stops the factors from piling up over frames.
        if (parameter.unit == FourierUnit)
            parameter.baseValue = parameter.trialValue;
    }
}

// Runs a program over a square image and returns the planes, or null after logging the error. With
// clear set the variables start afresh; otherwise the program builds on what the previous
// evaluation left.
FrameImage customStimulus::evaluate(int side, const QString& program, const Array& list, bool clear)
{
    CustomElementResult result =
        CustomElementVect(side, side, program, list, clear ? 1 : 0, LightingMode, colour1.ColorSpace);
    if (!result.image) {
        LogError(kEvaluationFailed, Expression);
        return nullptr;
    }
    // An image can come back together with an error; it is then discarded, and the message depends
    // on the lighting mode.
    if (result.error != 0) {
        LogError(kEvaluationFailed, Expression, EvaluationError(LightingMode));
        return nullptr;
    }
    return result.image.release();
}

const float* customStimulus::makeStaticImage(Array& list, float estimatedSize, unsigned side, unsigned frames)
{
    image.reset();
    // Fourier frequencies are per image: cycles per pixel times the side.
    for (StimulusParameter& parameter : paramsList)
        if (parameter.unit == FourierUnit)
            parameter.trialValue = float(side) * parameter.baseValue;
    // The list must be written after the scaling, because the program reads its values from there.
    // A base of 0.05 and a side of 256 put 12.8 into it.
    writeTrialValues(list);
    FrameImage made = evaluate(int(wpix), Expression, list, true);
    if (!made)
        return nullptr;
    fitTexturePlaces(frames);
    // The image becomes the stimulus's own only after this check, so too little texture memory
    // leaves image empty.
    if (!isThereEnoughMemoryForTextures())
        return nullptr;
    if (LightingMode == CustomType && side != 0)
        cropToSize(made.get(), estimatedSize, side);
    image = std::move(made);
    return image.get();
}

void customStimulus::cropToSize(float* planes, float estimatedSize, unsigned side) const
{
    // The centred square of the size rounded to an even number of pixels.
    const long size = std::min(2 * (std::lround(estimatedSize) / 2), long(side));
    const long margin = (long(side) - size) / 2;
    const std::size_t count = std::size_t(side) * side;
    const auto inside = [&](long index) { return index >= margin && index <= long(side) - margin - 1; };
    for (long row = 0; row < long(side); ++row)
        for (long column = 0; column < long(side); ++column) {
            if (inside(row) && inside(column))
                continue;
            const std::size_t k = std::size_t(row) * side + std::size_t(column);
            // The buffer holds whole planes one after another, so a pixel's components lie count
            // elements apart. Outside the square the three colour planes get the background mark
            // and the fourth becomes 0.
            planes[k] = planes[count + k] = planes[2 * count + k] = kBackground;
            planes[3 * count + k] = 0.0f;
        }
}

void customStimulus::makeExpressionFrames(Array& list, unsigned side, unsigned frames, const QString& reduced)
{
    const bool sized = !tvt.w.empty() && !tvt.h.empty();
    const std::array<float, 2> contrasts = contrastPair();
    FrameImageSteps steps;
    // Building a key also leaves the frame's values in list, which make then reads. The key must
    // therefore be built immediately before the image of the same frame is made.
    steps.key = [&](unsigned f) {
        for (StimulusParameter& parameter : paramsList)
            if (parameter.timeVaryingIndex != -1)
                parameter.trialValue = parameter.baseValue = sampleOr(
                    tvs.timevaryingparams[std::size_t(parameter.timeVaryingIndex)], f, 0.0f);
        // This first write lets the size expression see the frame's values. The second one below
        // is needed because the Fourier values depend on the side that this expression gives.
        writeTrialValues(list);
        unsigned frameSide = side;
        if (sized && getSizeExpression()) {
            float size = -1.0f;
            // A size expression that fails its check counts as -1, whatever it may have left in
            // the variable.
            if (!checkExpression(QStringLiteral("size"), list, &size, UndefinedContrastLuminance))
                size = -1.0f;
            frameSide = NewStimulusSize(size, 0);
        }
        for (StimulusParameter& parameter : paramsList)
            if (parameter.unit == FourierUnit)
                parameter.trialValue = float(frameSide) * parameter.baseValue;
        writeTrialValues(list);

        FrameKey key;
        key.reserve(paramsList.size() + 4);
        for (const StimulusParameter& parameter : paramsList)
            key.push_back(parameter.trialValue);
        key.push_back(f < tvt.cnt.size() ? tvt.cnt[f] / 100.0f : contrasts[0]);
        key.push_back(f < tvt.cnt2.size() ? tvt.cnt2[f] / 100.0f : contrasts[1]);
        // The side is stored twice so that it fills the last two places, which latestEqualFrame
        // leaves out when it looks for frames that differ in size alone.
        key.push_back(float(frameSide));
        key.push_back(float(frameSide));
        return key;
    };
    steps.side = [](const FrameKey& key) { return int(key.back()); };
    // The first frame runs the whole program on cleared variables; the later ones only what can
    // change, on top of what the last frame evaluated left (all of it when the size changes).
    steps.make = [&](unsigned f, const FrameKey&, int frameSide) {
        // Only frames with a new key get here, so the variables left behind may come from a frame
        // several places back. The reduced program must therefore set again whatever depends on
        // the changing parameters.
        const bool whole = f == 0 || sized;
        return evaluate(frameSide, whole ? Expression : reduced, list, whole);
    };
    steps.sizeOnlyWarning = "Warning in custom stimulus: only size has varied!!!";
    makeFrameImages(frames, steps);
}

}  // namespace tp
