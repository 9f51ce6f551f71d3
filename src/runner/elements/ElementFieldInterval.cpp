// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/elements/ElementFieldInterval_p.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "presentation/gl/CurrentContextScope.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/window/GLWindow.h"
#include "runner/elements/ElementSetTexts_p.h"
#include "runner/elements/ElementTextures_p.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/trial/stimulusTrial.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tp {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// These keys name the entries looked up in timevaryingparameters, so set-up sampling and per-trial
// sampling must use the same constant. The orientation and scaling keys are also the property
// names that readFieldProperties reads.
const QString kOrientationKey = QStringLiteral("TextureOrientation");
const QString kScalingKey = QStringLiteral("TextureScaling");
const QString kXKey = QStringLiteral("PositionXR");
const QString kYKey = QStringLiteral("PositionYTheta");
const QString kDisparityKey = QStringLiteral("DisparityPositionXR");

constexpr NamedCode kJitterTypes[] = {{"Uniform", 0}, {"Gaussian", 1}};

// Every "LifetimeMode" text; the sets without a grid know the first four codes only.
constexpr NamedCode kLifetimeModes[] = {
    {"Update Field", ElementLifetimeMode::FieldUpdateAsync},
    {"Field Update", ElementLifetimeMode::FieldUpdateAsync},
    {"Field Update Async", ElementLifetimeMode::FieldUpdateAsync},
    {"Update Field Sync", ElementLifetimeMode::FieldUpdateSync},
    {"Field Update Sync", ElementLifetimeMode::FieldUpdateSync},
    {"On-Off Sync", ElementLifetimeMode::OnOffSync},
    {"On-Off Async", ElementLifetimeMode::OnOffAsync},
    {"Shuffle Sync", ElementLifetimeMode::ShuffleSync},
    {"Shuffle Async", ElementLifetimeMode::ShuffleAsync},
};

// The console names of the lifetime modes, by code.
constexpr const char* kLifetimeModeNames[] = {
    "Asynchronous On-Off",       "Synchronous On-Off",           "Asynchronous Field Update",
    "Synchronous Field Update", "Synchronous Field Reshuffling", "Asynchronous Field Reshuffling",
};

// Both reshuffling modes move elements to other grid places, so readElementRow refuses them for a
// kind whose shuffleModes flag is false.
bool isShuffleMode(long mode)
{
    return mode == ElementLifetimeMode::ShuffleSync || mode == ElementLifetimeMode::ShuffleAsync;
}

// The children a field can show: contrast stimuli, shapes and images.
bool isElementChild(long type)
{
    // elementSetInit has to know what to do with each type accepted here: shapes and images bring
    // their own record, contrast stimuli go through makeContrastElement. A type added here needs a
    // branch there, or its set ends up with an empty element definition.
    return type == EventType::ContrastStimulus || type == EventType::Shape || type == EventType::Image;
}

}  // namespace

// Runs when the last holder of the shared presentation lets go, normally the payload's owner
// pointer. The presentation owns both the nested records and the textures, so nothing else may
// free them.
ElementFieldPresentation::~ElementFieldPresentation()
{
    // For a shape or image child, elementSetInit puts the child's own computed record in
    // genericEvent; it lives exactly as long as the set that draws it.
    for (MEFDotsSet& set : sets)
        freeGenEvent(set.element.genericEvent);
    // Texture names mean something only in the context that made them or one sharing with it,
    // hence the context remembered by ComputeStimulus. It is held in a QPointer, which reads null
    // once that context has been destroyed.
    deleteTexturesInContext(textures, textureContext);
}

ElementFieldInterval::ElementFieldInterval(const ElementFieldKind& kind, EventCreation& creation)
    : MEInterval(kind.eventType, creation), fieldKind(kind)
{
}

float ElementFieldInterval::degToPix(float degrees) const
{
    // The display record is loaded once and kept in a local, so the pointer handed to DegToPix
    // belongs to a record held for the whole conversion.
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    return DegToPix(degrees, display.get());
}

