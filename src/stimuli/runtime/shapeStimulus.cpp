/*
 * Turns the properties of a polygon into the payload of each presentation. The constructor stores
 * the properties, samples those that vary by frame and, when the shape can be evaluated in
 * advance, does so once through Precompute. For each trial ComputeStimulus evaluates either
 * everything or only the common values, then fills a fixed or a per-frame record depending on
 * tvt.nbframes. An empty sample vector stands for a value that is fixed within the presentation,
 * and both the evaluation and the per-frame record decide by it. Radii pass from degrees to pixels
 * after a side length has been turned into a radius.
 */
#include "stimuli/runtime/shapeStimulus_p.h"

#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/timing/Timing.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/previews/PropertyCodes_p.h"
#include "stimuli/previews/Stipple_p.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

// Collects the codes that readCodes looks up by the rules below, before readNames copies them into
// the event.
struct Codes {
    int ShapeType = 0;
    int ShapeMode = 0;
    int ShapeSizeMode = ShapeCode::RadiusSize;
};

constexpr NamedCode kShapeTypes[] = {{"Regular Polygon", ShapeCode::RegularPolygon}};
constexpr NamedCode kShapeModes[] = {{"Fill", int(ShapeMode::SmoothFill)},
                                     {"Lines", int(ShapeMode::Lines)},
                                     {"Points", int(ShapeMode::Points)},
                                     {"Stippled Lines", int(ShapeMode::StippledLines)}};
constexpr NamedCode kSizeModes[] = {{"Side Size", ShapeCode::SideSize}};

// Each rule ties a property to its table of names, the code used without a match and the field
// that receives it. "Side Size" is the only size name listed, so other sizes fall to RadiusSize.
constexpr CodeRule<Codes> kNameRules[] = {
    {"ShapeType", kShapeTypes, 0, &Codes::ShapeType},
    {"ShapeMode", kShapeModes, 0, &Codes::ShapeMode},
    {"RadiusSizeMode", kSizeModes, ShapeCode::RadiusSize, &Codes::ShapeSizeMode},
};

// The description of each drawing mode of a regular polygon.
constexpr NamedCode kModeDescriptions[] = {{"Filled", int(ShapeMode::SmoothFill)},
                                           {"Lines", int(ShapeMode::Lines)},
                                           {"Points", int(ShapeMode::Points)}};

// The stipple a stippled outline has when its properties give none: every other unit.
constexpr std::uint8_t kDefaultStippleScale = 1;
constexpr std::uint16_t kDefaultStipplePattern = 0x5555;

// A number of sides as the drawing takes it: truncated toward zero.
int sideCount(float value)
{
    // The clamp comes first because converting a float outside the range of int is undefined.
    // Within it 5.9 gives 5 and -2.7 gives -2.
    return int(std::trunc(std::clamp(value, -1.0e9f, 1.0e9f)));
}

// These names serve twice, as property names in the constructor and as time-varying keys when
// sampling, so the two uses cannot drift apart.
const QString kRadius = QStringLiteral("Radius");
const QString kSideSize = QStringLiteral("SideSize");
const QString kAspectRatio = QStringLiteral("AspectRatio");
const QString kOrientation = QStringLiteral("Orientation");

}  // namespace

std::unique_ptr<shapeStimulus> shapeStimulus::createEvent(EventCreation& creation)
{
    return createInitialised<shapeStimulus>(creation);
}

