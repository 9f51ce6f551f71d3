// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/intervals/StaticInterval.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/gl/CurrentContextScope.h"
#include "presentation/textures/ImageTextures.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {


struct OperationName {
    long code;
    const char* name;
};

constexpr OperationName kOperationNames[] = {
    {CombineOperation::Add, "Add"},
    {CombineOperation::Multiply, "Multiply"},
    {CombineOperation::MultiplyBlend, "Multiply-Blend"},
    {CombineOperation::MultiplyAdd, "Multiply-Add"},
};

// Scans the table and falls back to a fixed word, so a code outside the four operations still
// gives a readable console line.
QString operationName(long code)
{
    for (const OperationName& entry : kOperationNames)
        if (entry.code == code)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("UNDEFINED");
}

// A pixel coordinate truncated towards zero, held within what an int holds.
int truncatedPixel(float value)
{
    // Clamping comes before the conversion because turning a float outside the range of int into
    // an int is undefined. 2^30 is exact as a float; within the limits, -2.7 becomes -2.
    constexpr float limit = float(1 << 30);
    return int(std::trunc(std::clamp(value, -limit, limit)));
}

// Whole frames of a duration, rounded half away from zero; 0 for none or a negative duration.
unsigned wholeFrames(float seconds, float frameDuration)
{
    // At 60 frames per second, 0.05 s gives 3 frames, while 0.008 s is 0.48 of a frame and gives
    // 0.
    const float frames = std::round(seconds / frameDuration);
    // Written as a negated comparison so that a NaN, such as 0 divided by 0, also gives 0 frames.
    if (!(frames > 0.0f))
        return 0;
    // As a float the largest int rounds up to 2^31, so the values that pass to the plain
    // conversion all fit.
    return frames >= float(std::numeric_limits<int>::max()) ? unsigned(std::numeric_limits<int>::max())
                                                             : unsigned(frames);
}

// The side of the square work picture that holds the box of the pictures: the smallest power of
// two not below the box's width and height; 0 for an empty box.
int boundingSide(const std::vector<StimulusImageInfo>& pictures)
{
    if (pictures.empty())
        return 0;
    // The bounds start inverted, so the first picture replaces all four of them.
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float minY = minX;
    float maxY = maxX;
    for (const StimulusImageInfo& p : pictures) {
        minX = std::min(minX, p.x - float(p.width / 2));
        maxX = std::max(maxX, p.x + float(p.width / 2));
        minY = std::min(minY, p.y - float(p.height / 2));
        maxY = std::max(maxY, p.y + float(p.height / 2));
    }
    // Pictures 100 pixels wide centred at x 0 and 60 span -50 to 110, a width of 160, which needs
    // a side of 256.
    const int width = truncatedPixel(maxX) - truncatedPixel(minX);
    const int height = truncatedPixel(maxY) - truncatedPixel(minY);
    return std::max(powerOfTwoSide(width), powerOfTwoSide(height));
}

}  // namespace

// Works on the children the base constructor has already taken over. Supported ones go into
// setEventList as plain pointers into childrenEventList, which owns them and must therefore keep
// them as long as the interval is used.
StaticInterval::StaticInterval(EventCreation& creation) : IntervalEvent(EventType::StaticComposition, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    // Source factor one and destination factor zero write the combined picture over what is
    // already drawn instead of blending with it. This overrides what the base constructor left in
    // controlsettings, so it has to follow that reading.
    if (!properties.contains(QStringLiteral("RenderMode"))) {
        controlsettings.SrcMode = GL_ONE;
        controlsettings.DstMode = GL_ZERO;
    }
    // The texture's own colours are then drawn, without being modulated by the current drawing
    // colour.
    if (!properties.contains(QStringLiteral("TextureMode")))
        controlsettings.TextMode = GL_REPLACE;

    float longest = 0.0f;
    for (const auto& child : childrenEventList) {
        auto* stimulus =
            child && child->getEventType() == EventType::ContrastStimulus ? child->contrastStimulus() : nullptr;
        if (!stimulus) {
            logRunWarning(QStringLiteral("Warning in Static Composing '%1': Type of event '%2' not supported in static "
                                         "composing, event will be skipped!")
                              .arg(getEventName(), child ? child->getEventName() : QStringLiteral("(null)")));
            continue;
        }
        setEventList.push_back({child.get(), stimulus});
        longest = std::max(longest, child->getStimDuration());
    }
    // Clearing the flag makes createInterval answer no interval; the return leaves the timing
    // unread.
    if (setEventList.empty()) {
        logRunError(QStringLiteral("Error in Static Composing '%1': no valid stimulus!").arg(getEventName()));
        setInitialised(false);
        return;
    }
    // Has to follow the loop, since the longest accepted child is the default: children of 0.2 s
    // and 0.5 s without a "Duration" give 0.5 s.
    setTimeInfo(properties, longest);
    DynDuration = properties.floatValue(QStringLiteral("DynDuration"), 0.0f);
}