// ---- set-up --------------------------------------------------------------------------------------

void ElementFieldInterval::readFieldProperties(const Dictionary& properties)
{
    // Blend factors ONE and ONE add source to destination, so overlapping elements sum instead of
    // covering each other. The default applies only when the key is absent; a "RenderMode" that is
    // present leaves the settings as they were read.
    if (!properties.contains(QStringLiteral("RenderMode")))
        controlsettings.SrcMode = controlsettings.DstMode = GL_ONE;
    if (!properties.contains(QStringLiteral("TextureMode")))
        controlsettings.TextMode = GL_REPLACE;
    // Without the key the field keeps its initial Orientation of 0, and likewise its Scaling of 1
    // below: no turn and original size.
    if (properties.contains(kOrientationKey))
        tp::storeValue(this, kOrientationKey, properties, &tagOrientation, &Orientation, nullptr);
    if (properties.contains(kScalingKey))
        tp::storeValue(this, kScalingKey, properties, &tagScaling, &Scaling, nullptr);
    // A centre in no coordinates follows the mouse.
    position.PositionCoordinates = 0;
    if (properties.stringValue(QStringLiteral("PositionCoordinates")) == QLatin1String("Mouse-Driven"))
        isMouseDriven = true;
    // Has to follow the reset of PositionCoordinates above, which would otherwise wipe out the
    // coordinate code read here. Later code tells the centres apart by that code: 1 is Cartesian,
    // 2 polar, 0 neither.
    initPositionWithStereoSupport(*this, properties, position);
}

// ComputeStimulus pairs setList[i] with setEventList[i]. This method appends the child to
// setEventList after fill returns true, so fill must add exactly one entry to setList when it
// accepts a row and none when it refuses, or sets would be drawn with another child's parameters.
void ElementFieldInterval::forEachElementRow(const Dictionary& properties,
                                             const std::function<bool(RunEvent*, const Dictionary&)>& fill)
{
    const QLatin1String kind(fieldKind.name);
    const Array rows = properties.arrayValue(QStringLiteral("ElementList"));
    for (const auto& child : childrenEventList) {
        RunEvent* event = child.get();
        if (!event || !isElementChild(event->getEventType())) {
            logRunWarning(QStringLiteral("Warning in %1 Event '%2': stimulus event of type '%3' not supported in %1, "
                                         "event will be skipped!")
                              .arg(kind, getEventName(), event ? event->getEventName() : QStringLiteral("(null)")));
            continue;
        }
        std::optional<Dictionary> row;
        QString lastName;
        // Rows are matched by name alone and the first match wins: two children both called "A"
        // each take the first row named "A". Entries that are not dictionaries are passed over.
        for (const Value& entry : rows) {
            if (!entry.isDictionary())
                continue;
            lastName = entry.toDictionary().stringValue(QStringLiteral("StimulusName"));
            if (lastName == event->getEventName()) {
                row = entry.toDictionary();
                break;
            }
        }
        if (!row) {
            logRunWarning(QStringLiteral("Warning in %1 Event '%2': stimulus event named '%3' cannot be found (its "
                                         "name may have changed), event will be skipped!")
                              .arg(kind, getEventName(), lastName));
            continue;
        }
        if (!fill(event, *row))
            return;
        // Only a raw pointer is stored; childrenEventList keeps the ownership, so it must outlive
        // the uses of setEventList.
        setEventList.push_back(event);
    }
}

