// The entries' positions of a multimedia event: read once when the event is built, evaluated again
// for each presentation, and sampled frame by frame where they vary within one. Positions are in
// degrees on the property sheet and in pixels on the records; disparities are in minutes of arc.

#include "runner/multimedia/MultimediaEvent_p.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/events/StereoPositionReading.h"
#include "runner/trial/stimulusTrial.h"

#include <cmath>

namespace tp {
namespace {

const QString kPositionXR = QStringLiteral("PositionXR");
const QString kPositionYTheta = QStringLiteral("PositionYTheta");
const QString kDisparity = QStringLiteral("DisparityPositionXR");
const QString kAlpha = QStringLiteral("Alpha");

// Value in PositionCoordinates for an entry placed by radius and angle; other entries hold 1 and
// are placed by horizontal and vertical degrees.
constexpr long kPolar = 2;
constexpr double kDegree = M_PI / 180.0;

// The array holds one value per frame: made when missing, made again when the frame count changed.
std::vector<float>& fitted(std::vector<float>& values, unsigned frames)
{
    // Callers come here only for an array that varies over the frames, because an empty array
    // marks a constant. With an unchanged count the old values stay until the caller refills them;
    // a new count starts again from zeros.
    if (values.size() != frames)
        values.assign(frames, 0.0f);
    return values;
}

// Samples of a format that depends on nothing that changes from trial to trial are final once made
// for a duration that is known.
bool samplesAreFinal(bool durationSet, const Dictionary& format)
{
    // Both conditions matter: while the duration is not set the frame count can still change, so
    // even a format without variables has to be sampled again for each presentation.
    return durationSet && !isVariableBasedTimeVarying(format);
}

// Sounds answer false. Their per-entry position arrays stay empty, so code that indexes those
// arrays has to ask this first.
bool hasPositions(long eventType)
{
    return eventType == EventType::Text || eventType == EventType::Image || eventType == EventType::Movie;
}

}  // namespace

// Built afresh by initPosition and by each UpdateParameters, so that all entries of one evaluation
// share the same frame count and the same display.
struct MultimediaEvent::Presentation {
    unsigned frames = 0;
    // Held for the whole evaluation, whatever replaces the current display meanwhile.
    CurrentPsychDisplay::Record display = thePsychDisplay.load();
    QString pedestal;
    const stimulusTrial* trial = nullptr;

