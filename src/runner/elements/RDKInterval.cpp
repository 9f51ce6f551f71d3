#include "runner/elements/RDKInterval.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/window/CurrentContextScope.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/ElementSetTexts.h"
#include "runner/elements/ElementTextures.h"
#include "runner/elements/RDKDotMotion.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/trial/stimulusTrial.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

constexpr std::uint32_t kGLOne = 1;
constexpr std::uint32_t kGLReplace = 0x1E01;
constexpr float kDegreesPerRadian = 57.29578f;

constexpr NamedCode kLifetimeModes[] = {{"On-Off Sync", 1}, {"On-Off Async", 0}};
constexpr NamedCode kMotionTypes[] = {
    {"Uniform", DotMotionType::Uniform}, {"Radial", DotMotionType::Radial}, {"Angular", DotMotionType::Angular}};
constexpr NamedCode kZoneShapes[] = {{"Square", DotZoneShape::Square}, {"Disk", DotZoneShape::Disk}};
constexpr NamedCode kCoordinates[] = {{"Cartesian", 1}, {"Polar", 2}, {"Mouse-Driven", kZoneFollowsMouse}};
// The words of radial and angular motion stand for the sign of the motion.
constexpr NamedCode kDirectionWords[] = {{"Inward", -1}, {"Anticlockwise", -1}, {"Outward", 1}, {"Clockwise", 1}};

float degToPix(float degrees)
{
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    return DegToPix(degrees, display.get());
}

// The console's account of a set's element textures.
void logTextureInfo(const ElementDefinition& e)
{
    appLog(QStringLiteral("\t\tTexture Info"));
    logElementTextures(e);
}

}  // namespace

RDKPresentationSets::~RDKPresentationSets()
{
    for (RDKDotsSet& set : sets)
        freeGenEvent(set.element.genericEvent);
    deleteTexturesInContext(textures, textureContext);
}