// Turns the row's texts into tagged values without settling them for a trial. initSetCount and
// initSetValues evaluate them again for each presentation, which is how one row can give different
// counts or jitters from trial to trial.
void ElementFieldInterval::readElementRow(const Dictionary& row, const QString& countText, ElementSetParameters& params)
{
    // The fallback stands in for a missing key only. A key that is present with an empty text
    // yields that empty text, and the default passed to storeValue or value_or then has to deal
    // with it.
    auto text = [&row](const char* key, const char* absent) {
        const QString name = QLatin1String(key);
        return row.contains(name) ? row.stringValue(name) : QString::fromLatin1(absent);
    };
    storeValue(&params.nbdots, countText, TaggedValueTag::UnsignedConstant, 1.0f);
    storeValue(&params.spatialjitter, text("SpatialJitter", "0"), TaggedValueTag::FloatConstant, 0.0f);
    storeValue(&params.orientationjitter, text("OrientationJitter", "0"), TaggedValueTag::FloatConstant, 0.0f);
    // A type text that is missing or not in the table falls back to 0, uniform jitter, without a
    // message, unlike the lifetime and dynamic modes further down.
    params.spatialjittertype = codeOf(kJitterTypes, text("SpatialJitterType", "")).value_or(0);
    params.orientationjittertype = codeOf(kJitterTypes, text("OrientationJitterType", "")).value_or(0);
    // Each way of writing an unlimited lifetime is reduced to "-1", the one value that
    // initSetValues leaves out of the conversion to frames and that logSetLifetime recognises.
    const QString lifetime = text("Lifetime", "");
    storeValue(&params.lifetime, isUnlimitedLifetime(lifetime) ? QStringLiteral("-1") : lifetime,
               TaggedValueTag::FloatConstant, -1.0f);
    const QString rotation = text("CoherentRotation", "0");
    // A null result means the text uses no element variable, so the original text is stored as an
    // ordinary number. Otherwise the rewritten text is stored under the ElementConstant tag, and
    // dotSpecificRotation records which of the two coherentrotation holds.
    const QString perElement = DotSpecificExpression(rotation);
    params.dotSpecificRotation = !perElement.isNull();
    if (params.dotSpecificRotation)
        storeValue(&params.coherentrotation, perElement, TaggedValueTag::ElementConstant, 0.0f);
    else
        storeValue(&params.coherentrotation, rotation, TaggedValueTag::FloatConstant, 0.0f);

    const QString lifetimeText = text("LifetimeMode", "");
    std::optional<long> lifetimeMode = codeOf(kLifetimeModes, lifetimeText);
    // A known reshuffling mode on a kind without a grid is treated like an unknown text: it is
    // logged and replaced by asynchronous on-off, so no set of such a kind carries a mode that
    // needs grid places.
    if (lifetimeMode && isShuffleMode(*lifetimeMode) && !fieldKind.shuffleModes)
        lifetimeMode.reset();
    if (!lifetimeMode)
        appLog(QStringLiteral("UNKNOWN LIFETIME MODE: %1").arg(lifetimeText));
    params.lifetimemode = lifetimeMode.value_or(ElementLifetimeMode::OnOffAsync);
    const QString dynamicText = text("DynamicMode", "");
    const std::optional<long> dynamicMode = codeOf(kDynamicModes, dynamicText);
    if (!dynamicMode)
        appLog(QStringLiteral("UNKNOWN DYNAMIC MODE: %1").arg(dynamicText));
    // Falls back to 0, where each element starts at a random texture.
    params.dynamicmode = dynamicMode.value_or(0);
}

