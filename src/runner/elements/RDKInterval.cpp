// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/elements/RDKInterval.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/EventPropertyReaders.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "presentation/gl/CurrentContextScope.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/window/GLWindow.h"
#include "runner/elements/ElementExpression.h"
#include "runner/elements/ElementSetTexts_p.h"
#include "runner/elements/ElementTextures_p.h"
#include "runner/elements/RDKDotMotion.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/trial/stimulusTrial.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tp {
namespace {


// The code reaches initRDKDotsList as lifetimeMode: with 0 each dot starts at a random point of
// its life, with 1 they all start and end together.
constexpr NamedCode kRDKLifetimeModes[] = {{"On-Off Sync", 1}, {"On-Off Async", 0}};
// A text found in none of these rows becomes motion type 0, for which initRDKDotsList still sets a
// signal direction as it does for uniform motion and NSLog prints its invalid line.
constexpr NamedCode kMotionTypes[] = {
    {"Uniform", DotMotionType::Uniform}, {"Radial", DotMotionType::Radial}, {"Angular", DotMotionType::Angular}};
constexpr NamedCode kZoneShapes[] = {{"Square", DotZoneShape::Square}, {"Disk", DotZoneShape::Disk}};
// setCentre computes an offset for codes 1 and 2 alone; with any other code the set sits on the
// trial's reference point.
constexpr NamedCode kCoordinates[] = {{"Cartesian", 1}, {"Polar", 2}, {"Mouse-Driven", kZoneFollowsMouse}};
// The words of radial and angular motion stand for the sign of the motion.
constexpr NamedCode kDirectionWords[] = {{"Inward", -1}, {"Anticlockwise", -1}, {"Outward", 1}, {"Clockwise", 1}};

// The display record is loaded anew on each call and kept in a local, so the raw pointer handed to
// DegToPix comes from a holder that lives until the conversion is done.
float degToPix(float degrees)
{
    const CurrentPsychDisplay::Record display = thePsychDisplay.load();
    return DegToPix(degrees, display.get());
}

// The console's account of a set's element textures.
void logTextureInfo(const ElementDefinition& element)
{
    appLog(QStringLiteral("\t\tTexture Info"));
    logElementTextures(element);
}

// The row of the element list that names the child, if any.
std::optional<Dictionary> rowNamed(const Array& rows, const QString& childName)
{
    // Entries that are not dictionaries are passed over, and the first matching row wins when two
    // carry the same name.
    for (const Value& row : rows)
        if (row.isDictionary() && row.toDictionary().stringValue(QStringLiteral("StimulusName")) == childName)
            return row.toDictionary();
    return std::nullopt;
}

}  // namespace

// Frees what ComputeStimulus gathered for one presentation. The payload shares ownership of this
// object, so it runs when the last holder lets go, not when the interval dies.
RDKPresentationSets::~RDKPresentationSets()
{
    // The event is one that RDKSetInit computed if the set was made from a shape; a textured set
    // still has its default one.
    for (RDKDotsSet& set : sets)
        freeGenEvent(set.element.genericEvent);
    // The textures of all sets are in one list and are deleted through the context that was
    // current when they were made, since a texture name means something only in its own context or
    // one sharing with it.
    deleteTexturesInContext(textures, textureContext);
}

// Builds the sets once from the element list; values that depend on a trial are worked out later
// by ComputeStimulus. The sets are read before the timing because setTimeInfo takes the longest
// set duration.
RDKInterval::RDKInterval(EventCreation& creation) : MEInterval(EventType::RandomDotSet, creation)
{
    const Dictionary& properties = creation.properties;
    // When the base class could not initialise, nothing more is read and the members keep their
    // defaults.
    if (!initialised())
        return;
    readDrawingSettings(properties);
    const float longest = readSets(properties.arrayValue(QStringLiteral("ElementList")));
    // Counts the children that readSets accepted, not all the children, so that setList and
    // setEventList can both be indexed up to nbsets.
    nbsets = nbevents = unsigned(setList.size());
    // An interval without a usable set is marked as not initialised, after an error that names the
    // event.
    if (nbsets == 0) {
        logRunError(QStringLiteral("Error in RDK Event '%1': no valid stimulus!").arg(getEventName()));
        setInitialised(false);
        return;
    }
    setTimeInfo(properties, longest);
    DynDuration = properties.floatValue(QStringLiteral("DynDuration"), 0.0f);
    // Without time-varying parameters no samples are needed here.
    if (timevaryingparameters.isEmpty())
        return;
    // Whole frames, rounded to the nearest: 0.5 s at 1/60 s a frame gives 30. The floor at 0 comes
    // before the cast, as a negative count would turn into a huge unsigned one.
    nbframes = unsigned(std::max(0L, lroundf(StimDuration / FrameDuration)));
    // There is no trial yet, hence the null; ComputeStimulus samples again when a run variable is
    // involved or the number of frames differs.
    sampleFrames(QStringLiteral("TextureOrientation"), orientationArray, nullptr);
    sampleFrames(QStringLiteral("TextureScaling"), scalingArray, nullptr);
}