shapeStimulus::shapeStimulus(EventCreation& creation) : StimulusEvent(EventType::Shape, creation)
{
    const Dictionary& properties = creation.properties;
    // The common properties failed (a colour that cannot be shown): the error is logged and kept.
    if (!initialised() || getFatalError() != 0)
        return;
    // The six calls share the canbeprecomputed flag, which is therefore read only after the last
    // of them.
    storeValue(this, QStringLiteral("ShapeModeSize"), properties, &tagShapeModeSize, &ShapeModeSize, &canbeprecomputed);
    storeValue(this, QStringLiteral("NbSides"), properties, &tagNbSides, &NbSides, &canbeprecomputed);
    storeValue(this, kOrientation, properties, &tagEnvOrientation, &EnvOrientation, &canbeprecomputed);
    storeValue(this, kAspectRatio, properties, &tagAspectRatio, &AspectRatio, &canbeprecomputed);
    storeValue(this, kRadius, properties, &tagRadius_DEG, &Radius_DEG, &canbeprecomputed);
    storeValue(this, kSideSize, properties, &tagSideSize_DEG, &SideSize_DEG, &canbeprecomputed);
    if (canbeprecomputed)
        ComputationMode |= kPrecomputedShape;

    // Must come before the radius is computed, because radiusOf depends on ShapeSizeMode. It also
    // needs NbSides, which is stored above.
    readNames(properties);
    const auto display = thePsychDisplay.load();
    SideSize_PIX = DegToPix(SideSize_DEG, display.get());
    Radius_PIX = DegToPix(ShapeSizeMode == ShapeCode::SideSize ? radiusOf(SideSize_DEG) : Radius_DEG, display.get());

    // Zero frames selects the fixed record in ComputeStimulus; the count is set only if there are
    // time-varying parameters.
    tvt.nbframes = 0;
    if (!timevaryingparameters.isEmpty()) {
        // An error here leaves the constructor before the shape's own samples are taken and before
        // Precompute.
        if (const long error = initTimeVaryingParameters()) {
            setFatalError(error);
            return;
        }
        appLog(QString::asprintf("nbframes: %d", int(tvt.nbframes)));
        initShapeTimeVarying();
    }
    // Comes last because it evaluates the shape from the stored values and the samples made above.
    Precompute();
}

void shapeStimulus::readNames(const Dictionary& properties)
{
    const Codes codes = readCodes<Codes>(properties, kNameRules);
    ShapeType = codes.ShapeType;
    ShapeMode = codes.ShapeMode;
    ShapeSizeMode = codes.ShapeSizeMode;
    // The default stipple is set before the properties are read, so a scale or pattern they give
    // replaces it. In the other modes both stay zero unless given.
    if (ShapeMode == tp::ShapeMode::StippledLines) {
        StippledScale = kDefaultStippleScale;
        StippledPattern = kDefaultStipplePattern;
    }
    if (properties.contains(QStringLiteral("StippledScale")))
        StippledScale = std::uint8_t(properties.intValue(QStringLiteral("StippledScale")));
    if (properties.contains(QStringLiteral("StippledPattern")))
        StippledPattern = ConvertStippledPattern(properties.stringValue(QStringLiteral("StippledPattern")));
}

// In side mode the result depends on the number of sides, so NbSides must be up to date before a
// side length is converted.
float shapeStimulus::radiusOf(float size) const
{
    return ShapeSizeMode == ShapeCode::SideSize ? convertSideToRadius(size, sideCount(NbSides)) : size;
}

// Samples the shape's own values without a trial, after initTimeVaryingParameters has set the
// frame count. Keys whose samples are final are removed, and the others are sampled again in
// RecomputeTimeVarying.
void shapeStimulus::initShapeTimeVarying()
{
    const unsigned n = tvt.nbframes;
    const auto display = thePsychDisplay.load();
    // Cleared first, because sampleKey leaves a vector alone when its key is absent and leftover
    // samples would make a fixed value look varying.
    tvs.envradius.clear();
    tvs.envratio.clear();
    tvs.envorientation.clear();
    // Only the size that the size mode selects is sampled; a time-varying entry for the other one
    // is not read here.
    const QString& radiusKey = ShapeSizeMode == ShapeCode::SideSize ? kSideSize : kRadius;
    if (sampleKey(tvs.envradius, radiusKey, n, nullptr)) {
        // Each sample is a size in degrees, turned into a radius if it is a side length and then
        // into pixels, so the vector holds the same unit as Radius_PIX.
        for (float& v : tvs.envradius)
            v = DegToPix(radiusOf(v), display.get());
        removeIfFinal(radiusKey);
    }
    if (sampleKey(tvs.envratio, kAspectRatio, n, nullptr))
        removeIfFinal(kAspectRatio);
    if (sampleKey(tvs.envorientation, kOrientation, n, nullptr))
        removeIfFinal(kOrientation);
    // A shape has no textures and no images.
    tvt.w.clear();
    tvt.h.clear();
    tvt.textures.clear();
    tvt.negtextures.clear();
    tvs.images.clear();
}