bool ElementFieldInterval::finishSetUp(const Dictionary& properties)
{
    // The sets are counted here once and ComputeStimulus relies on nbsets for its loops, so every
    // row must have been read before this call.
    nbsets = nbevents = unsigned(setList.size());
    if (nbsets == 0) {
        logRunError(
            QStringLiteral("Error in %1 Event '%2': no valid stimulus!").arg(QLatin1String(fieldKind.name), getEventName()));
        setInitialised(false);
        return false;
    }
    setTimeInfo(properties, 0.0f);
    DynDuration = properties.floatValue(QStringLiteral("DynDuration"), 0.0f);
    // A duration that is not fixed is evaluated without a trial, as a provisional value that gives
    // the set-up samples a length. ComputeStimulus works out the frame count again for each trial.
    if (!isDurationSet)
        StimDuration = getVariableValue(this, tagDuration, StimDuration, QString(), nullptr);
    if (timevaryingparameters.isEmpty())
        return true;
    // The nearest whole number of frames: 0.5 s with a FrameDuration of 0.01 s gives 50. The floor
    // at 0 keeps a negative duration from turning into a huge unsigned count. It is set before the
    // sampling below so that the samples go with this count.
    nbframes = unsigned(std::max(0L, lroundf(StimDuration / FrameDuration)));
    sampleAtSetUp(kOrientationKey, orientationArray);
    sampleAtSetUp(kScalingKey, scalingArray);
    sampleAtSetUp(kXKey, xposArray);
    sampleAtSetUp(kYKey, yposArray);
    // Disparity is given in minutes of arc, so 30 becomes 0.5 degrees and then pixels. The
    // conversion is done in place and must run once per sampling; a second pass over the same
    // values would scale them again.
    if (sampleAtSetUp(kDisparityKey, disparityArray))
        for (float& disparity : disparityArray)
            disparity = degToPix(disparity / 60.0f);
    return true;
}

// Dropping the key does not drop the samples: they stay in the vector, and ComputeStimulus decides
// what goes into the payload by whether that vector is empty. When the duration or a run variable
// can still change them, the key stays registered for later sampling.
bool ElementFieldInterval::sampleAtSetUp(const QString& key, std::vector<float>& samples)
{
    if (!sampleFrames(key, samples, nullptr))
        return false;
    // Samples that neither the duration nor a run variable can change are final.
    if (isDurationSet && !isVariableBasedTimeVarying(timevaryingparameters.value(key).toDictionary()))
        timevaryingparameters.remove(key);
    return true;
}

// ---- a presentation ------------------------------------------------------------------------------