RDKInterval::RDKInterval(const Dictionary& p, const QString& kind, const QString& name, EventList children,
                         Experiment* experiment, std::shared_ptr<TreeNode> node)
    : MEInterval(EventType::RandomDotSet, p, kind, name, std::move(children), experiment, std::move(node))
{
    if (!initialised())
        return;
    if (!p.contains(QStringLiteral("RenderMode")))
        controlsettings.SrcMode = controlsettings.DstMode = kGLOne;
    if (!p.contains(QStringLiteral("TextureMode")))
        controlsettings.TextMode = kGLReplace;
    if (p.contains(QStringLiteral("TextureOrientation")))
        tp::storeValue(this, QStringLiteral("TextureOrientation"), p, &tagOrientation, &Orientation, nullptr);
    if (p.contains(QStringLiteral("TextureScaling")))
        tp::storeValue(this, QStringLiteral("TextureScaling"), p, &tagScaling, &Scaling, nullptr);

    const Array rows = p.arrayValue(QStringLiteral("ElementList"));
    float longest = 0.0f;
    for (const auto& child : childrenEventList) {
        RunEvent* c = child.get();
        const long type = c ? c->getEventType() : 0;
        if (type != EventType::ContrastStimulus && type != EventType::Shape) {
            logRunWarning(QStringLiteral("Warning in RDK Event '%1': stimulus event of type '%2' not supported in RDK, "
                                         "event will be skipped!")
                              .arg(getEventName(), c ? c->getEventName() : QStringLiteral("(null)")));
            continue;
        }
        std::optional<Dictionary> row;
        for (const Value& r : rows)
            if (r.isDictionary() && r.toDictionary().stringValue(QStringLiteral("StimulusName")) == c->getEventName()) {
                row = r.toDictionary();
                break;
            }
        if (!row) {
            logRunWarning(QStringLiteral("Warning in RDK Event '%1': stimulus event named '%2' cannot be found (its "
                                         "name may have changed), event will be skipped!")
                              .arg(getEventName(), c->getEventName()));
            continue;
        }
        const Dictionary& r = *row;
        setEventList.push_back(c);
        RDKSetParameters b;
        auto text = [&r](const char* key) { return r.stringValue(QLatin1String(key)); };
        storeValue(&b.duration, text("Duration"), TaggedValueTag::FloatConstant, 1.0f);
        const QString lifetime = text("Lifetime");
        storeValue(&b.lifetime, isUnlimitedLifetime(lifetime) ? QStringLiteral("-1") : lifetime,
                   TaggedValueTag::FloatConstant, -1.0f);
        const std::optional<long> lifetimeMode = codeOf(kLifetimeModes, text("LifetimeMode"));
        if (!lifetimeMode)
            appLog(QStringLiteral("UNKNOWN LIFETIME MODE: %1").arg(text("LifetimeMode")));
        b.lifetimemode = lifetimeMode.value_or(0);
        const std::optional<long> dynamicMode = codeOf(kDynamicModes, text("DynamicMode"));
        if (!dynamicMode)
            appLog(QStringLiteral("UNKNOWN DYNAMIC MODE: %1").arg(text("DynamicMode")));
        b.dynamicmode = dynamicMode.value_or(0);
        b.NBDOTS = storeValue(&b.nbdots, text("DotsNumber"), TaggedValueTag::UnsignedConstant, 1.0f);
        b.COHERENCE = storeValue(&b.coherence, text("CoherenceLevel"), TaggedValueTag::FloatConstant, 100.0f);
        const QString speed = text("DotSpeed");
        const QString dotSpeed = DotSpecificExpression(speed);
        b.dotSpecificSpeed = !dotSpeed.isNull();
        // A per-dot text is read with the element variables known, as every per-element text is.
        b.SPEED = storeValue(&b.speed, b.dotSpecificSpeed ? dotSpeed : speed,
                             b.dotSpecificSpeed ? TaggedValueTag::ElementConstant : TaggedValueTag::FloatConstant, 1.0f);
        const QString direction = text("CoherentDirection");
        if (const std::optional<long> sign = codeOf(kDirectionWords, direction)) {
            storeValue(&b.direction, QString::number(*sign), TaggedValueTag::FloatConstant, 0.0f);
        } else {
            const QString dotDirection = DotSpecificExpression(direction);
            b.dotSpecificDirection = !dotDirection.isNull();
            b.DIRECTION = storeValue(&b.direction, b.dotSpecificDirection ? dotDirection : direction,
                                     b.dotSpecificDirection ? TaggedValueTag::ElementConstant
                                                            : TaggedValueTag::FloatConstant,
                                     0.0f);
        }
        b.motiontype = codeOf(kMotionTypes, text("MotionType")).value_or(0);
        initPositionWithStereoSupport(r, &b, c->getEventName());
        b.zoneshape = codeOf(kZoneShapes, text("ZoneShape")).value_or(0);
        storeValue(&b.zonesize, text("ZoneSize"), TaggedValueTag::FloatConstant, 1.0f);
        const QString hole = r.contains(QStringLiteral("ZoneHoleSize")) ? text("ZoneHoleSize") : QStringLiteral("0.");
        storeValue(&b.zoneholesize, hole, TaggedValueTag::FloatConstant, 0.0f);
        setList.push_back(b);
        longest = std::max(longest, getValue(&setList.back().duration, nullptr));
    }
    nbsets = nbevents = unsigned(setList.size());
    if (nbsets == 0) {
        logRunError(QStringLiteral("Error in RDK Event '%1': no valid stimulus!").arg(getEventName()));
        setInitialised(false);
        return;
    }
    setTimeInfo(p, longest);
    DynDuration = p.floatValue(QStringLiteral("DynDuration"), 0.0f);
    if (timevaryingparameters.isEmpty())
        return;
    nbframes = unsigned(std::max(0L, lroundf(StimDuration / FrameDuration)));
    sampleFrames(QStringLiteral("TextureOrientation"), orientationArray, nullptr);
    sampleFrames(QStringLiteral("TextureScaling"), scalingArray, nullptr);
}