void shapeStimulus::Precompute()
{
    if (!(ComputationMode & kPrecomputedShape))
        return;
    appLog(QStringLiteral("\tPrecomputing Stimulus..."));
    const double start = GetSecsSinceStartTime();
    // With a null trial the evaluation uses no level variable, which is enough for values that are
    // the same on every trial.
    RecomputeTimeVarying(nullptr);
    // The time is kept unless memory ran out; another error still leaves it recorded.
    if (getFatalError() != StimulusOutOfMemory)
        precomptime = GetSecsSinceStartTime() - start;
}

const float* shapeStimulus::RecomputeTimeVarying(stimulusTrial* trial)
{
    const QString pedestalName = trial ? trial->getPedestalName() : QString();
    // Must run first: it evaluates the trial's duration, from which the next line gets the frame
    // count, and its answer tells whether common values were sampled anew.
    bool changed = UpdateParameters(trial);
    const unsigned frames = framesOfDuration();
    // The truncated number is stored back, so 6.7 becomes 6. This precedes the size because
    // radiusOf reads NbSides in side mode.
    NbSides = float(sideCount(getVariableValue(this, tagNbSides, NbSides, pedestalName, trial)));
    ShapeModeSize = getVariableValue(this, tagShapeModeSize, ShapeModeSize, pedestalName, trial);

    const auto display = thePsychDisplay.load();
    const bool sideMode = ShapeSizeMode == ShapeCode::SideSize;
    // The radius either has one value for the presentation, evaluated and reported in degrees, or
    // frames that are sampled again if their key is still present. Frames whose key was removed
    // are already in pixels and stay untouched.
    if (tvs.envradius.empty()) {
        float radius = 0.0f;
        if (sideMode) {
            const float side = getVariableValue(this, tagSideSize_DEG, SideSize_DEG, pedestalName, trial);
            report("Side Size", side);
            radius = radiusOf(side);
        } else {
            radius = getVariableValue(this, tagRadius_DEG, Radius_DEG, pedestalName, trial);
            report("Radius", radius);
        }
        Radius_PIX = DegToPix(radius, display.get());
    } else if (sampleKey(tvs.envradius, sideMode ? kSideSize : kRadius, frames, trial)) {
        for (float& v : tvs.envradius)
            v = DegToPix(radiusOf(v), display.get());
        changed = true;
    }
    if (tvs.envratio.empty()) {
        AspectRatio = getVariableValue(this, tagAspectRatio, AspectRatio, pedestalName, trial);
        report("AspectRatio", AspectRatio);
    } else {
        // Sampled straight into the vector with no conversion, since an aspect ratio has no unit.
        changed |= sampleKey(tvs.envratio, kAspectRatio, frames, trial);
    }
    if (tvs.envorientation.empty()) {
        EnvOrientation = getVariableValue(this, tagEnvOrientation, EnvOrientation, pedestalName, trial);
        report("Orientation", EnvOrientation);
    } else {
        changed |= sampleKey(tvs.envorientation, kOrientation, frames, trial);
    }
    // The count follows the trial's duration only when something was sampled with it. Otherwise
    // the earlier count still matches the vectors that were kept.
    if (changed)
        tvt.nbframes = frames;
    return nullptr;
}

GenericEvent shapeStimulus::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = beginRecord();
    // A shape evaluated in advance still needs UpdateParameters, because position, colour,
    // duration and the other common values are evaluated for each trial. The full evaluation calls
    // it itself.
    if (!(ComputationMode & kPrecomputedShape)) {
        appLog(QStringLiteral("\tStimulus generated"));
        RecomputeTimeVarying(trial);
    } else {
        appLog(QStringLiteral("\tAlready precomputed"));
        UpdateParameters(trial);
    }
    // The offset is added to pixel positions, so it is in pixels, and the record fillers apply it
    // without changing the stored position.
    const auto [dx, dy] = referenceOffset(trial);
    if (tvt.nbframes == 0)
        fillFixedRecord(record, dx, dy);
    else
        fillTimeVaryingRecord(record, dx, dy);
    finishRecord(record, trial, 0);
    return record;
}

