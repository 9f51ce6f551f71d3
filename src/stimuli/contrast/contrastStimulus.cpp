// A contrast stimulus's presentation and its precomputation: what is generated before each
// presentation by its state, the record handed to the presentation engine, the pre-allocation of
// its per-frame arrays, and the graphics-processor hooks.

#include "stimuli/contrast/contrastStimulus_p.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/timing/Timing.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/shader/Shader.h"

#include <QFile>

#include <algorithm>

namespace tp {

contrastStimulus::contrastStimulus(EventCreation& creation) : StimulusEvent(EventType::ContrastStimulus, creation)
{
}

GenericEvent contrastStimulus::ComputeStimulus(stimulusTrial* trial)
{
    return ComputeStimulus(trial, false);
}

// The two precomputed flags select what is generated: with neither set, images and textures; with
// precomputedFLOAT alone, textures from the images kept since set-up; with precomputedTEXTURE,
// nothing. The record is then filled from the members in the same way for all three.
GenericEvent contrastStimulus::ComputeStimulus(stimulusTrial* trial, bool negative)
{
    GenericEvent record = beginRecord();
    const double start = GetSecsSinceStartTime();
    const GLColor background = backgroundColour();
    // Stays 1 unless the textures were stored at set-up; it goes to finishRecord and decides below
    // whether the record takes the textures over.
    std::int32_t status = 1;
    bool perFrame = false;
    if (!precomputedFLOAT && !precomputedTEXTURE) {
        appLog(QStringLiteral("\tMaps and Textures generated"));
        RecomputeTimeVarying(trial);
        // After an out-of-memory failure no textures are attempted and setFatalError is not called
        // again here, so that code is the one logged below.
        if (getFatalError() != StimulusOutOfMemory)
            setFatalError(storeTextures(background.data(), negative, true, perFrame));
    } else if (!precomputedTEXTURE) {
        appLog(QStringLiteral("\tTextures generated"));
        UpdateParameters(trial);
        // A composition that combines its stimuli's images makes the texture itself.
        if (trial && trial->getIsImageCombined()) {
            appLog(QStringLiteral("Run: getIsImageCombined"));
        } else {
            // The images are kept (third argument false), because the next presentation makes its
            // textures from them again; the textures made here go away with their record.
            setFatalError(storeTextures(background.data(), negative, false, perFrame));
            StoringMode = 2;
        }
    } else {
        appLog(QStringLiteral("\tAlready precomputed & stored as Textures"));
        UpdateParameters(trial);
        // Status 0 leaves the textures with the stimulus, so the next presentation can use them
        // again.
        status = 0;
    }
    const unsigned n = tvt.nbframes;
    // perFrame is set only when n is above 0, so n - 1 cannot wrap around.
    if (perFrame)
        appLog(QString::asprintf("\tGenerated Textures (%d): #%d->#%d", int(n), int(sampleOr(tvt.textures, 0, 0u)),
                                 int(sampleOr(tvt.textures, n - 1, 0u))));
    if (const long error = getFatalError())
        LogError(error);

    // Must run before forgetPresentationTextures, since it copies the texture names that the
    // latter zeroes.
    fillPayload(record, trial);
    finishRecord(record, trial, status);
    if (status == 1) {
        // The presentation's records hold these textures now: the last of them deletes them.
        if (auto* fixed = payloadOf<TextureStimulus>(record))
            ownTextures(*fixed);
        else if (auto* varying = payloadOf<TimeVaryingTexture>(record))
            ownTextures(*varying);
        // Comes after the ownership is handed over: the names must not be used from here once the
        // records may delete the textures behind them.
        forgetPresentationTextures();
    }

    const double seconds = GetSecsSinceStartTime() - start;
    const double pixels = double(wpix) * double(hpix) * double(n);
    appLog(QString::asprintf("\tComputeTime (%d x %d x %d frames) = %f secs (%.2f MP/s)", int(wpix), int(hpix),
                             int(n), seconds, pixels / (seconds * 1e6)));
    return record;
}

const float* contrastStimulus::RecomputeTimeVarying(stimulusTrial*)
{
    appLog(QStringLiteral("Dummy RecomputeTimeVarying Called: this is unexpected!!!"));
    return nullptr;
}

std::array<const float*, 2> contrastStimulus::textureColours() const
{
    // Each colour is chosen on its own: its per-frame samples when there are some, else the fixed
    // colour. The pointers lead into the members' own storage, so they hold only until those
    // vectors are resized.
    return {tvt.rgb.empty() ? colour1.CCSrgb.data() : tvt.rgb.data(),
            tvt.rgb2.empty() ? colour2.CCSrgb.data() : tvt.rgb2.data()};
}

long contrastStimulus::storeTextures(const float* background, bool negative, bool freeImages, bool& perFrame)
{
    const auto [first, second] = textureColours();
    const unsigned n = tvt.nbframes;
    // Frames alone are not enough: when neither the image nor a colour varies, PreAlloc leaves
    // tvt.textures empty and a single texture serves all n frames.
    perFrame = n > 0 && !tvt.textures.empty();
    if (perFrame) {
        const long error = CreateTexture(PerFrameTextures, first, second, background, negative);
        // The images are released whether or not the textures could be made; the error is returned
        // afterwards.
        if (freeImages)
            FreeTimeVaryingStimuli(n, &tvs);
        return error;
    }
    const long error = CreateTexture(SingleTexture, first, second, background, negative);
    if (freeImages)
        image.reset();
    return error;
}

void contrastStimulus::fillPayload(GenericEvent& record, stimulusTrial* trial)
{
    const auto [dx, dy] = referenceOffset(trial);
    const RGBColor rgb1{colour1.CCSrgb[0], colour1.CCSrgb[1], colour1.CCSrgb[2]};
    const RGBColor rgb2{colour2.CCSrgb[0], colour2.CCSrgb[1], colour2.CCSrgb[2]};

    // Zero frames means that nothing varies within a presentation, so the record gets a fixed
    // payload and the time-varying one is left alone.
    if (tvt.nbframes == 0) {
        TextureStimulus stimulus;
        stimulus.textureName = textureName;
        stimulus.textureNameNeg = textureNameNeg;
        stimulus.width = wpix;
        stimulus.height = hpix;
        stimulus.xpos = position.PositionX_PIX + dx;
        stimulus.ypos = position.PositionY_PIX + dy;
        stimulus.disp = PositionDISPARITY_PIX;
        stimulus.orient = Orientation;
        stimulus.scale = Scaling;
        stimulus.shader = shader.get();
        stimulus.rgb1 = rgb1;
        stimulus.rgb2 = rgb2;
        stimulus.texEnv = controlsettings.TextMode;
        stimulus.bldSrc = controlsettings.SrcMode;
        stimulus.bldDst = controlsettings.DstMode;
        // Alpha is a percentage: 50 becomes 0.5.
        stimulus.alpha = Alpha / 100.0f;
        stimulus.clrColor = clearColour();
        record.timing = PayloadTiming::Fixed;
        record.descriptor = makePayload(std::move(stimulus));
        return;
    }

    // From here on a property has either a per-frame array or one value in its upper-case field,
    // so the single value is written only where the array is empty.
    if (tvt.w.empty() || tvt.h.empty()) {
        tvt.W = int(wpix);
        tvt.H = int(hpix);
    }
    fillFixedFrameValues({dx, dy});
    if (tvt.textures.empty())
        tvt.TEXTURE = textureName;
    if (tvt.negtextures.empty())
        tvt.NEGTEXTURE = textureNameNeg;
    tvt.TEXENV = controlsettings.TextMode;
    tvt.shader = shader.get();
    if (tvt.rgb.empty())
        tvt.RGB = rgb1;
    if (tvt.rgb2.empty())
        tvt.RGB2 = rgb2;
    carryTimeVaryingRecord(record, {dx, dy});
}

// The names are zeroed but the arrays keep their length: storeTextures and fillPayload take an
// empty tvt.textures to mean one texture for all frames, so clearing it would change what the next
// presentation makes.
void contrastStimulus::forgetPresentationTextures()
{
    textureName = 0;
    textureNameNeg = 0;
    tvt.TEXTURE = 0;
    tvt.NEGTEXTURE = 0;
    std::fill(tvt.textures.begin(), tvt.textures.end(), 0u);
    std::fill(tvt.negtextures.begin(), tvt.negtextures.end(), 0u);
}

// Which arrays are empty tells the later steps what varies, so they are all cleared first and only
// the needed ones sized. With 60 frames and a varying phase, there are 60 textures and images but
// no widths or heights. When only a colour varies, there are 60 textures and no image slots, since
// the single image is coloured 60 times.
void contrastStimulus::PreAlloc(bool timeVarying, unsigned n, bool sizeVarying)
{
    tvt.w.clear();
    tvt.h.clear();
    tvt.textures.clear();
    tvt.negtextures.clear();
    tvs.images.clear();
    if (timeVarying) {
        if (sizeVarying) {
            tvt.w.assign(n, 0);
            tvt.h.assign(n, 0);
        }
        tvt.textures.assign(n, 0u);
        tvt.negtextures.assign(n, 0u);
        tvs.images.assign(n, nullptr);
    } else if (!tvt.rgb.empty() || !tvt.rgb2.empty()) {
        // One image in several colours.
        tvt.textures.assign(n, 0u);
        tvt.negtextures.assign(n, 0u);
    }
}

void contrastStimulus::Precompute()
{
    const GLColor background = backgroundColour();
    // The images cannot be made ahead, so the textures cannot either: with both flags off,
    // ComputeStimulus generates everything at each presentation.
    if (!precomputedFLOAT) {
        precomputedTEXTURE = false;
        return;
    }
    appLog(QString::asprintf("\tPrecomputing Stimulus (%d x %d)...", int(wpix), int(hpix)));
    const double start = GetSecsSinceStartTime();
    // No trial exists at set-up, hence the null; an override has to accept it.
    RecomputeTimeVarying(nullptr);
    if (getFatalError() == StimulusOutOfMemory)
        return;
    const unsigned n = tvt.nbframes;
    precomptime = GetSecsSinceStartTime() - start;

    // A parent that combines its stimuli into one image makes the texture of the combination.
    if (isCombinedByParent())
        precomputedTEXTURE = false;
    else
        StoringMode = 2;
    // The images stay in memory and precomputedFLOAT stays set, so ComputeStimulus takes its
    // branch that starts from the images.
    if (!precomputedTEXTURE)
        return;

    // The float images are not kept once the textures exist.
    precomputedFLOAT = false;
    const double storing = GetSecsSinceStartTime();
    const bool perFrame = n > 0 && !tvt.textures.empty();
    // Without per-frame slots or a single image there is nothing to make a texture from.
    if (!perFrame && !image)
        return;
    bool madePerFrame = false;
    // The negative textures have to be made now if the composition is dynamic: once the textures
    // are precomputed, ComputeStimulus makes no more, whatever its negative argument.
    const long error = storeTextures(background.data(), isInDynamicComposition(), true, madePerFrame);
    setFatalError(error);
    storetime = GetSecsSinceStartTime() - storing;
    if (madePerFrame)
        appLog(QString::asprintf("\tTexture generation Time (#%d->#%d) = %f secs for %d frames",
                                 int(sampleOr(tvt.textures, 0, 0u)), int(sampleOr(tvt.textures, n - 1, 0u)), storetime,
                                 int(n)));
    else
        appLog(QString::asprintf("\tTexture generation Time = %f secs", storetime));
    // Reported now, at set-up, rather than as an undefined texture at the first frame.
    if (error != 0)
        LogError(error);
}

void contrastStimulus::storeShaderParameters(const QString& shaderName)
{
    // Starts from fresh entries, so no format, value or index of an earlier list survives.
    paramsList.assign(std::size_t(glslParamsList.count()), StimulusParameter{});
    for (int i = 0; i < glslParamsList.count(); ++i) {
        const Dictionary entry = glslParamsList.at(i).toDictionary();
        StimulusParameter& parameter = paramsList[std::size_t(i)];
        parameter.name = entry.stringValue(QStringLiteral("varName"));
        parameter.unit = parameterUnitCode(entry.stringValue(QStringLiteral("unitName")));
        // A property that is missing reads as missing here too (its value stays 0).
        Dictionary value;
        const Value text = entry.value(QStringLiteral("valueName"));
        if (!(text.isString() && text.toString().isEmpty()))
            value.setValue(parameter.name, text);
        storeValue(this, parameter.name, value, &parameter.tag, &parameter.value, &precomputedFLOAT);
        parameter.timeVaryingIndex = -1;
        // Angles are folded at set-up only: 270 degrees becomes -90, then -pi/2 radians.
        // updateParamsListWithPedestalName converts a trial's angle without folding it.
        const float given = parameter.unit == AngleUnit ? setUpAngle(parameter.value) : parameter.value;
        parameter.pixelValue = convertParameterValue(parameter.unit, given);
    }
    // Comes after the loop, so the parameters are complete when the uniforms are updated from
    // there.
    CompileShader(shaderName, glslParamsList);
}

void contrastStimulus::updateParamsListWithPedestalName(const QString& pedestalName, stimulusTrial* trial,
                                                       unsigned nbFrames)
{
    for (StimulusParameter& parameter : paramsList) {
        const std::size_t index = std::size_t(parameter.timeVaryingIndex);
        // The sign is tested on the signed index, because the cast above turns -1 into a huge
        // number.
        if (parameter.timeVaryingIndex >= 0 && index < tvs.timevaryingparams.size()) {
            std::vector<float>& samples = tvs.timevaryingparams[index];
            // Only new samples are in the user's unit. When sampleKey takes none, the array is
            // left untouched, so nothing is converted twice.
            if (sampleKey(samples, parameter.name, nbFrames, trial))
                for (float& v : samples)
                    v = convertParameterValue(parameter.unit, v);
            continue;
        }
        parameter.trialValue = getVariableValue(this, parameter.tag, parameter.value, pedestalName, trial);
        // For an image file the report gets the path from the format, or an empty string without
        // one, instead of a number.
        if (parameter.unit == ImageFileUnit) {
            if (currentreport)
                currentreport->setValue(parameter.name,
                                        parameter.tag ? parameter.tag->stringValue(QStringLiteral("Value")) : QString());
        } else {
            // Reported before the conversion below, so the report shows the user's unit.
            report(parameter.name, parameter.trialValue);
        }
        parameter.trialValue = convertParameterValue(parameter.unit, parameter.trialValue);
    }
}

void contrastStimulus::CompileShader(const QString& shaderName, const Array&)
{
    if (!shaderEnabled)
        return;
    if (!shader) {
        // The source is there for the editors' previews; a run builds no program from it and
        // computes the stimulus in software.
        QFile source(paths::resource(QStringLiteral("Shaders/%1.frag").arg(shaderName)));
        if (source.open(QIODevice::ReadOnly))
            source.readAll();
        appLog(QStringLiteral("Failed to compile shader for: %1").arg(glslExpression));
    }
    UpdateShaderUniforms();
}

// Does nothing here, as CompileShader builds no program whose uniforms could be set.
void contrastStimulus::UpdateShaderUniforms()
{
}

}  // namespace tp