std::unique_ptr<RunEvent> RDKInterval::createEvent(const Dictionary& properties, const QString& withKind,
                                                   const QString& withName, EventList withChildren,
                                                   Experiment* forExperiment, std::shared_ptr<TreeNode> forNode)
{
    return createInterval<RDKInterval>(properties, withKind, withName, std::move(withChildren), forExperiment,
                                       std::move(forNode));
}

bool RDKInterval::initPositionWithStereoSupport(const Dictionary& row, RDKSetParameters* b, const QString& n)
{
    b->stereomode = DotStereoMode::BothEyes;
    const QString xText = row.stringValue(QStringLiteral("PositionXR"));
    const std::optional<Dictionary> d = StereoPosition(xText);
    if (!d) {
        logRunError(QStringLiteral("Error in event '%1': X Position format '%2' is invalid").arg(n, xText));
        return false;
    }
    appLog(QStringLiteral("stereoposition = %1").arg(d->keys().join(QLatin1Char(','))));
    const QString zero = QStringLiteral("0");
    const QString x = QStringLiteral("PositionXR");
    const QString disparity = QStringLiteral("DisparityPositionXR");
    bool xVaries = false;
    bool dVaries = false;
    auto store = [this](TaggedValue* v, const QString& text) {
        return storeValue(v, text.trimmed(), TaggedValueTag::FloatConstant, 0.0f);
    };
    if (d->count() == 1) {
        if (d->contains(x)) {
            xVaries = store(&b->xpos, d->stringValue(x));
            store(&b->disparity, zero);
        } else if (d->contains(disparity)) {
            dVaries = store(&b->disparity, d->stringValue(disparity));
            b->stereomode = DotStereoMode::BothWithDisparity;
            store(&b->xpos, zero);
        } else if (d->contains(QStringLiteral("LeftPositionXR")) || d->contains(QStringLiteral("RightPositionXR"))) {
            const bool left = d->contains(QStringLiteral("LeftPositionXR"));
            xVaries = store(&b->xpos, d->stringValue(left ? QStringLiteral("LeftPositionXR")
                                                          : QStringLiteral("RightPositionXR")));
            b->stereomode = left ? DotStereoMode::LeftEye : DotStereoMode::RightEye;
            store(&b->disparity, zero);
        }
    } else if (d->count() == 2 && d->contains(x) && d->contains(disparity)) {
        xVaries = store(&b->xpos, d->stringValue(x));
        dVaries = store(&b->disparity, d->stringValue(disparity));
        b->stereomode = DotStereoMode::BothWithDisparity;
    } else {
        store(&b->xpos, zero);
        store(&b->disparity, zero);
    }
    Experiment* run = getExperiment();
    const bool stereoRun = run && run->getRenderingMode() != 0;
    if (!stereoRun && b->stereomode != DotStereoMode::BothEyes) {
        logRunError(QStringLiteral("Error in event '%1': Stereo format '%2' specified for X Position while experiment "
                                   "rendering mode not set to 'Stereo'")
                        .arg(n, xText));
        return false;
    }
    if (stereoRun && b->stereomode == DotStereoMode::BothEyes)
        b->stereomode = DotStereoMode::BothWithDisparity;
    const QString timeVarying = QStringLiteral("Error in RDK Event '%1' for stimulus '%2': time-varying expression for "
                                               "the position of RDK area is not supported yet!")
                                    .arg(getEventName(), n);
    if (xVaries || dVaries) {
        logRunError(timeVarying);
    } else if (store(&b->ypos, row.stringValue(QStringLiteral("PositionYTheta")))) {
        logRunError(timeVarying);
    }
    b->zonecoordinates = codeOf(kCoordinates, row.stringValue(QStringLiteral("PositionCoordinates"))).value_or(0);
    return true;
}