// Replaces the drawing defaults only where the properties are silent, so a RenderMode or
// TextureMode that is present keeps what was already in controlsettings.
void RDKInterval::readDrawingSettings(const Dictionary& properties)
{
    // With GL_ONE as both blending factors, source and destination add up unscaled, so overlapping
    // elements sum.
    if (!properties.contains(QStringLiteral("RenderMode")))
        controlsettings.SrcMode = controlsettings.DstMode = GL_ONE;
    // GL_REPLACE takes the texture's colour as it is, without modulating it by the current colour.
    if (!properties.contains(QStringLiteral("TextureMode")))
        controlsettings.TextMode = GL_REPLACE;
    // The tag keeps the expression beside the plain value, and perTrial in ComputeStimulus
    // evaluates it again for the trial. An absent property leaves both at their defaults.
    if (properties.contains(QStringLiteral("TextureOrientation")))
        tp::storeValue(this, QStringLiteral("TextureOrientation"), properties, &tagOrientation, &Orientation, nullptr);
    if (properties.contains(QStringLiteral("TextureScaling")))
        tp::storeValue(this, QStringLiteral("TextureScaling"), properties, &tagScaling, &Scaling, nullptr);
}

// Pairs each child event with the row of the same name and returns the longest set duration, or 0
// when no child is accepted. A child that is refused costs a warning and is left out; the others
// are still read.
float RDKInterval::readSets(const Array& rows)
{
    float longest = 0.0f;
    for (const auto& child : childrenEventList) {
        RunEvent* event = child.get();
        // A null child is read as type 0 so that it goes the way of an unsupported type; the
        // warning tests the pointer again before asking for a name.
        const long type = event ? event->getEventType() : 0;
        if (type != EventType::ContrastStimulus && type != EventType::Shape) {
            logRunWarning(QStringLiteral("Warning in RDK Event '%1': stimulus event of type '%2' not supported in RDK, "
                                         "event will be skipped!")
                              .arg(getEventName(), event ? event->getEventName() : QStringLiteral("(null)")));
            continue;
        }
        // The pairing is by name and not by position, so the order of the rows does not matter,
        // but a renamed event no longer finds its row.
        const std::optional<Dictionary> row = rowNamed(rows, event->getEventName());
        if (!row) {
            logRunWarning(QStringLiteral("Warning in RDK Event '%1': stimulus event named '%2' cannot be found (its "
                                         "name may have changed), event will be skipped!")
                              .arg(getEventName(), event->getEventName()));
            continue;
        }
        // Both lists grow together and only here: ComputeStimulus relies on setList[i] and
        // setEventList[i] describing the same set.
        setEventList.push_back(event);
        setList.push_back(readSetParameters(*row, event->getEventName()));
        // The duration is evaluated without a trial, because the interval's own timing is settled
        // at set-up.
        longest = std::max(longest, getValue(&setList.back().duration, nullptr));
    }
    return longest;
}

// Turns one row of texts into tagged values, which the per-trial methods evaluate later. The flags
// in capitals keep what storeValue returned and tell those methods to ask for one sample per frame
// instead of a single number.
RDKSetParameters RDKInterval::readSetParameters(const Dictionary& row, const QString& eventNamed)
{
    RDKSetParameters set;
    auto text = [&row](const char* key) { return row.stringValue(QLatin1String(key)); };
    storeValue(&set.duration, text("Duration"), TaggedValueTag::FloatConstant, 1.0f);
    const QString lifetime = text("Lifetime");
    // An unlimited lifetime is stored as the number -1, which DotSetInit and NSLog compare with
    // exactly.
    storeValue(&set.lifetime, isUnlimitedLifetime(lifetime) ? QStringLiteral("-1") : lifetime,
               TaggedValueTag::FloatConstant, -1.0f);
    const std::optional<long> lifetimeMode = codeOf(kRDKLifetimeModes, text("LifetimeMode"));
    // An unknown mode is only logged; the set goes on with code 0, the asynchronous one.
    if (!lifetimeMode)
        appLog(QStringLiteral("UNKNOWN LIFETIME MODE: %1").arg(text("LifetimeMode")));
    set.lifetimemode = lifetimeMode.value_or(0);
    // Code 0 lets each dot start on a random texture of a time-varying element, any other code
    // starts them all on the first.
    const std::optional<long> dynamicMode = codeOf(kDynamicModes, text("DynamicMode"));
    if (!dynamicMode)
        appLog(QStringLiteral("UNKNOWN DYNAMIC MODE: %1").arg(text("DynamicMode")));
    set.dynamicmode = dynamicMode.value_or(0);
    // NBDOTS decides which branch readDotCount takes: samples for every frame, or one count for
    // the presentation.
    set.NBDOTS = storeValue(&set.nbdots, text("DotsNumber"), TaggedValueTag::UnsignedConstant, 1.0f);
    set.COHERENCE = storeValue(&set.coherence, text("CoherenceLevel"), TaggedValueTag::FloatConstant, 100.0f);
    readSpeedAndDirection(row, set);
    set.motiontype = codeOf(kMotionTypes, text("MotionType")).value_or(0);
    initPositionWithStereoSupport(row, &set, eventNamed);
    set.zoneshape = codeOf(kZoneShapes, text("ZoneShape")).value_or(0);
    storeValue(&set.zonesize, text("ZoneSize"), TaggedValueTag::FloatConstant, 1.0f);
    // A row without this entry has no hole; the explicit text avoids handing an empty one to
    // storeValue.
    const QString hole = row.contains(QStringLiteral("ZoneHoleSize")) ? text("ZoneHoleSize") : QStringLiteral("0.");
    storeValue(&set.zoneholesize, hole, TaggedValueTag::FloatConstant, 0.0f);
    return set;
}