// Copies the current values into a payload of its own, so it must follow the evaluation for the
// trial.
void shapeStimulus::fillFixedRecord(GenericEvent& record, float dx, float dy)
{
    ShapeStimulusInfo shape;
    shape.x = position.PositionX_PIX + dx;
    shape.y = position.PositionY_PIX + dy;
    shape.disparity = PositionDISPARITY_PIX;
    shape.envOrientation = EnvOrientation;
    shape.aspectRatio = AspectRatio;
    shape.radius = Radius_PIX;
    shape.nbSides = sideCount(NbSides);
    shape.rgb = colour1.CCSrgb;
    shape.shapeMode = ShapeMode;
    shape.shapeModeSize = ShapeModeSize;
    shape.stippledScale = StippledScale;
    shape.stippledPattern = StippledPattern;
    shape.lightingMode = std::int32_t(LightingMode);
    shape.srcMode = controlsettings.SrcMode;
    shape.dstMode = controlsettings.DstMode;
    shape.clearColor = clearColour();
    // Alpha is held in percent and the record takes a fraction: 50 becomes 0.5.
    shape.alpha = Alpha / 100.0f;
    shape.orientation = Orientation;
    shape.scaling = Scaling;
    record.timing = PayloadTiming::Fixed;
    // The payload takes over the local shape by move, so it must not be read after this line.
    record.descriptor = makePayload(std::move(shape));
}

// Fills the single-value fields beside the per-frame vectors. A value gets its field only when its
// vector is empty, since otherwise the frames supply it.
void shapeStimulus::fillTimeVaryingRecord(GenericEvent& record, float dx, float dy)
{
    fillFixedFrameValues({dx, dy});
    if (tvt.rgb.empty())
        tvt.RGB = colour1.CCSrgb;
    if (tvs.envratio.empty())
        tvs.ASPRATIO = AspectRatio;
    if (tvs.envradius.empty())
        tvs.RADIUS = Radius_PIX;
    if (tvs.envorientation.empty())
        tvs.ENVORIENTATION = EnvOrientation;
    // The side count, drawing mode, its size and the stipple are not sampled by frame in this
    // class, so they are set without a test.
    tvt.NBSIDES = sideCount(NbSides);
    tvt.SHAPEMODE = ShapeMode;
    tvt.SHAPEMODESIZE = ShapeModeSize;
    tvt.STIPPLEDSCALE = StippledScale;
    tvt.STIPPLEDPATTERN = StippledPattern;
    tvt.MODTYPE = LightingMode;
    // Comes after the assignments so that the record is carried with this trial's values in place.
    carryTimeVaryingRecord(record, {dx, dy});
}

void shapeStimulus::NSLog() const
{
    appLog(QStringLiteral("\tEvent:\t\tShape Stimulus"));
    appLog(QString::asprintf("\tNbSides:\t\t%f", double(NbSides)));
    if (ShapeSizeMode == ShapeCode::SideSize)
        appLog(QString::asprintf("\tSide Size:\t\t%f deg, %f pixels", double(SideSize_DEG), double(SideSize_PIX)));
    else
        appLog(QString::asprintf("\tRadius:\t\t%f deg, %f pixels", double(Radius_DEG), double(Radius_PIX)));
    appLog(QString::asprintf("\tOrientation:\t\t%f", double(EnvOrientation)));
    appLog(QString::asprintf("\tAspectRatio:\t\t%f", double(AspectRatio)));
    if (ShapeType == ShapeCode::RegularPolygon) {
        QString mode;
        for (const NamedCode& name : kModeDescriptions)
            if (name.code == ShapeMode)
                mode = QString::fromLatin1(name.text);
        // Stippled lines have no entry in kModeDescriptions because their text includes the
        // stipple: scale 1 with pattern 0x5555 reads "Stippled Lines (1 x '5555')".
        if (ShapeMode == tp::ShapeMode::StippledLines)
            mode = QString::asprintf("Stippled Lines (%d x '%x')", int(StippledScale), unsigned(StippledPattern));
        // A mode without a description, such as 0, logs the polygon alone.
        appLog(mode.isEmpty() ? QStringLiteral("\tRegular Polygon") : QStringLiteral("\tRegular Polygon:\t%1").arg(mode));
    }
    StimulusEvent::NSLog();
}

}  // namespace tp