StaticInterval::~StaticInterval()
{
    CleanUpData();
}

std::unique_ptr<StaticInterval> StaticInterval::createEvent(EventCreation& creation)
{
    return createInterval<StaticInterval>(creation);
}

void StaticInterval::NSLog() const
{
    appLog(QStringLiteral("\tStatic Interval Event:"));
    for (std::size_t i = 0; i < setEventList.size(); ++i) {
        const Child& child = setEventList[i];
        // The last three texts go in through a single arg call, so a "%3" inside an event's name
        // is not taken for a placeholder.
        appLog(QStringLiteral("\t\tStimulus #%1 entitled '%2' with '%3' Operation and strength of %4")
                   .arg(i)
                   .arg(child.event->getEventName(), operationName(child.stimulus->getOperation()),
                        QString::asprintf("%f", double(child.stimulus->getOpStrength()))));
    }
}

// Settles the duration, recomputes the children, drops the previous combination, builds the new
// textures and closes the record. The children come before the textures because their frame counts
// decide between one texture and one per frame.
GenericEvent StaticInterval::ComputeStimulus(stimulusTrial* trial, bool withNegative)
{
    GenericEvent record = openRecord(trial);
    record.eventype = EventType::ContrastStimulus;
    // Textures the interval does not keep go with the trial's copy of the record.
    record.status = texturestatus == 0 ? 1 : 0;
    const QPointF reference = trial ? trial->getRefPoint() : QPointF();

    const double recomputeStart = GetSecsSinceStartTime();
    unsigned frames = 0;
    float longest = 0.0f;
    recomputeChildren(trial, frames, longest);
    appLog(QString::asprintf("StaticInterval Recomputed in %f secs", GetSecsSinceStartTime() - recomputeStart));

    const double combineStart = GetSecsSinceStartTime();
    // Must precede the new combination, which overwrites the members holding the old texture
    // names; names still owned by the interval could not be deleted after that.
    CleanUpData();
    if (theWindow)
        theWindow->makeCurrent();
    // Textures the records own are taken by their payload, with the window's context current.
    const auto carry = [&](auto payload) {
        if (record.status == 1)
            ownTextures(payload);
        record.descriptor = makePayload(std::move(payload));
    };
    // Zero means that no child reported frames of its own, so a single picture serves the whole
    // presentation. One time-varying child is enough to switch all of them to a texture per frame.
    if (frames == 0) {
        record.timing = PayloadTiming::Fixed;
        carry(singleTexture(reference, withNegative, longest));
    } else {
        record.timing = PayloadTiming::TimeVarying;
        carry(texturePerFrame(reference, withNegative, longest));
    }
    appLog(QString::asprintf("StaticInterval Combined in %f secs", GetSecsSinceStartTime() - combineStart));
    finishRecord(record, trial);
    return record;
}

// Both results are maxima over the accepted children and start from 0. Each child is recomputed
// before its frame count and duration are read, so that these belong to the current trial.
void StaticInterval::recomputeChildren(stimulusTrial* trial, unsigned& frames, float& duration)
{
    frames = 0;
    duration = 0.0f;
    for (const Child& child : setEventList) {
        child.stimulus->RecomputeTimeVarying(trial);
        frames = std::max(frames, child.stimulus->getNbFrames());
        duration = std::max(duration, child.event->getStimDuration());
    }
}

unsigned StaticInterval::framesOf(const Child& child) const
{
    const unsigned frames = child.stimulus->getNbFrames();
    // A child that reports no frames is static and counts by its duration instead: 0.1 s at 60
    // frames per second is 6 frames.
    return frames != 0 ? frames : wholeFrames(child.event->getStimDuration(), FrameDuration);
}

void StaticInterval::childrenAt(unsigned frame, bool timeVarying)
{
    takingPart.clear();
    for (const Child& child : setEventList) {
        // A child takes part in the frames it lasts; one shorter than a frame takes part in none.
        const unsigned frames = framesOf(child);
        // In a sequence, a child of 6 frames takes part in frames 0 to 5. For a single picture its
        // length no longer matters once it reaches one frame.
        if (timeVarying ? frames > frame : frames != 0)
            takingPart.push_back(child.stimulus->getImageInfoAtFrame(frame));
    }
}