// Stores speed and direction in one of three forms: a constant or trial expression, a series over
// the frames, or a text evaluated for each dot. For radial and angular motion the direction may
// also be a word, of which only the sign is used.
void RDKInterval::readSpeedAndDirection(const Dictionary& row, RDKSetParameters& set)
{
    const QString speed = row.stringValue(QStringLiteral("DotSpeed"));
    // A null string means that the text is not a per-dot expression, so the original text is
    // stored instead.
    const QString dotSpeed = DotSpecificExpression(speed);
    set.dotSpecificSpeed = !dotSpeed.isNull();
    // A per-dot text is read with the element variables known, as every per-element text is.
    set.SPEED = storeValue(&set.speed, set.dotSpecificSpeed ? dotSpeed : speed,
                           set.dotSpecificSpeed ? TaggedValueTag::ElementConstant : TaggedValueTag::FloatConstant,
                           1.0f);
    const QString direction = row.stringValue(QStringLiteral("CoherentDirection"));
    // "Inward" is stored as -1: startDots then sets motion.inward, and a dot step of 2 pixels
    // becomes -2 in initRDKDotsList. The early return leaves DIRECTION and dotSpecificDirection at
    // their defaults, as a word neither varies in time nor differs between dots.
    if (const std::optional<long> sign = codeOf(kDirectionWords, direction)) {
        storeValue(&set.direction, QString::number(*sign), TaggedValueTag::FloatConstant, 0.0f);
        return;
    }
    const QString dotDirection = DotSpecificExpression(direction);
    set.dotSpecificDirection = !dotDirection.isNull();
    set.DIRECTION = storeValue(&set.direction, set.dotSpecificDirection ? dotDirection : direction,
                               set.dotSpecificDirection ? TaggedValueTag::ElementConstant
                                                        : TaggedValueTag::FloatConstant,
                               0.0f);
}

std::unique_ptr<RDKInterval> RDKInterval::createEvent(EventCreation& creation)
{
    return createInterval<RDKInterval>(creation);
}

// Reads the horizontal position, which may be one value for both eyes, one for a single eye, a
// disparity, or a position with a disparity, and then the vertical one. Returns false, with an
// error logged, when the text has no valid form or asks for stereo in a run that is not stereo.
bool RDKInterval::initPositionWithStereoSupport(const Dictionary& row, RDKSetParameters* set, const QString& eventNamed)
{
    set->stereomode = DotStereoMode::BothEyes;
    const QString xText = row.stringValue(QStringLiteral("PositionXR"));
    const std::optional<Dictionary> position = StereoPosition(xText);
    if (!position) {
        logRunError(QStringLiteral("Error in event '%1': X Position format '%2' is invalid").arg(eventNamed, xText));
        return false;
    }
    appLog(QStringLiteral("stereoposition = %1").arg(position->keys().join(QLatin1Char(','))));
    const QString zero = QStringLiteral("0");
    const QString bothEyes = QStringLiteral("PositionXR");
    const QString disparity = QStringLiteral("DisparityPositionXR");
    bool xVaries = false;
    bool disparityVaries = false;
    // The result tells whether the text varies in time, which is refused further down for
    // positions; the value is stored either way.
    auto store = [this](TaggedValue* value, const QString& text) {
        return storeValue(value, text.trimmed(), TaggedValueTag::FloatConstant, 0.0f);
    };
    // With a single entry, the part that was not given is stored as zero: a disparity alone is
    // centred at x = 0, and a position alone has no disparity.
    if (position->count() == 1) {
        if (position->contains(bothEyes)) {
            xVaries = store(&set->xpos, position->stringValue(bothEyes));
            store(&set->disparity, zero);
        } else if (position->contains(disparity)) {
            disparityVaries = store(&set->disparity, position->stringValue(disparity));
            set->stereomode = DotStereoMode::BothWithDisparity;
            store(&set->xpos, zero);
        } else if (position->contains(QStringLiteral("LeftPositionXR"))
                   || position->contains(QStringLiteral("RightPositionXR"))) {
            // Left and right differ only in the key read and the eye recorded; the position itself
            // goes to the same xpos.
            const bool left = position->contains(QStringLiteral("LeftPositionXR"));
            xVaries = store(&set->xpos, position->stringValue(left ? QStringLiteral("LeftPositionXR")
                                                                   : QStringLiteral("RightPositionXR")));
            set->stereomode = left ? DotStereoMode::LeftEye : DotStereoMode::RightEye;
            store(&set->disparity, zero);
        }
    } else if (position->count() == 2 && position->contains(bothEyes) && position->contains(disparity)) {
        xVaries = store(&set->xpos, position->stringValue(bothEyes));
        disparityVaries = store(&set->disparity, position->stringValue(disparity));
        set->stereomode = DotStereoMode::BothWithDisparity;
    } else {
        // Other combinations of entries fall back to the centre with no disparity, for both eyes.
        store(&set->xpos, zero);
        store(&set->disparity, zero);
    }
    RunContext* run = runContext();
    // No run context counts as a run that is not stereo.
    const bool stereoRun = run && run->getRenderingMode() != 0;
    if (!stereoRun && set->stereomode != DotStereoMode::BothEyes) {
        logRunError(QStringLiteral("Error in event '%1': Stereo format '%2' specified for X Position while experiment "
                                   "rendering mode not set to 'Stereo'")
                        .arg(eventNamed, xText));
        return false;
    }
    // In a stereo run a plain position is treated as one with disparity, and the zero stored above
    // makes both eyes see it at the same place.
    if (stereoRun && set->stereomode == DotStereoMode::BothEyes)
        set->stereomode = DotStereoMode::BothWithDisparity;
    const QString timeVarying = QStringLiteral("Error in RDK Event '%1' for stimulus '%2': time-varying expression for "
                                               "the position of RDK area is not supported yet!")
                                    .arg(getEventName(), eventNamed);
    // The horizontal parts are judged first, and a varying one ends the matter before the vertical
    // text is looked at. The second condition does work as well as testing: its call to store is
    // what fills ypos.
    if (xVaries || disparityVaries) {
        logRunError(timeVarying);
    } else if (store(&set->ypos, row.stringValue(QStringLiteral("PositionYTheta")))) {
        logRunError(timeVarying);
    }
    set->zonecoordinates = codeOf(kCoordinates, row.stringValue(QStringLiteral("PositionCoordinates"))).value_or(0);
    return true;
}