GenericEvent RDKInterval::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    record.eventype = EventType::RandomDotSet;
    record.timing = PayloadTiming::Fixed;
    if (!isDurationSet)
        nbframes = unsigned(std::max(0L, lroundf(StimDuration / FrameDuration)));
    auto perTrial = [&](const QString& key, const std::optional<Dictionary>& tag, float& value,
                        std::vector<float>& samples) {
        if (!variesInTime(key, samples)) {
            value = reportedValue(tag, value, trial, key);
            return;
        }
        // Samples no run variable changes keep the set-up's, unless the trial's duration gives the
        // presentation another number of frames (a set-up of no frames made none): frames past the
        // set-up's samples would otherwise fall back to the fixed value.
        const Value format = timevaryingparameters.value(key);
        if (samples.size() != nbframes
            || (format.isDictionary() && isVariableBasedTimeVarying(format.toDictionary())))
            sampleFrames(key, samples, trial);
    };
    perTrial(QStringLiteral("TextureOrientation"), tagOrientation, Orientation, orientationArray);
    perTrial(QStringLiteral("TextureScaling"), tagScaling, Scaling, scalingArray);
    const QPointF p = trial ? trial->getRefPoint() : QPointF();

    auto owner = std::make_shared<RDKPresentationSets>();
    owner->sets.resize(nbsets);
    if (theWindow)
        theWindow->makeCurrent();
    owner->textureContext = QOpenGLContext::currentContext();
    RDKDotSetInfo payload;
    payload.count = nbsets;
    if (!orientationArray.empty()) {
        payload.orientation = orientationArray;
        payload.nbframes = nbframes;
    }
    if (!scalingArray.empty()) {
        payload.scaling = scalingArray;
        payload.nbframes = nbframes;
    }
    for (unsigned i = 0; i < nbsets; ++i) {
        RDKDotsSet& set = owner->sets[i];
        DotSetInit(&set, setList[i], trial, p, setEventList[i], *owner);
        appLog(QString::asprintf("\t\tRDK Set #%d", int(i)));
        logTextureInfo(set.element);
        set.alpha = controlsettings.Alpha;
        set.orientation = Orientation;
        set.scaling = Scaling;
    }
    copyBlending(payload);
    payload.sets = owner->sets.data();
    payload.owner = std::move(owner);
    record.descriptor = makePayload(std::move(payload));
    finishRecord(record, trial);
    return record;
}