GenericEvent ElementFieldInterval::ComputeStimulus(stimulusTrial* trial)
{
    // The order below matters: the sets copy the field's orientation, scale, pixel centre and
    // disparity, so all of these must be settled for the trial before the loop over the sets, and
    // every set must be counted and valued before placeElements.
    GenericEvent record = openRecord(trial);
    record.eventype = fieldKind.eventType;
    record.timing = PayloadTiming::Fixed;
    const QString pedestal = trial ? trial->getPedestalName() : QString();
    // Done before any parameter is sampled, because the trial's duration may differ from the one
    // used at set-up and the polar centre allocates exactly nbframes positions.
    if (!isDurationSet)
        nbframes = unsigned(std::max(0L, lroundf(StimDuration / FrameDuration)));
    auto perTrial = [&](const QString& key, const std::optional<Dictionary>& tag, float& value,
                        std::vector<float>& samples) {
        // A time-varying parameter only refreshes its samples; its scalar member keeps its earlier
        // value and no single value is reported from here.
        if (variesInTime(key, samples)) {
            sampleFrames(key, samples, trial);
            return;
        }
        value = reportedValue(tag, value, trial, key);
    };
    perTrial(kOrientationKey, tagOrientation, Orientation, orientationArray);
    perTrial(kScalingKey, tagScaling, Scaling, scalingArray);
    // Without a trial the reference point is the origin, so the field is placed by its own centre
    // alone.
    const QPointF refPoint = trial ? trial->getRefPoint() : QPointF();
    computeCentre(trial, pedestal);
    computeKindParameters(trial);

    auto presentation = std::make_shared<ElementFieldPresentation>();
    // Sized once, before any set is filled. The payload later points straight into this vector, so
    // it must not be resized after that pointer is taken.
    presentation->sets.resize(nbsets);
    presentation->values.resize(nbsets);
    if (theWindow)
        theWindow->makeCurrent();
    // Read after makeCurrent, so that it is the context in which the loop below makes the textures
    // and the one the destructor needs to delete them. Without a window it is whatever context is
    // already current, possibly none.
    presentation->textureContext = QOpenGLContext::currentContext();

    MEFDotSetInfo payload;
    payload.count = nbsets;
    auto perFrame = [&](std::vector<float>& into, const std::vector<float>& samples) {
        // A parameter that does not vary leaves its payload vector empty, and nbframes is set only
        // if at least one parameter has samples.
        if (samples.empty())
            return;
        into = samples;
        payload.nbframes = nbframes;
    };
    perFrame(payload.orientation, orientationArray);
    perFrame(payload.scaling, scalingArray);
    perFrame(payload.disparity, disparityArray);
    perFrame(payload.x, xposArray_Pix);
    perFrame(payload.y, yposArray_Pix);
    // A centre that moves is offset by the trial's reference point as a fixed one is (see the sets'
    // centres below): the drawing takes these samples in place of the set's centre.
    const float referenceX = degToPix(float(refPoint.x()));
    const float referenceY = degToPix(float(refPoint.y()));
    // For a fixed centre these vectors are empty and both loops do nothing; its offset enters
    // through the refPoint passed to initSet instead.
    for (float& x : payload.x)
        x += referenceX;
    for (float& y : payload.y)
        y += referenceY;

    // The sets share the capacity in list order: a later set gets what the earlier ones left.
    std::uint32_t remaining = elementCapacity().value_or(std::numeric_limits<std::uint32_t>::max());
    // With a capacity of 1000 and two sets asking for 600 and 700, a kind that limits its sets to
    // remaining gives the first 600, leaves 400, and gives the second 400.
    for (unsigned i = 0; i < nbsets; ++i) {
        MEFDotsSet& set = presentation->sets[i];
        const std::uint32_t count = initSet(set, presentation->values[i], setList[i], trial, refPoint, remaining);
        // Taking the smaller of the two keeps the unsigned subtraction from wrapping below 0
        // should a set return more than was left.
        remaining -= std::min(count, remaining);
        set.element = initSetTextures(trial, setEventList[i], presentation->textures);
        set.alpha = controlsettings.Alpha;
        set.orientation = Orientation;
        set.scaling = Scaling;
    }
    placeElements(trial, *presentation, payload);

    copyBlending(payload);
    // The raw pointer is taken before the shared pointer is moved into owner. The move leaves the
    // presentation itself where it is, so the pointer stays valid, but the local presentation is
    // null afterwards and must not be used again.
    payload.sets = presentation->sets.data();
    payload.owner = std::move(presentation);
    record.descriptor = makePayload(std::move(payload));
    finishRecord(record, trial);
    record.stereo = std::int32_t(position.StereoMode);
    return record;
}