// Makes one presentation for a trial: settles orientation and scaling, then builds every set with
// its dots and textures in a shared owner, and hands that owner to the payload. Dots and textures
// are new for each call, so presentations do not share moving dots.
GenericEvent RDKInterval::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    record.eventype = EventType::RandomDotSet;
    record.timing = PayloadTiming::Fixed;
    // nbframes must be settled before perTrial runs, since perTrial compares the number of samples
    // with it.
    if (!isDurationSet)
        nbframes = unsigned(std::max(0L, lroundf(StimDuration / FrameDuration)));
    // Brings one parameter up to date for the trial. A fixed one is evaluated and written back to
    // the member, from which each set copies it below; a varying one leaves the member alone and
    // refreshes its samples if needed.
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
        // For example, 60 samples from the set-up are replaced when this trial lasts 90 frames,
        // even if no variable changes their values.
        if (samples.size() != nbframes
            || (format.isDictionary() && isVariableBasedTimeVarying(format.toDictionary())))
            sampleFrames(key, samples, trial);
    };
    perTrial(QStringLiteral("TextureOrientation"), tagOrientation, Orientation, orientationArray);
    perTrial(QStringLiteral("TextureScaling"), tagScaling, Scaling, scalingArray);
    const QPointF refPoint = trial ? trial->getRefPoint() : QPointF();

    auto owner = std::make_shared<RDKPresentationSets>();
    // The list gets its full size at once. The payload points into it, so it must not be resized
    // after its address is taken.
    owner->sets.resize(nbsets);
    // The window's context has to be current before DotSetInit makes textures; it is recorded next
    // so that the destructor can delete them in the same one.
    if (theWindow)
        theWindow->makeCurrent();
    owner->textureContext = QOpenGLContext::currentContext();
    RDKDotSetInfo payload;
    payload.count = nbsets;
    // Without samples, payload.nbframes keeps its default and the sets' fixed orientation and
    // scaling stand alone.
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
        DotSetInit(&set, setList[i], trial, refPoint, setEventList[i], *owner);
        appLog(QString::asprintf("\t\tRDK Set #%d", int(i)));
        logTextureInfo(set.element);
        // DotSetInit does not touch these three: they belong to the interval and are the same for
        // every set.
        set.alpha = controlsettings.Alpha;
        set.orientation = Orientation;
        set.scaling = Scaling;
    }
    copyBlending(payload);
    // The pointer is taken before the owner is moved, as the local is null afterwards. Moving a
    // shared pointer does not move the object, so the address stays right for as long as the
    // payload holds the owner.
    payload.sets = owner->sets.data();
    payload.owner = std::move(owner);
    record.descriptor = makePayload(std::move(payload));
    finishRecord(record, trial);
    return record;
}

// Fills one set for the trial. The order matters: the aperture comes first because placement and
// the dot count read its size, and the element and lifetime come before startDots, which needs the
// number of textures and of frames.
void RDKInterval::DotSetInit(RDKDotsSet* set, const RDKSetParameters& params, stimulusTrial* trial, QPointF atPoint,
                             RunEvent* forEvent, RDKPresentationSets& owner)
{
    RDKDotMotion& motion = set->motion;
    const float density = readAperture(motion, params, trial);
    placeSet(*set, params, trial, setCentre(params, trial, atPoint));
    motion.motionType = params.motiontype;
    const float lifetime = reportedValue(params.lifetime, trial, "LifeTime");
    // Seconds become whole frames: 0.25 s at 1/60 s a frame gives 15. A lifetime that rounds to 0
    // frames keeps every dot hidden.
    motion.lifetimeFrames = lifetime == -1.0f ? -1 : int(lroundf(lifetime / FrameDuration));

    set->element = RDKSetInit(trial, forEvent, owner.textures);

    const std::uint32_t count = readDotCount(*set, params, trial, density);
    if (currentreport)
        currentreport->setValue(QStringLiteral("NbDots"), double(count));
    // Enough dots for the fullest frame are allocated here, since the per-frame update changes
    // only how many count as shown and never the length of the list.
    set->dotsList.assign(count, DOTElement{});
    readCoherence(motion, params, trial);
    startDots(*set, params, trial, count);
}