void RDKInterval::DotSetInit(RDKDotsSet* d, const RDKSetParameters& b, stimulusTrial* trial, QPointF at,
                             RunEvent* child, RDKPresentationSets& owner)
{
    RDKDotMotion& m = d->motion;
    auto value = [&](const TaggedValue& v, const char* key) { return reportedValue(v, trial, key); };
    const float zs = value(b.zonesize, "ZoneSize");
    float zh = value(b.zoneholesize, "ZoneHoleSize");
    m.zoneSizeValue = zs;
    // A hole as large as the aperture leaves nothing to show: the set has no hole. An aperture of
    // no size has no dots at all.
    if (zh >= zs) {
        logRunError(QStringLiteral("Error in RDK Event '%1': the hole size is larger than or equal to the overall size!")
                        .arg(getEventName()));
        zh = 0.0f;
    }
    m.zoneHoleSizeValue = zh;
    const bool emptyZone = !(zs > 0.0f);
    const float density = emptyZone ? 0.0f : zs * zs / (zs * zs - zh * zh);

    float x = getValue(&b.xpos, trial);
    float y = getValue(&b.ypos, trial);
    if (b.zonecoordinates == 2) {
        const float angle = y / kDegreesPerRadian;
        const float radius = x;
        x = radius * std::cos(angle);
        y = radius * std::sin(angle);
    } else if (b.zonecoordinates != 1) {
        x = y = 0.0f;
    }
    x += float(at.x());
    y += float(at.y());
    if (currentreport) {
        currentreport->setValue(QStringLiteral("XPos"), double(x));
        currentreport->setValue(QStringLiteral("YPos"), double(y));
    }
    d->stereoMode = int(b.stereomode);
    d->zoneCoordinates = int(b.zonecoordinates);
    d->disparity = degToPix(value(b.disparity, "Disparity") / 60.0f);
    m.halfZone = int(lroundf(degToPix(zs) * 0.5f));
    m.halfHole = int(lroundf(degToPix(zh) * 0.5f));
    d->x = degToPix(x);
    d->y = degToPix(y);
    m.zoneShape = b.zoneshape;
    m.motionType = b.motiontype;
    const float lt = value(b.lifetime, "LifeTime");
    m.lifetimeFrames = lt == -1.0f ? -1 : int(lroundf(lt / FrameDuration));

    d->element = RDKSetInit(trial, child, owner.textures);

    std::uint32_t count = 0;
    if (b.NBDOTS) {
        getValue(&b.nbdots, trial, m.nbdots);
        float largest = 0.0f;
        for (float& n : m.nbdots) {
            n = std::max(0.0f, float(lroundf(density * n)));
            largest = std::max(largest, n);
        }
        count = std::uint32_t(largest);
        d->nbdots = m.nbdots.empty() ? 0 : std::uint32_t(m.nbdots.front());
    } else {
        // A count written negative is kept as an unsigned constant: read it back signed, so it is
        // the error below and not four billion dots.
        const float asked = b.nbdots.TAG == TaggedValueTag::UnsignedConstant
                                ? float(std::int32_t(b.nbdots.value.UINT))
                                : getValue(&b.nbdots, trial);
        long n = lroundf(density * asked);
        if (n < 0) {
            logRunError(QStringLiteral("Error in RDK Event '%1': one of the sets has an invalid number of elements (<0)!")
                            .arg(getEventName()));
            n = 0;
        }
        count = std::uint32_t(n);
        d->nbdots = count;
    }
    if (emptyZone)
        count = d->nbdots = 0;
    if (currentreport)
        currentreport->setValue(QStringLiteral("NbDots"), double(count));
    d->dotsList.assign(count, DOTElement{});

    bool clamped = false;
    if (b.COHERENCE) {
        m.coherenceValue = getValue(&b.coherence, trial, m.coherence);
        for (float& c : m.coherence) {
            clamped = clamped || c < 0.0f || c > 100.0f;
            c = std::clamp(c, 0.0f, 100.0f);
        }
    } else {
        const float c = getValue(&b.coherence, trial);
        clamped = c < 0.0f || c > 100.0f;
        m.coherenceValue = std::clamp(c, 0.0f, 100.0f);
    }
    if (clamped)
        logRunWarning(QStringLiteral("Warning in RDK Event '%1': an invalid coherence level has been detected (has been "
                                     "clamped to the 0-100% range)")
                          .arg(getEventName()));
    if (currentreport)
        currentreport->setValue(QStringLiteral("CoherenceLevel"), double(m.coherenceValue));

    const float dir = b.DIRECTION ? getValue(&b.direction, trial, m.direction) : getValue(&b.direction, trial);
    std::optional<ElementExpression> directionText;
    if (b.dotSpecificDirection)
        directionText.emplace(*this, b.direction, trial);
    float sp = 0.0f;
    if (b.SPEED) {
        std::vector<float> degrees;
        sp = getValue(&b.speed, trial, degrees);
        m.speed.resize(degrees.size());
        std::transform(degrees.begin(), degrees.end(), m.speed.begin(), degToPix);
    } else {
        sp = value(b.speed, "Speed");
    }
    std::optional<ElementExpression> speedText;
    if (b.dotSpecificSpeed)
        speedText.emplace(*this, b.speed, trial);
    m.inward = dir < 0.0f;

    RDKDotsStart start;
    start.halfZone = m.halfZone;
    start.halfHole = m.halfHole;
    start.zoneShape = b.zoneshape;
    start.speed = sp;
    start.speedText = speedText && speedText->exists() ? &*speedText : nullptr;
    start.lifetimeFrames = m.lifetimeFrames;
    start.lifetimeMode = b.lifetimemode;
    start.dynamicMode = b.dynamicmode;
    start.nbTextures = d->element.nbTextures;
    start.motionType = b.motiontype;
    start.direction = dir;
    start.directionText = directionText && directionText->exists() ? &*directionText : nullptr;
    start.frameDuration = FrameDuration;
    initRDKDotsList(d->dotsList.data(), count, start);
}