void ElementFieldInterval::computeCentre(stimulusTrial* trial, const QString& pedestal)
{
    StimulusPosition& centre = position;
    const bool polar = centre.PositionCoordinates == 2;
    // A constant coordinate is evaluated for the trial; a time-varying one is sampled again for it.
    // Both parts of a polar centre are sampled for the trial, so neither loses the other's value.
    if (!variesInTime(kXKey, xposArray))
        centre.PositionXR_DEG =
            getVariableValue(this, centre.tagPositionXR_DEG, centre.PositionXR_DEG, pedestal, trial);
    else
        sampleFrames(kXKey, xposArray, trial);
    if (!variesInTime(kYKey, yposArray))
        centre.PositionYTheta_DEG =
            getVariableValue(this, centre.tagPositionYTheta_DEG, centre.PositionYTheta_DEG, pedestal, trial);
    else
        sampleFrames(kYKey, yposArray, trial);
    // The per-frame centre in pixels, made again for each presentation; none for a centre that
    // follows the mouse.
    xposArray_Pix.clear();
    // Both are cleared even if nothing refills them, so a previous trial's path cannot leak into
    // this presentation.
    yposArray_Pix.clear();

    auto polarPixels = [this](float radiusDegrees, float thetaDeg, float& x, float& y) {
        // The sign of the radius is dropped: -5 degrees at 90 lands where 5 at 90 does, straight
        // along positive y, and not on the opposite side. The length is converted to pixels first
        // and then split into x and y.
        const double radius = degToPix(std::fabs(radiusDegrees));
        x = float(radius * std::cos(double(thetaDeg) * kRadiansPerDegree));
        y = float(radius * std::sin(double(thetaDeg) * kRadiansPerDegree));
    };
    // With code 0 neither branch runs: the per-frame vectors stay empty, the pixel centre keeps
    // the value it had, and no position is reported.
    if (centre.PositionCoordinates == 1) {
        centre.PositionX_PIX = degToPix(centre.PositionXR_DEG);
        centre.PositionY_PIX = degToPix(centre.PositionYTheta_DEG);
        // A centre is reported only when both coordinates are constant, since a moving one has no
        // single value.
        if (xposArray.empty() && yposArray.empty() && currentreport) {
            currentreport->setValue(QStringLiteral("PositionX"), double(centre.PositionXR_DEG));
            currentreport->setValue(QStringLiteral("PositionY"), double(centre.PositionYTheta_DEG));
        }
        // The axes are independent here: if only x varies, the y vector stays empty and the set's
        // fixed y remains in use.
        xposArray_Pix.resize(xposArray.size());
        std::transform(xposArray.begin(), xposArray.end(), xposArray_Pix.begin(),
                       [this](float degrees) { return degToPix(degrees); });
        yposArray_Pix.resize(yposArray.size());
        std::transform(yposArray.begin(), yposArray.end(), yposArray_Pix.begin(),
                       [this](float degrees) { return degToPix(degrees); });
    } else if (polar) {
        polarPixels(centre.PositionXR_DEG, centre.PositionYTheta_DEG, centre.PositionX_PIX, centre.PositionY_PIX);
        if (xposArray.empty() && yposArray.empty()) {
            if (currentreport) {
                currentreport->setValue(QStringLiteral("PositionR"), double(centre.PositionXR_DEG));
                currentreport->setValue(QStringLiteral("PositionTheta"), double(centre.PositionYTheta_DEG));
            }
        } else {
            // Both parts per frame: the constant one, as evaluated for this trial, repeated.
            auto sample = [](const std::vector<float>& samples, float constant, std::size_t frame) {
                // Past the last sample the last one is held: with 3 samples, frame 5 reads index
                // 2. The empty case is tested first, so size() - 1 cannot wrap.
                return samples.empty() ? constant : samples[std::min(frame, samples.size() - 1)];
            };
            // Both vectors are filled even if only one polar part varies, because each pixel
            // coordinate depends on both. A constant radius of 5 degrees with an angle going from
            // 0 to 90 changes x and y alike.
            xposArray_Pix.assign(nbframes, 0.0f);
            yposArray_Pix.assign(nbframes, 0.0f);
            for (std::size_t frame = 0; frame < nbframes; ++frame)
                polarPixels(sample(xposArray, centre.PositionXR_DEG, frame),
                            sample(yposArray, centre.PositionYTheta_DEG, frame), xposArray_Pix[frame],
                            yposArray_Pix[frame]);
        }
    }

    if (!variesInTime(kDisparityKey, disparityArray)) {
        centre.DisparityPositionXR_ARCMIN = getVariableValue(this, centre.tagDisparityPositionXR_ARCMIN,
                                                             centre.DisparityPositionXR_ARCMIN, pedestal, trial);
        if (currentreport)
            currentreport->setValue(QStringLiteral("DisparityPosition"), double(centre.DisparityPositionXR_ARCMIN));
        // initSetValues copies this to every set.
        PositionDISPARITY_PIX = degToPix(centre.DisparityPositionXR_ARCMIN / 60.0f);
    } else if (sampleFrames(kDisparityKey, disparityArray, trial)) {
        // Reached only when sampleFrames has delivered samples for this trial, which are in
        // minutes of arc again; samples it did not renew must not be converted twice.
        for (float& disparity : disparityArray)
            disparity = degToPix(disparity / 60.0f);
    }
}