// Stores the aperture and hole in degrees and returns the factor by which the number of dots must
// grow to make up for those that fall into the hole.
float RDKInterval::readAperture(RDKDotMotion& motion, const RDKSetParameters& params, stimulusTrial* trial)
{
    const float size = reportedValue(params.zonesize, trial, "ZoneSize");
    float hole = reportedValue(params.zoneholesize, trial, "ZoneHoleSize");
    // A hole as large as the aperture leaves nothing to show: the set has no hole. An aperture of
    // no size has no dots at all.
    if (hole >= size) {
        logRunError(QStringLiteral("Error in RDK Event '%1': the hole size is larger than or equal to the overall size!")
                        .arg(getEventName()));
        hole = 0.0f;
    }
    motion.zoneSizeValue = size;
    motion.zoneHoleSizeValue = hole;
    // Full area over the area left by the hole. Size 10 and hole 5 give 100 / 75, about 1.33: in a
    // square, 75 dots asked for become 100, of which about a quarter land in the hole and are
    // hidden. The reset above keeps a hole equal to the size from making the divisor 0.
    return size > 0.0f ? size * size / (size * size - hole * hole) : 0.0f;
}

// Returns the centre in degrees of visual angle, reference point included; placeSet converts it to
// pixels.
QPointF RDKInterval::setCentre(const RDKSetParameters& params, stimulusTrial* trial, QPointF atPoint)
{
    float x = getValue(&params.xpos, trial);
    float y = getValue(&params.ypos, trial);
    if (params.zonecoordinates == 2) {
        // In polar coordinates xpos is the radius and ypos the angle in degrees: radius 5 and
        // angle 90 give x near 0 and y = 5.
        const float angle = y / kDotDegreesPerRadian;
        const float radius = x;
        x = radius * std::cos(angle);
        y = radius * std::sin(angle);
    } else if (params.zonecoordinates != 1) {
        x = y = 0.0f;
    }
    // Added after the polar conversion, so that the angle turns about the reference point and not
    // about the origin.
    x += float(atPoint.x());
    y += float(atPoint.y());
    // The report gets the final centre in degrees, not the numbers written in the parameters.
    if (currentreport) {
        currentreport->setValue(QStringLiteral("XPos"), double(x));
        currentreport->setValue(QStringLiteral("YPos"), double(y));
    }
    return {x, y};
}

// Converts the geometry to pixels. readAperture must have run before, as the sizes are taken from
// motion and not from the parameters.
void RDKInterval::placeSet(RDKDotsSet& set, const RDKSetParameters& params, stimulusTrial* trial, QPointF centre)
{
    RDKDotMotion& motion = set.motion;
    set.stereoMode = int(params.stereomode);
    set.zoneCoordinates = int(params.zonecoordinates);
    // Disparity is given in minutes of arc, 60 to a degree: 30 becomes 0.5 degrees before the
    // conversion.
    set.disparity = degToPix(reportedValue(params.disparity, trial, "Disparity") / 60.0f);
    // Half sizes are whole pixels, with halves rounded away from zero: an aperture 201 pixels wide
    // gives 100.5 and so 101.
    motion.halfZone = int(lroundf(degToPix(motion.zoneSizeValue) * 0.5f));
    motion.halfHole = int(lroundf(degToPix(motion.zoneHoleSizeValue) * 0.5f));
    set.x = degToPix(float(centre.x()));
    set.y = degToPix(float(centre.y()));
    motion.zoneShape = params.zoneshape;
}

// Returns how many dots to allocate and sets set.nbdots to how many count on the first frame. The
// two differ only when the number varies in time.
std::uint32_t RDKInterval::readDotCount(RDKDotsSet& set, const RDKSetParameters& params, stimulusTrial* trial,
                                        float density)
{
    RDKDotMotion& motion = set.motion;
    std::uint32_t count = 0;
    if (params.NBDOTS) {
        // The samples are scaled by the density and rounded in place, because updateRDKDotSets
        // reads them frame by frame as final counts. With a density of 1, samples 10, 40 and 20
        // allocate 40 dots and start with 10.
        getValue(&params.nbdots, trial, motion.nbdots);
        float largest = 0.0f;
        for (float& shown : motion.nbdots) {
            shown = std::max(0.0f, float(lroundf(density * shown)));
            largest = std::max(largest, shown);
        }
        count = std::uint32_t(largest);
        set.nbdots = motion.nbdots.empty() ? 0 : std::uint32_t(motion.nbdots.front());
    } else {
        // A count written negative is kept as an unsigned constant: read it back signed, so it is
        // the error below and not four billion dots.
        const float asked = params.nbdots.TAG == TaggedValueTag::UnsignedConstant
                                ? float(std::int32_t(params.nbdots.value.UINT))
                                : getValue(&params.nbdots, trial);
        // The sign is tested while the count is still a signed long: -5 is reported and becomes 0,
        // and only then is the value cast to unsigned.
        long dots = lroundf(density * asked);
        if (dots < 0) {
            logRunError(QStringLiteral("Error in RDK Event '%1': one of the sets has an invalid number of elements (<0)!")
                            .arg(getEventName()));
            dots = 0;
        }
        count = std::uint32_t(dots);
        set.nbdots = count;
    }
    // Written as a negated comparison, so that zero, a negative size and NaN all end with no dots.
    if (!(motion.zoneSizeValue > 0.0f))
        count = set.nbdots = 0;
    return count;
}