void StaticInterval::combineFrame()
{
    const int side = boundingSide(takingPart);
    if (side == 0) {
        // No child in this frame: an empty picture, which has no texture and draws nothing.
        image.resetImage();
        return;
    }
    // The work picture is set up again for each frame, so nothing combined for the previous frame
    // carries over.
    image.initImage(nullptr, side, side);
    // Pictures are combined in the order of setEventList. With mixed operations that order changes
    // the result: adding 2 to 3 and then multiplying by 4 gives 20, multiplying first gives 14.
    for (const StimulusImageInfo& p : takingPart)
        image.CombineWith(p.image, p.width, p.height, truncatedPixel(p.x), truncatedPixel(p.y), p.operation,
                          p.opStrength, p.contrast);
}

void StaticInterval::makeTexture(QPointF referencePoint, bool negative)
{
    MakeTextureStimulus(image, &textureStim, referencePoint, negative);
    // With texturestatus 1 the interval must delete these textures itself, so it remembers the
    // context they were made in; another one may be current when CleanUpData runs. With 0 they
    // belong to the record's payload.
    ownsLastCombination = texturestatus == 1;
    if (ownsLastCombination)
        textureContext = QOpenGLContext::currentContext();
}

TextureStimulus StaticInterval::singleTexture(QPointF referencePoint, bool negative, float duration)
{
    textureStim = TextureStimulus{};
    textureStim.stereo = 0;
    textureStim.orient = controlsettings.Orientation;
    textureStim.scale = controlsettings.Scaling;
    textureStim.texEnv = controlsettings.TextMode;
    textureStim.bldSrc = controlsettings.SrcMode;
    textureStim.bldDst = controlsettings.DstMode;
    textureStim.alpha = controlsettings.Alpha;
    // Without the time test, every child lasting at least one frame joins the picture, each with
    // its image at frame 0.
    childrenAt(0, false);
    combineFrame();
    makeTexture(referencePoint, negative);
    textureStim.duration = duration;
    return textureStim;
}

TimeVaryingTexture StaticInterval::texturePerFrame(QPointF referencePoint, bool negative, float duration)
{
    // The sequence is as long as the longest child, not the interval: 0.5 s at 60 frames per
    // second gives 30 entries, even when "Duration" sets another length for the record.
    const unsigned n = wholeFrames(duration, FrameDuration);
    // A reference to the member, so CleanUpData finds the names later; the caller receives a copy.
    TimeVaryingTexture& t = timevaryingTexture;
    t = TimeVaryingTexture{};
    t.nbframes = n;
    t.stimulustype = EventType::ContrastStimulus;
    t.ORIENTATION = controlsettings.Orientation;
    t.SCALING = controlsettings.Scaling;
    t.TEXENV = controlsettings.TextMode;
    t.BLDSRC = controlsettings.SrcMode;
    t.BLDDST = controlsettings.DstMode;
    t.ALPHA = controlsettings.Alpha;
    t.x.assign(n, 0.0f);
    t.y.assign(n, 0.0f);
    t.w.assign(n, 0);
    t.h.assign(n, 0);
    t.textures.assign(n, 0);
    if (negative)
        t.negtextures.assign(n, 0);
    // textureStim serves as scratch space: each pass overwrites it, so its position, size and
    // names are copied into slot f before the next frame is made.
    for (unsigned f = 0; f < n; ++f) {
        childrenAt(f, true);
        combineFrame();
        makeTexture(referencePoint, negative);
        t.x[f] = textureStim.xpos;
        t.y[f] = textureStim.ypos;
        t.w[f] = int(textureStim.width);
        t.h[f] = int(textureStim.height);
        t.textures[f] = textureStim.textureName;
        if (negative)
            t.negtextures[f] = textureStim.textureNameNeg;
    }
    return t;
}

// Forgets the last combination and deletes its textures if the interval owns them. It runs before
// each new combination and on destruction.
void StaticInterval::CleanUpData()
{
    std::vector<unsigned> names;
    // After a sequence textureStim still repeats the last frame's names, so only the arrays are
    // collected and no name is listed twice.
    if (timevaryingTexture.nbframes != 0) {
        names.assign(timevaryingTexture.textures.begin(), timevaryingTexture.textures.end());
        names.insert(names.end(), timevaryingTexture.negtextures.begin(), timevaryingTexture.negtextures.end());
        timevaryingTexture = TimeVaryingTexture{};
    } else {
        names = {textureStim.textureName, textureStim.textureNameNeg};
    }
    textureStim.textureName = 0;
    textureStim.textureNameNeg = 0;
    // Textures of a combination made for a trial's records are the records' own.
    if (ownsLastCombination)
        deleteTexturesInContext(names, textureContext);
    // Together with the zeroed names this makes a repeated call delete nothing until makeTexture
    // takes ownership again.
    ownsLastCombination = false;
}

}  // namespace tp