    float pixels(float degrees) const { return DegToPix(degrees, display.get()); }
    // DegToPix takes degrees and 60 minutes of arc make one degree: a disparity of 30 is converted
    // as 0.5 degrees.
    float disparityPixels(float arcMinutes) const { return DegToPix(arcMinutes / 60.0f, display.get()); }
    void toPixels(std::vector<float>& values) const
    {
        for (float& value : values)
            value = pixels(value);
    }
    void disparitiesToPixels(std::vector<float>& values) const
    {
        for (float& value : values)
            value = disparityPixels(value);
    }
    // A polar place: the radius (its sign dropped) and the angle in degrees.
    void toCartesian(float radiusDegrees, float angleDegrees, float& x, float& y) const
    {
        // Only the radius is converted to pixels; the angle goes to radians. Radius -2 at angle 90
        // gives x near 0 and y equal to 2 degrees in pixels. The inputs are taken by value, so
        // callers may pass the same array elements as input and output.
        const double radius = pixels(std::fabs(radiusDegrees));
        const double angle = double(angleDegrees) * kDegree;
        x = float(radius * std::cos(angle));
        y = float(radius * std::sin(angle));
    }
};

unsigned MultimediaEvent::framesOfDuration() const
{
    // Rounds to the nearest frame: a duration of 0.5 with frames of 0.01 gives 50. The clamp at 0
    // keeps a negative duration from wrapping to a huge unsigned count.
    return unsigned(std::max(0L, std::lroundf(StimDuration / FrameDuration)));
}

void MultimediaEvent::sample(std::vector<float>& samples, const Dictionary& format, const stimulusTrial* trial)
{
    // The array's size is the frame count handed on, so the caller sizes the array first. The
    // values come back in the format's own unit (degrees, minutes of arc or percent), and any
    // conversion to pixels is the caller's next step.
    TimeVaryingSamples(samples.data(), format, FrameDuration, unsigned(samples.size()), this, trial);
}

void MultimediaEvent::initPosition(const Array& entries)
{
    if (!hasPositions(getEventType()))
        return;
    // The entry count has to be set before this runs, since every per-entry array gets its size
    // here and is indexed by entry number afterwards.
    const auto n = std::size_t(std::max(0, nbentries));
    XPosAr.assign(n, 0.0f);
    YPosAr.assign(n, 0.0f);
    PositionDISPARITY_PIX.assign(n, 0.0f);
    PositionCoordinates.assign(n, 1);
    StereoMode.assign(n, 0);
    tagPositionXR_DEG.assign(n, std::nullopt);
    tagPositionYTheta_DEG.assign(n, std::nullopt);
    tagDisparityPositionXR_ARCMIN.assign(n, std::nullopt);
    tvt.assign(n, MultimediaSamples{});
    timevaryingParameters.clear();
    for (std::size_t i = 0; i < n; ++i)
        timevaryingParameters.push_back(Dictionary());  // each entry its own dictionary

    // There is no trial yet, so the first samples are made with a null trial and the duration as
    // it stands now.
    Presentation first;
    first.frames = framesOfDuration();
    for (std::size_t i = 0; i < n; ++i) {
        // Reading comes first: sampleEntry depends on the varying formats and the coordinate
        // system that readEntryPosition stores.
        readEntryPosition(int(i), entries.at(qsizetype(i)).toDictionary());
        sampleEntry(int(i), first);
    }
    // This is the event's own dictionary, whose name differs from the per-entry one only by the
    // case of one letter. The opacity format is dropped after the loop because every entry samples
    // it; dropping it earlier would leave later entries without opacity samples.
    if (timevaryingparameters.contains(kAlpha)
        && samplesAreFinal(isDurationSet, timevaryingparameters.dictionaryValue(kAlpha)))
        timevaryingparameters.remove(kAlpha);
}

// Sorts each quantity into two places: a format that varies within a presentation goes into the
// entry's varying dictionary, and a tag is kept for evaluating a value that is constant during one
// presentation.
void MultimediaEvent::readEntryPosition(int i, const Dictionary& entry)
{
    const auto e = std::size_t(i);
    RunContext* run = runContext();
    Dictionary& varying = timevaryingParameters[e];
    const auto formatOf = [run](const Value& text) -> std::optional<Dictionary> {
        return run && !text.isNull() ? run->getVariableFormat(text) : std::nullopt;
    };

    // Horizontal position and disparity, in any of the stereo forms.
    const QString xText =
        entry.stringValue(entry.contains(kPositionXR) ? kPositionXR : QStringLiteral("XPosition"));
    std::optional<Dictionary> tagX, tagD;
    float x = 0.0f, d = 0.0f;
    const StereoHorizontalPosition horizontal =
        storeStereoPosition(*this, xText, &tagX, &x, &tagD, &d, &canbeprecomputed);
    if (horizontal.readable) {
        StereoMode[e] = horizontal.stereoMode;
        if (horizontal.positionVaries)
            varying.setValue(kPositionXR, *tagX);
        if (horizontal.disparityVaries)
            varying.setValue(kDisparity, *tagD);
    } else {
        logRunError(
            QStringLiteral("Error in event '%1': X Position format '%2' is invalid").arg(getEventName(), xText));
    }
    // In a stereo run an entry without a stereo form gets mode 3. In any other run a stereo form
    // is only logged as an error, and the entry keeps its mode.
    if (stereoOfRun() != 0) {
        if (StereoMode[e] == 0)
            StereoMode[e] = 3;
    } else if (StereoMode[e] != 0) {
        logRunError(QStringLiteral("Error in event '%1': Stereo format '%2' specified for X Position while experiment "
                                   "rendering mode not set to 'Stereo'")
                        .arg(getEventName(), xText));
    }
    // The tag from the reading wins; otherwise the run is asked for the format of the text part,
    // so that a position naming a variable can be evaluated for each trial.
    tagPositionXR_DEG[e] = tagX ? tagX : formatOf(horizontal.parts.value(kPositionXR));
    tagDisparityPositionXR_ARCMIN[e] = tagD ? tagD : formatOf(horizontal.parts.value(kDisparity));

    // Vertical position.
    const QString yKey = entry.contains(kPositionYTheta) ? kPositionYTheta : QStringLiteral("YPosition");
    std::optional<Dictionary> tagY;
    float y = 0.0f;
    if (storeValue(this, yKey, entry, &tagY, &y, nullptr))
        varying.setValue(kPositionYTheta, *tagY);
    tagPositionYTheta_DEG[e] = tagY ? tagY : formatOf(entry.value(yKey));

    // Only the exact text "Polar" selects polar placement; a missing or different value means
    // Cartesian.
    const bool polar = entry.stringValue(QStringLiteral("PositionCoordinates")) == QLatin1String("Polar");
    PositionCoordinates[e] = polar ? kPolar : 1;
}

// Decides, by filling an array or leaving it empty, whether later code treats a quantity as
// varying or constant. Formats whose samples are final are removed from the varying dictionary,
// which tells the per-trial update to leave those samples alone.
void MultimediaEvent::sampleEntry(int i, const Presentation& p)
{
    const auto e = std::size_t(i);
    Dictionary& varying = timevaryingParameters[e];
    MultimediaSamples& samples = tvt[e];
    const unsigned n = p.frames;
    const bool polar = PositionCoordinates[e] == kPolar;

    if (!varying.isEmpty()) {
        samples.nbframes = n;
        // Polar samples are made for every trial, where radius and angle meet.
        const auto sampleAxis = [&](const QString& key, std::vector<float>& values) {
            if (!varying.contains(key))
                return;
            // Sized even for a polar entry, whose values come later: the non-empty array already
            // marks the axis as varying for updateEntryPosition.
            values.assign(n, 0.0f);
            if (polar)
                return;
            const Dictionary format = varying.dictionaryValue(key);
            sample(values, format, nullptr);
            p.toPixels(values);
            if (samplesAreFinal(isDurationSet, format))
                varying.remove(key);
        };
        sampleAxis(kPositionXR, samples.x);
        sampleAxis(kPositionYTheta, samples.y);
        // With a fixed radius and a moving angle both x and y move, so a polar entry needs both
        // arrays as soon as one of its two quantities varies.
        if (polar && (!samples.x.empty() || !samples.y.empty())) {
            samples.x.resize(n, 0.0f);
            samples.y.resize(n, 0.0f);
        }
        if (varying.contains(kDisparity)) {
            const Dictionary format = varying.dictionaryValue(kDisparity);
            samples.d.assign(n, 0.0f);
            sample(samples.d, format, nullptr);
            p.disparitiesToPixels(samples.d);
            if (samplesAreFinal(isDurationSet, format))
                varying.remove(kDisparity);
        }
    }
    if (!timevaryingparameters.isEmpty()) {
        samples.nbframes = n;
        if (timevaryingparameters.contains(kAlpha)) {
            samples.alpha.assign(n, 0.0f);
            // Opacity stays in percent here; the division by 100 happens when the drawing record
            // is built.
            sample(samples.alpha, timevaryingparameters.dictionaryValue(kAlpha), nullptr);
            appLog(QStringLiteral("tvt[%1].alpha").arg(i));
        }
    }
}

// The order counts: the variable list is brought up to date before values are evaluated, and the
// duration is evaluated before the frame count is derived from it.
void MultimediaEvent::UpdateParameters(stimulusTrial* trial)
{
    if (trial && trial->getUpdateVarList())
        updateVarList();
    const QString pedestal = trial ? trial->getPedestalName() : QString();
    StimDuration = getVariableValue(this, tagDuration, StimDuration, pedestal, trial);
    StimOnset = getVariableValue(this, tagOnset, StimOnset, pedestal, trial);
    Orientation = getVariableValue(this, tagOrientation, Orientation, pedestal, trial);
    Scaling = getVariableValue(this, tagScaling, Scaling, pedestal, trial);

    const bool positioned = hasPositions(getEventType());
    if (currentreport) {
        currentreport->setValue(QStringLiteral("Kind"), getEventKind());
        currentreport->setValue(QStringLiteral("Name"), getEventName());
        currentreport->setValue(QStringLiteral("StimDuration"), StimDuration);
        currentreport->setValue(QStringLiteral("StimOnset"), StimOnset);
        if (positioned) {
            currentreport->setValue(QStringLiteral("TextureOrientation"), Orientation);
            currentreport->setValue(QStringLiteral("TextureScaling"), Scaling);
        }
    }
    // Sounds stop here, since the loop below would index position arrays that were never sized for
    // them.
    if (!positioned)
        return;
    Presentation p;
    p.frames = framesOfDuration();
    p.pedestal = pedestal;
    p.trial = trial;
    for (int i = 0; i < nbentries; ++i)
        updateEntryPosition(i, p);
    // The constant opacity, used for entries that have no opacity samples.
    Alpha = getVariableValue(this, tagAlpha, Alpha, pedestal, trial);
}

void MultimediaEvent::updateEntryPosition(int i, const Presentation& p)
{
    const auto e = std::size_t(i);
    const Dictionary& varying = timevaryingParameters[e];
    MultimediaSamples& samples = tvt[e];
    // Each parameter is evaluated once per trial: a sequence moves on with every evaluation.
    const float x0 = !varying.contains(kPositionXR) && samples.x.empty()
                         ? getVariableValue(this, tagPositionXR_DEG[e], 0.0f, p.pedestal, p.trial)
                         : 0.0f;
    // A zero here is only a placeholder when the axis has samples. For a polar entry with one
    // constant quantity, updatePolarPosition evaluates that constant itself.
    const float y0 = !varying.contains(kPositionYTheta) && samples.y.empty()
                         ? getVariableValue(this, tagPositionYTheta_DEG[e], 0.0f, p.pedestal, p.trial)
                         : 0.0f;
    if (PositionCoordinates[e] == kPolar)
        updatePolarPosition(i, x0, y0, p);
    else
        updateCartesianPosition(i, x0, y0, p);
    updateDisparity(i, p);
    // Once the format has been removed, the samples made at build time are kept as they are.
    if (!samples.alpha.empty() && timevaryingparameters.contains(kAlpha))
        sample(fitted(samples.alpha, p.frames), timevaryingparameters.dictionaryValue(kAlpha), p.trial);
    if (!samples.x.empty() || !samples.y.empty() || !samples.d.empty() || !samples.alpha.empty())
        samples.nbframes = p.frames;
}

// The arrays serve two purposes in turn: sampling fills x with radii and y with angles, both in
// degrees, and the loops then replace them with pixel coordinates. Every presentation therefore
// has to sample again before converting, or pixels would be read as degrees.
void MultimediaEvent::updatePolarPosition(int i, float x0, float y0, const Presentation& p)
{
    const auto e = std::size_t(i);
    const Dictionary& varying = timevaryingParameters[e];
    MultimediaSamples& samples = tvt[e];
    const unsigned n = p.frames;
    const bool radiusVaries = varying.contains(kPositionXR);
    const bool angleVaries = varying.contains(kPositionYTheta);
    if (radiusVaries)
        sample(fitted(samples.x, n), varying.dictionaryValue(kPositionXR), p.trial);
    if (angleVaries)
        sample(fitted(samples.y, n), varying.dictionaryValue(kPositionYTheta), p.trial);

    if (radiusVaries && angleVaries) {
        for (unsigned f = 0; f < n; ++f)
            p.toCartesian(samples.x[f], samples.y[f], samples.x[f], samples.y[f]);
    } else if (radiusVaries) {
        // The constant angle is evaluated here because updateEntryPosition passes over it when
        // samples.y already holds values. It is read once, before the loop, so that a sequence
        // does not advance with every frame.
        const float angle = getVariableValue(this, tagPositionYTheta_DEG[e], y0, p.pedestal, p.trial);
        // Needed only as room for the results; the loop writes each y from the radius and the
        // fixed angle.
        fitted(samples.y, n);
        for (unsigned f = 0; f < n; ++f)
            p.toCartesian(samples.x[f], angle, samples.x[f], samples.y[f]);
    } else if (angleVaries) {
        const float radius = std::fabs(getVariableValue(this, tagPositionXR_DEG[e], x0, p.pedestal, p.trial));
        fitted(samples.x, n);
        for (unsigned f = 0; f < n; ++f)
            p.toCartesian(radius, samples.y[f], samples.x[f], samples.y[f]);
    } else if (samples.x.empty() && samples.y.empty()) {
        // Neither quantity varies, so the place goes into the per-trial arrays, which placeItem
        // reads while the sample arrays are empty.
        p.toCartesian(x0, y0, XPosAr[e], YPosAr[e]);
    }
}

void MultimediaEvent::updateCartesianPosition(int i, float x0, float y0, const Presentation& p)
{
    const auto e = std::size_t(i);
    const Dictionary& varying = timevaryingParameters[e];
    MultimediaSamples& samples = tvt[e];
    const auto updateAxis = [&](const QString& key, std::vector<float>& values, float constant, float& fixed) {
        // An empty array means a constant axis, whose degrees are converted anew for each trial.
        if (values.empty()) {
            fixed = p.pixels(constant);
        } else if (varying.contains(key)) {
            // Sampling overwrites the old pixels with degrees before the conversion, so values are
            // never scaled twice. If the duration goes from 50 to 100 frames, the array is resized
            // first.
            sample(fitted(values, p.frames), varying.dictionaryValue(key), p.trial);
            p.toPixels(values);
        }
        // Otherwise the samples made when the event was built are final.
    };
    updateAxis(kPositionXR, samples.x, x0, XPosAr[e]);
    updateAxis(kPositionYTheta, samples.y, y0, YPosAr[e]);
}

void MultimediaEvent::updateDisparity(int i, const Presentation& p)
{
    const auto e = std::size_t(i);
    const Dictionary& varying = timevaryingParameters[e];
    MultimediaSamples& samples = tvt[e];
    if (samples.d.empty()) {
        const std::optional<Dictionary>& tag = tagDisparityPositionXR_ARCMIN[e];
        // An entry without a disparity format is set to 0; a value of 6 minutes of arc is
        // converted as 0.1 degrees.
        PositionDISPARITY_PIX[e] =
            tag ? p.disparityPixels(getVariableValue(this, tag, 0.0f, p.pedestal, p.trial)) : 0.0f;
    } else if (varying.contains(kDisparity)) {
        sample(fitted(samples.d, p.frames), varying.dictionaryValue(kDisparity), p.trial);
        p.disparitiesToPixels(samples.d);
    }
}

}  // namespace tp