// Keeps the percentage within 0 to 100, whether fixed or sampled, because updateRDKDotSets turns
// it into the number of signal dots: 50% of 25 dots gives 12, rounded down.
void RDKInterval::readCoherence(RDKDotMotion& motion, const RDKSetParameters& params, stimulusTrial* trial)
{
    bool clamped = false;
    if (params.COHERENCE) {
        motion.coherenceValue = getValue(&params.coherence, trial, motion.coherence);
        for (float& percent : motion.coherence) {
            // Each sample is tested before it is clamped; afterwards there would be nothing left
            // to notice. The flag gathers all the samples so that a set warns once and not once a
            // frame.
            clamped = clamped || percent < 0.0f || percent > 100.0f;
            percent = std::clamp(percent, 0.0f, 100.0f);
        }
    } else {
        const float percent = getValue(&params.coherence, trial);
        clamped = percent < 0.0f || percent > 100.0f;
        motion.coherenceValue = std::clamp(percent, 0.0f, 100.0f);
    }
    if (clamped)
        logRunWarning(QStringLiteral("Warning in RDK Event '%1': an invalid coherence level has been detected (has been "
                                     "clamped to the 0-100% range)")
                          .arg(getEventName()));
    if (currentreport)
        currentreport->setValue(QStringLiteral("CoherenceLevel"), double(motion.coherenceValue));
}

// Evaluates speed and direction for the trial, leaves their per-frame series in motion for the
// update, and gives every dot its starting state.
void RDKInterval::startDots(RDKDotsSet& set, const RDKSetParameters& params, stimulusTrial* trial, std::uint32_t count)
{
    RDKDotMotion& motion = set.motion;
    // When the direction varies, its samples go to motion.direction, and frameRules then uses them
    // for all signal dots instead of each dot's own direction.
    const float direction =
        params.DIRECTION ? getValue(&params.direction, trial, motion.direction) : getValue(&params.direction, trial);
    // start holds plain pointers to this expression and to the speed's, so both must live until
    // initRDKDotsList has returned.
    std::optional<ElementExpression> directionText;
    if (params.dotSpecificDirection)
        directionText.emplace(*this, params.direction, trial);
    float speed = 0.0f;
    if (params.SPEED) {
        // The samples come in degrees per second but the update adds pixels to the dots' places,
        // so they are converted here once and not on every frame.
        std::vector<float> degrees;
        speed = getValue(&params.speed, trial, degrees);
        // transform writes through the iterator and does not grow the vector, so it must have its
        // size first.
        motion.speed.resize(degrees.size());
        std::transform(degrees.begin(), degrees.end(), motion.speed.begin(), degToPix);
    } else {
        speed = reportedValue(params.speed, trial, "Speed");
    }
    std::optional<ElementExpression> speedText;
    if (params.dotSpecificSpeed)
        speedText.emplace(*this, params.speed, trial);
    // Only the sign matters here. frameRules reads it with a speed series, where it reverses
    // radial and angular motion; without a series each dot's own step already carries the sign.
    motion.inward = direction < 0.0f;

    RDKDotsStart start;
    start.halfZone = motion.halfZone;
    start.halfHole = motion.halfHole;
    start.zoneShape = params.zoneshape;
    start.speed = speed;
    // If the expression does not exist, the pointer stays null and initRDKDotsList gives every dot
    // the common speed.
    start.speedText = speedText && speedText->exists() ? &*speedText : nullptr;
    start.lifetimeFrames = motion.lifetimeFrames;
    start.lifetimeMode = params.lifetimemode;
    start.dynamicMode = params.dynamicmode;
    start.nbTextures = set.element.nbTextures;
    start.motionType = params.motiontype;
    start.direction = direction;
    start.directionText = directionText && directionText->exists() ? &*directionText : nullptr;
    start.frameDuration = FrameDuration;
    initRDKDotsList(set.dotsList.data(), count, start);
}