ElementDefinition RDKInterval::RDKSetInit(stimulusTrial* trial, RunEvent* c, std::vector<unsigned>& made)
{
    if (c->getEventType() == EventType::Shape) {
        ElementDefinition shape;
        shape.genericEvent = c->ComputeStimulus(trial);
        return shape;
    }
    auto* stimulus = dynamic_cast<ContrastStimulus*>(c);
    if (!stimulus)
        return {};
    ElementDefinition element;
    const ElementTextureCount madeCount = makeContrastElement(*stimulus, trial, "RDK", element, made);
    appLog(QStringLiteral("Nb textures created by RDK: %1 (potential duplicates = %2)")
               .arg(madeCount.textures)
               .arg(madeCount.duplicates));
    return element;
}

void initRDKDotsList(DOTElement* dots, std::uint32_t count, const RDKDotsStart& s)
{
    // A per-dot text is evaluated for each dot, but the dot lends it no values of its own: the
    // element variables read 0.
    const ElementVariables noDotValues;
    const int L = s.lifetimeFrames;
    const long H = s.halfZone;
    const long h = s.halfHole;
    const float pixelsPerSecond = degToPix(s.speed);
    for (std::uint32_t i = 0; i < count; ++i) {
        DOTElement& dot = dots[i];
        if (L > 0)
            dot.lifetime = std::uint32_t(s.lifetimeMode == 0 ? random() % L : L - 1);
        if (s.nbTextures > 1)
            dot.frameIndex = s.dynamicMode == 0 ? std::uint32_t(random() % s.nbTextures) : 0;
        if (s.zoneShape == DotZoneShape::Square || s.zoneShape == DotZoneShape::Disk)
            placeDotAtRandom(dot, s.halfZone);
        if (s.motionType == DotMotionType::Radial)
            dot.signalDirection = outwardDirection(dot.x, dot.y);
        else if (s.motionType == DotMotionType::Uniform || s.motionType == 0)
            dot.signalDirection = s.directionText ? s.directionText->value(noDotValues)
                                                  : float(long(s.direction) % 360);
        dot.randomDirection = float(random() % 360);
        const float speed = s.speedText ? degToPix(s.speedText->value(noDotValues)) : pixelsPerSecond;
        dot.step = speed * s.frameDuration;
        if (s.motionType != DotMotionType::Uniform && s.direction < 0.0f)
            dot.step = -dot.step;
        if (s.zoneShape == DotZoneShape::Square) {
            const float ax = std::fabs(dot.x);
            const float ay = std::fabs(dot.y);
            dot.hidden = ax >= float(H) || ay >= float(H) || (ax <= float(h) && ay <= float(h));
        } else if (s.zoneShape == DotZoneShape::Disk) {
            const float r2 = dot.x * dot.x + dot.y * dot.y;
            dot.hidden = r2 >= float(H * H) || r2 <= float(h * h);
        }
        if (L == 0)
            dot.hidden = 1;
    }
}