// A constant typed as -5 is stored as 4294967291 and reads back as -5 through the signed cast, so
// it reaches the negative check below. Any other tag is evaluated for the trial.
std::uint32_t ElementFieldInterval::initSetCount(MEFDotsSet& set, const ElementSetParameters& params,
                                                 stimulusTrial* trial, std::optional<std::uint32_t> capacity)
{
    // A count written negative is kept as an unsigned constant: read back signed, it is the error
    // below and not four billion elements.
    const float asked = params.nbdots.TAG == TaggedValueTag::UnsignedConstant
                            ? float(std::int32_t(params.nbdots.value.UINT))
                            : getValue(&params.nbdots, trial);
    // Rounds to the nearest whole element, halves away from zero: 2.5 gives 3.
    long elements = lroundf(asked);
    // The presentation goes on after the error; this set simply has no elements and is reported
    // with 0.
    if (elements < 0) {
        logRunError(QStringLiteral("Error in %1 Event '%2': one of the sets has an invalid number of elements (<0)!")
                        .arg(QLatin1String(fieldKind.name), getEventName()));
        elements = 0;
    }
    if (capacity) {
        if (elements > long(*capacity)) {
            logRunWarning(QStringLiteral("Warning in %1 Event '%2': an overflow in number of dots (%3) occurred but "
                                         "was fixed (%4)")
                              .arg(QLatin1String(fieldKind.name), getEventName())
                              .arg(elements)
                              .arg(*capacity));
            elements = long(*capacity);
        }
        appLog(QString::asprintf("\tDotSetInit:nbdots = %d remdots = %d", int(elements), int(*capacity)));
    }
    const auto count = std::uint32_t(elements);
    // The report gets the count actually used, after the negative check and the capacity limit,
    // not the number asked for.
    if (currentreport)
        currentreport->setValue(QStringLiteral("NbElements"), double(count));
    set.nbdots = count;
    // Replaces the whole list, so pointers to a set's elements, such as those in the relocation
    // list, may only be taken after this call.
    set.dotsList.assign(count, DOTElement{});
    set.motion.distribution = params.distribution;
    return count;
}

void ElementFieldInterval::initSetValues(MEFDotsSet& set, ElementSetValues& values, const ElementSetParameters& params,
                                         stimulusTrial* trial, QPointF at)
{
    auto value = [&](const TaggedValue& tagged, const char* key) { return reportedValue(tagged, trial, key); };
    MEFElementMotion& motion = set.motion;
    // Position jitter is converted to pixels, while orientation jitter below stays in degrees,
    // where a negative value stands for a fixed turn.
    motion.spatialJitterPix = degToPix(value(params.spatialjitter, "Position Jitter"));
    motion.spatialJitterType = params.spatialjittertype;
    motion.orientationJitterDeg = value(params.orientationjitter, "Orientation Jitter");
    motion.orientationJitterType = params.orientationjittertype;
    motion.lifetimeMode = params.lifetimemode;
    motion.distribution = params.distribution;
    values.rotation = value(params.coherentrotation, "CoherentRotation");
    const float lifetime = value(params.lifetime, "LifeTime");
    // Lifetimes are counted in frames: 0.1 s with a FrameDuration of 0.01 s becomes 10. The exact
    // test keeps -1 as the mark for unlimited; dividing it as well would give -100 here and lose
    // the mark.
    set.lifetime = lifetime == -1.0f ? -1.0f : float(lroundf(lifetime / FrameDuration));
    // The field's centre plus the point given for the trial, both in pixels. If the centre moves,
    // the payload's per-frame samples, already offset by that point, are drawn in its place.
    set.x = position.PositionX_PIX + degToPix(float(at.x()));
    set.y = position.PositionY_PIX + degToPix(float(at.y()));
    set.disparity = PositionDISPARITY_PIX;
}