// Makes what each dot of a set is drawn with. A shape is computed as an event of its own and adds
// no textures; a contrast stimulus is turned into textures, recorded in the owner's list so that
// they are freed with the presentation.
ElementDefinition RDKInterval::RDKSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made)
{
    if (forEvent->getEventType() == EventType::Shape) {
        ElementDefinition shape;
        shape.genericEvent = forEvent->ComputeStimulus(trial);
        return shape;
    }
    auto* stimulus = forEvent->contrastStimulus();
    // An event that yields no contrast stimulus gives a default element, and the set goes on with
    // it.
    if (!stimulus)
        return {};
    ElementDefinition element;
    const ElementTextureCount madeCount = makeContrastElement(*stimulus, trial, "RDK", element, made);
    appLog(QStringLiteral("Nb textures created by RDK: %1 (potential duplicates = %2)")
               .arg(madeCount.textures)
               .arg(madeCount.duplicates));
    return element;
}

// Gives each dot its first life, texture, place, direction and step, then hides it by the same
// limits that checkAperture applies later. The draws from random() follow a fixed order, so moving
// one changes every dot that follows for a given seed.
void initRDKDotsList(DOTElement* dots, std::uint32_t count, const RDKDotsStart& start)
{
    // A per-dot text is evaluated for each dot, but the dot lends it no values of its own: the
    // element variables read 0.
    const ElementVariables noDotValues;
    const int lifetime = start.lifetimeFrames;
    // Held as long so that the squares below are computed in that type, as in frameRules.
    const long halfZone = start.halfZone;
    const long halfHole = start.halfHole;
    const float pixelsPerSecond = degToPix(start.speed);
    for (std::uint32_t i = 0; i < count; ++i) {
        DOTElement& dot = dots[i];
        // The value counts the frames left after the current one: a lifetime of 4 starts at 3, is
        // 0 on the fourth frame, and the update after that renews the dot. The asynchronous mode
        // draws from 0 to 3 instead, which spreads the renewals. Unlimited and zero lifetimes need
        // no counter here.
        if (lifetime > 0)
            dot.lifetime = std::uint32_t(start.lifetimeMode == 0 ? random() % lifetime : lifetime - 1);
        // Every dot advances by one texture a frame, so the differences set here last for the
        // whole presentation.
        if (start.nbTextures > 1)
            dot.frameIndex = start.dynamicMode == 0 ? std::uint32_t(random() % start.nbTextures) : 0;
        if (start.zoneShape == DotZoneShape::Square || start.zoneShape == DotZoneShape::Disk)
            placeDotAtRandom(dot, start.halfZone);
        // Must follow the placing of the dot, whose coordinates give the outward direction.
        if (start.motionType == DotMotionType::Radial)
            dot.signalDirection = outwardDirection(dot.x, dot.y);
        else if (start.motionType == DotMotionType::Uniform || start.motionType == 0)
            dot.signalDirection =
                start.directionText ? start.directionText->value(noDotValues) : float(long(start.direction) % 360);
        // Drawn for signal dots too: a dot is signal or noise by its index against the frame's
        // count, so a varying coherence can turn one into the other.
        dot.randomDirection = float(random() % 360);
        const float speed = start.speedText ? degToPix(start.speedText->value(noDotValues)) : pixelsPerSecond;
        // Pixels per frame: 120 pixels per second at 1/60 s a frame gives 2.
        dot.step = speed * start.frameDuration;
        // For radial and angular motion a negative direction means inward or anticlockwise, got by
        // stepping backwards along the same heading. In uniform motion the number is a real angle
        // and the step keeps its sign.
        if (start.motionType != DotMotionType::Uniform && start.direction < 0.0f)
            dot.step = -dot.step;
        // A dot can be placed at exactly -halfZone, which counts as outside. With no hole the last
        // test still hides a dot at the very centre.
        if (start.zoneShape == DotZoneShape::Square) {
            const float ax = std::fabs(dot.x);
            const float ay = std::fabs(dot.y);
            dot.hidden =
                ax >= float(halfZone) || ay >= float(halfZone) || (ax <= float(halfHole) && ay <= float(halfHole));
        } else if (start.zoneShape == DotZoneShape::Disk) {
            // Places are drawn from the enclosing square, so some fall outside the disk: with a
            // half size of 100, a dot at (80, 80) has 12800 against 10000 and starts hidden.
            const float r2 = dot.x * dot.x + dot.y * dot.y;
            dot.hidden = r2 >= float(halfZone * halfZone) || r2 <= float(halfHole * halfHole);
        }
        // Comes after the aperture tests because they overwrite the flag.
        if (lifetime == 0)
            dot.hidden = 1;
    }
}