void RDKInterval::NSLog() const
{
    auto show = [this](const TaggedValue& v, const char* textFormat, const char* numberFormat) {
        if (v.TAG >= 0)
            appLog(QString::fromLatin1(textFormat).arg(getVariablesList().value(v.TAG)));
        else if (v.TAG == TaggedValueTag::UnsignedConstant)
            appLog(QString::asprintf(numberFormat, int(v.value.UINT)));
        else
            appLog(QString::asprintf(numberFormat, double(v.value.FLOAT)));
    };
    appLog(QString::asprintf("\tRDK Interval Event: %d RDK Sets", int(nbsets)));
    appLog(QString::asprintf("\t\tDuration: %f", double(StimDuration)));
    appLog(QString::asprintf("\t\tOrientation: %f", double(Orientation)));
    appLog(QString::asprintf("\t\tScaling: %f", double(Scaling)));
    static constexpr const char* kMotionLines[] = {"\t\t\tUNVALID MOTION TYPE!!!", "\t\t\tUniform Motion",
                                                   "\t\t\tRadial Motion", "\t\t\tAngular Motion"};
    for (std::size_t i = 0; i < setList.size(); ++i) {
        const RDKSetParameters& b = setList[i];
        appLog(QString::asprintf("\t\tRDK Set #%d", int(i)));
        appLog(QStringLiteral("\t\tMotion Info"));
        appLog(QString::fromLatin1(kMotionLines[b.motiontype >= 1 && b.motiontype <= 3 ? b.motiontype : 0]));
        show(b.nbdots, "\t\tNb Dots: %1", "\t\tNb Dots: %d");
        show(b.coherence, "\t\tCoherence Level: %1", "\t\tCoherence Level: %f");
        appLog(QString::asprintf("\t\tDuration: %f", double(b.duration.TAG < 0 ? b.duration.value.FLOAT : 0.0f)));
        if (b.lifetime.TAG < 0 && b.lifetime.value.FLOAT == -1.0f) {
            appLog(QStringLiteral("\t\tUnlimited Lifetime"));
        } else {
            const float seconds = b.lifetime.value.FLOAT;
            appLog(QString::asprintf("\t\tLifetime: %d frames, %f secs", int(lroundf(seconds / FrameDuration)),
                                     double(seconds)));
            appLog(QStringLiteral("\t\t\tPresentation mode: %1")
                       .arg(b.lifetimemode == 1 ? QStringLiteral("Synchronous On-Off")
                                                : QStringLiteral("Asynchronous On-Off")));
        }
        appLog(QStringLiteral("\t\t\tDynamic (time-varying elements only): %1")
                   .arg(b.dynamicmode == 1 ? QStringLiteral("Synchronous") : QStringLiteral("Asynchronous")));
        if (b.speed.TAG >= 0)
            appLog(QStringLiteral("\t\tSpeed: %1").arg(getVariablesList().value(b.speed.TAG)));
        else
            appLog(QString::asprintf("\t\tSpeed: %f pixels/frame, %f deg/s",
                                     double(degToPix(b.speed.value.FLOAT) * FrameDuration), double(b.speed.value.FLOAT)));
        show(b.direction, "\t\tDirection: %1", "\t\tDirection: %f deg");
        appLog(QStringLiteral("\t\tZone Info"));
        const float size = b.zonesize.TAG < 0 ? b.zonesize.value.FLOAT : 0.0f;
        if (b.zoneshape == DotZoneShape::Square)
            appLog(QString::asprintf("\t\t\tSquare Shape with side of %f pixels, %f deg", double(degToPix(size)),
                                     double(size)));
        else if (b.zoneshape == DotZoneShape::Disk)
            appLog(QString::asprintf("\t\t\tDisk Shape with diameter of %f pixels, %f deg", double(degToPix(size)),
                                     double(size)));
        else
            appLog(QStringLiteral("\t\t\tUNVALID ZONE SHAPE!!!"));
        const float hole = b.zoneholesize.TAG < 0 ? b.zoneholesize.value.FLOAT : 0.0f;
        if (hole != 0.0f)
            appLog(QString::asprintf("\t\t\tShape with hole of %f pixels, %f deg (diameter)", double(degToPix(hole)),
                                     double(hole)));
        const float x = b.xpos.TAG < 0 ? b.xpos.value.FLOAT : 0.0f;
        const float y = b.ypos.TAG < 0 ? b.ypos.value.FLOAT : 0.0f;
        if (b.zonecoordinates == 2)
            appLog(QString::asprintf("\t\t\tr,theta: [%f,%f] deg", double(x), double(y)));
        else if (b.zonecoordinates == kZoneFollowsMouse)
            appLog(QStringLiteral("\t\t\txpos,ypos: Mouse-Driven"));
        else
            appLog(QString::asprintf("\t\t\txpos,ypos: [%f,%f] pixels, [%f,%f] deg", double(degToPix(x)),
                                     double(degToPix(y)), double(x), double(y)));
        const float disparity = b.disparity.TAG < 0 ? b.disparity.value.FLOAT : 0.0f;
        appLog(QString::asprintf("\t\t\tdisparity: %f pixels, %f arcmin", double(degToPix(disparity / 60.0f)),
                                 double(disparity)));
        // The interval keeps no textures: each presentation makes its own and writes this block
        // again with them, once they exist.
        logTextureInfo(ElementDefinition{});
    }
}

}  // namespace tp