ElementDefinition ElementFieldInterval::elementSetInit(stimulusTrial* trial, RunEvent* forEvent,
                                                       std::vector<unsigned>& made)
{
    const QLatin1String kind(fieldKind.name);
    // The kind's own line: the field's is indented, the sampled shape's is not.
    const QString madeLine = fieldKind.eventType == EventType::MultiElementField
                                 ? QStringLiteral("\tNb textures created by %1: %2 (potential duplicates = %3)")
                                 : QStringLiteral("Nb textures created by %1: %2 (potential duplicates = %3)");
    // A shape or image is drawn from its own record for the trial, so no textures are made for it
    // here and the log line shows 0 for both counts.
    if (forEvent->getEventType() == EventType::Shape || forEvent->getEventType() == EventType::Image) {
        ElementDefinition own;
        own.genericEvent = forEvent->ComputeStimulus(trial);
        appLog(madeLine.arg(kind).arg(0).arg(0));
        return own;
    }
    auto* stimulus = forEvent->contrastStimulus();
    // A child that is none of the three kinds gives an empty definition and no log line.
    if (!stimulus)
        return {};
    ElementDefinition element;
    const ElementTextureCount count = makeContrastElement(*stimulus, trial, fieldKind.name, element, made);
    appLog(madeLine.arg(kind).arg(count.textures).arg(count.duplicates));
    return element;
}

// ---- the console ---------------------------------------------------------------------------------

void ElementFieldInterval::logFieldHeader() const
{
    appLog(QStringLiteral("\t%1 Interval Event: %2 Stimulus Sets").arg(QLatin1String(fieldKind.name)).arg(nbsets));
    appLog(QString::asprintf("\t\tDuration: %f", double(StimDuration)));
    // Orientation and scale are printed from their scalar members, so values sampled per frame do
    // not show up here.
    appLog(QString::asprintf("\t\tOrientation: %f", double(Orientation)));
    appLog(QString::asprintf("\t\tScaling: %f", double(Scaling)));
}

void ElementFieldInterval::logCentre(const char* prefix) const
{
    const StimulusPosition& centre = position;
    if (centre.PositionCoordinates == 1)
        appLog(QString::asprintf("\t\t%sxpos,ypos: [%f,%f] pixels, [%f,%f] deg", prefix, double(centre.PositionX_PIX),
                                 double(centre.PositionY_PIX), double(centre.PositionXR_DEG),
                                 double(centre.PositionYTheta_DEG)));
    else if (centre.PositionCoordinates == 2)
        appLog(QString::asprintf("\t\t%sr,theta: [%f,%f] deg", prefix, double(centre.PositionXR_DEG),
                                 double(centre.PositionYTheta_DEG)));
}

void ElementFieldInterval::logSetLifetime(const ElementSetParameters& params) const
{
    // Both conditions are needed: a lifetime whose tag is not negative is logged with frames and
    // seconds even if its stored float happens to be -1.
    const bool unlimited = params.lifetime.TAG < 0 && params.lifetime.value.FLOAT == -1.0f;
    if (unlimited) {
        appLog(QStringLiteral("\t\t\tUnlimited Lifetime"));
    } else {
        const float seconds = params.lifetime.value.FLOAT;
        appLog(QString::asprintf("\t\t\tLifetime: %d frames, %f secs", int(lroundf(seconds / FrameDuration)),
                                 double(seconds)));
        // Guards the table lookup: a code outside 0 to 5 prints the first name. A new mode needs
        // its entry in kLifetimeModeNames at the index of its code and a wider range here.
        const long mode = params.lifetimemode >= 0 && params.lifetimemode <= 5 ? params.lifetimemode : 0;
        appLog(QStringLiteral("\t\t\tPresentation mode: %1").arg(QLatin1String(kLifetimeModeNames[mode])));
    }
    appLog(QStringLiteral("\t\t\tDynamic (time-varying elements only): %1")
               .arg(params.dynamicmode == 1 ? QStringLiteral("Synchronous") : QStringLiteral("Asynchronous")));
    // The interval keeps no textures: each presentation makes its own and logs them as it does.
    logElementTextures(ElementDefinition{});
}

}  // namespace tp