// Writes the set-up values to the console without evaluating anything for a trial, so a parameter
// bound to a variable shows the variable's name or a plain 0.
void RDKInterval::NSLog() const
{
    // A tag of 0 or more is an index into the variables list and prints a name. Negative tags mark
    // constants, and the tag tells which field holds the number; the printf format must match it,
    // %d for the unsigned field and %f for the float.
    auto show = [this](const TaggedValue& value, const char* textFormat, const char* numberFormat) {
        if (value.TAG >= 0)
            appLog(QString::fromLatin1(textFormat).arg(getVariablesList().value(value.TAG)));
        else if (value.TAG == TaggedValueTag::UnsignedConstant)
            appLog(QString::asprintf(numberFormat, int(value.value.UINT)));
        else
            appLog(QString::asprintf(numberFormat, double(value.value.FLOAT)));
    };
    appLog(QString::asprintf("\tRDK Interval Event: %d RDK Sets", int(nbsets)));
    appLog(QString::asprintf("\t\tDuration: %f", double(StimDuration)));
    appLog(QString::asprintf("\t\tOrientation: %f", double(Orientation)));
    appLog(QString::asprintf("\t\tScaling: %f", double(Scaling)));
    // Indexed by the motion type code, with the first line for anything outside 1 to 3, so the
    // lines must stay in the order of the codes.
    static constexpr const char* kMotionLines[] = {"\t\t\tUNVALID MOTION TYPE!!!", "\t\t\tUniform Motion",
                                                   "\t\t\tRadial Motion", "\t\t\tAngular Motion"};
    for (std::size_t i = 0; i < setList.size(); ++i) {
        const RDKSetParameters& set = setList[i];
        appLog(QString::asprintf("\t\tRDK Set #%d", int(i)));
        appLog(QStringLiteral("\t\tMotion Info"));
        appLog(QString::fromLatin1(kMotionLines[set.motiontype >= 1 && set.motiontype <= 3 ? set.motiontype : 0]));
        show(set.nbdots, "\t\tNb Dots: %1", "\t\tNb Dots: %d");
        show(set.coherence, "\t\tCoherence Level: %1", "\t\tCoherence Level: %f");
        appLog(QString::asprintf("\t\tDuration: %f", double(set.duration.TAG < 0 ? set.duration.value.FLOAT : 0.0f)));
        // The tag is tested first, since the number means a lifetime only when the value is a
        // constant.
        if (set.lifetime.TAG < 0 && set.lifetime.value.FLOAT == -1.0f) {
            appLog(QStringLiteral("\t\tUnlimited Lifetime"));
        } else {
            const float seconds = set.lifetime.value.FLOAT;
            appLog(QString::asprintf("\t\tLifetime: %d frames, %f secs", int(lroundf(seconds / FrameDuration)),
                                     double(seconds)));
            appLog(QStringLiteral("\t\t\tPresentation mode: %1")
                       .arg(set.lifetimemode == 1 ? QStringLiteral("Synchronous On-Off")
                                                  : QStringLiteral("Asynchronous On-Off")));
        }
        appLog(QStringLiteral("\t\t\tDynamic (time-varying elements only): %1")
                   .arg(set.dynamicmode == 1 ? QStringLiteral("Synchronous") : QStringLiteral("Asynchronous")));
        if (set.speed.TAG >= 0)
            appLog(QStringLiteral("\t\tSpeed: %1").arg(getVariablesList().value(set.speed.TAG)));
        else
            appLog(QString::asprintf("\t\tSpeed: %f pixels/frame, %f deg/s",
                                     double(degToPix(set.speed.value.FLOAT) * FrameDuration),
                                     double(set.speed.value.FLOAT)));
        show(set.direction, "\t\tDirection: %1", "\t\tDirection: %f deg");
        appLog(QStringLiteral("\t\tZone Info"));
        const float size = set.zonesize.TAG < 0 ? set.zonesize.value.FLOAT : 0.0f;
        if (set.zoneshape == DotZoneShape::Square)
            appLog(QString::asprintf("\t\t\tSquare Shape with side of %f pixels, %f deg", double(degToPix(size)),
                                     double(size)));
        else if (set.zoneshape == DotZoneShape::Disk)
            appLog(QString::asprintf("\t\t\tDisk Shape with diameter of %f pixels, %f deg", double(degToPix(size)),
                                     double(size)));
        else
            appLog(QStringLiteral("\t\t\tUNVALID ZONE SHAPE!!!"));
        const float hole = set.zoneholesize.TAG < 0 ? set.zoneholesize.value.FLOAT : 0.0f;
        if (hole != 0.0f)
            appLog(QString::asprintf("\t\t\tShape with hole of %f pixels, %f deg (diameter)", double(degToPix(hole)),
                                     double(hole)));
        const float x = set.xpos.TAG < 0 ? set.xpos.value.FLOAT : 0.0f;
        const float y = set.ypos.TAG < 0 ? set.ypos.value.FLOAT : 0.0f;
        // Polar positions are printed in degrees only, as the second number is an angle and has no
        // size in pixels.
        if (set.zonecoordinates == 2)
            appLog(QString::asprintf("\t\t\tr,theta: [%f,%f] deg", double(x), double(y)));
        else if (set.zonecoordinates == kZoneFollowsMouse)
            appLog(QStringLiteral("\t\t\txpos,ypos: Mouse-Driven"));
        else
            appLog(QString::asprintf("\t\t\txpos,ypos: [%f,%f] pixels, [%f,%f] deg", double(degToPix(x)),
                                     double(degToPix(y)), double(x), double(y)));
        const float disparity = set.disparity.TAG < 0 ? set.disparity.value.FLOAT : 0.0f;
        // Divided by 60 as in placeSet, since the value is in minutes of arc and degToPix takes
        // degrees.
        appLog(QString::asprintf("\t\t\tdisparity: %f pixels, %f arcmin", double(degToPix(disparity / 60.0f)),
                                 double(disparity)));
        // The interval keeps no textures: each presentation makes its own and writes this block
        // again with them, once they exist.
        logTextureInfo(ElementDefinition{});
    }
}

}  // namespace tp
