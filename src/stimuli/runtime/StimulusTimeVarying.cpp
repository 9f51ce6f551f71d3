// The per-frame values of a stimulus: their sampling when the event is built and before each
// presentation, the frame records that compositions read, and the release of per-frame images and
// textures.

#include "stimuli/runtime/StimulusEvent.h"

#include <epoxy/gl.h>

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/trial/stimulusTrial.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <unordered_set>

namespace tp {
namespace {

constexpr float kRadiansPerDegree = float(std::numbers::pi / 180.0);

// The time-varying keys of each colour's three values and of the intensities by lighting mode.
constexpr const char* kValueKeys[2][3] = {{"Val1", "Val2", "Val3"}, {"Val21", "Val22", "Val23"}};

// The light-dark modes answer with the key of their light half; updateIntensity picks the dark key
// itself. A mode outside the three named cases is read as plain contrast.
const char* intensityKey(long mode)
{
    switch (mode) {
    case LuminanceType: return "Luminance";
    case LightDarkLuminanceType: return "LightLuminance";
    case LightDarkContrastType: return "LightContrast";
    default: return "Contrast";
    }
}

bool isLightDark(long mode)
{
    return mode == LightDarkLuminanceType || mode == LightDarkContrastType;
}

// An absent tag counts as not variable, so a plain number never sends a colour to per-trial
// conversion.
bool isVariableFormat(const std::optional<Dictionary>& tag)
{
    return tag && tag->stringValue(QStringLiteral("FormatType")) == QLatin1String("Variable");
}

}  // namespace

// What one evaluation works with: the trial (may be null), the name of its level variable, the
// frame count of the presentation, and the display degrees are converted on.
struct StimulusEvent::Presentation {
    stimulusTrial* trial = nullptr;
    QString level;
    // UpdateParameters builds the struct with zero here and fills the count in once the trial's
    // duration is known, so nothing may sample through it before that.
    unsigned n = 0;
    CurrentPsychDisplay::Record display;

    float pixels(float degrees) const { return DegToPix(degrees, display.get()); }
    // A polar place (radius and angle in degrees) in pixels; the radius loses its sign.
    void polar(float& x, float& y) const
    {
        // Both inputs are read before either is overwritten, because x and y carry radius and
        // angle in and the pixel place out. With x = -2 and y = 90, r is the pixel length of 2
        // degrees and the result is about (0, r). A second call on the same pair would take pixels
        // for degrees.
        const float r = pixels(std::fabs(x));
        const float theta = y * kRadiansPerDegree;
        x = r * std::cos(theta);
        y = r * std::sin(theta);
    }
};

// Fills samples with one value per frame and tells whether the key is still among the time-varying
// parameters. On false the vector is left untouched, and the callers rely on this: frames sampled
// when the event was built stay valid after removeIfFinal has dropped their key.
bool StimulusEvent::sampleKey(std::vector<float>& samples, const QString& key, unsigned n,
                              const stimulusTrial* trial, float factor)
{
    if (!timevaryingparameters.contains(key))
        return false;
    // Sampled again each presentation: an array of another length is made anew, zero-filled.
    samples.assign(n, 0.0f);
    // A duration of zero frames still answers true, as the key exists, but it leaves the vector
    // empty.
    if (n == 0)
        return true;
    TimeVaryingSamples(samples.data(), timevaryingparameters.value(key).toDictionary(), FrameDuration, n, this, trial);
    // The factor brings a property into the unit its frames are used in. An alpha of 50 with
    // factor 0.01 becomes 0.5.
    if (factor != 1.0f)
        for (float& v : samples)
            v *= factor;
    return true;
}

// Called right after a key was sampled with no trial. When the duration is set and the samples do
// not depend on a variable, they hold for every presentation, so the key goes and later sampleKey
// calls answer false. A key that stays is sampled again by UpdateParameters.
void StimulusEvent::removeIfFinal(const QString& key)
{
    if (isDurationSet && !isVariableBasedTimeVarying(timevaryingparameters.value(key).toDictionary()))
        timevaryingparameters.remove(key);
}

// Converts one colour for each frame into rgb, three floats a frame, so frame f lies at 3f to 3f +
// 2. An empty samples vector means that value is fixed, and an empty cnt means the intensity is.
// Those that are not empty must hold at least n entries, as they are indexed by frame without a
// check.
long StimulusEvent::fillColourFrames(std::vector<float>& rgb, long space, const std::array<std::vector<float>, 3>& samples,
                                     const std::array<float, 3>& fixed, const std::vector<float>& cnt, float intensity,
                                     unsigned n)
{
    rgb.assign(3 * std::size_t(n), 0.0f);
    for (unsigned f = 0; f < n; ++f) {
        double values[3];
        for (std::size_t k = 0; k < 3; ++k)
            values[k] = samples[k].empty() ? fixed[k] : samples[k][f];
        // Per-frame intensities are kept in percent and divided here, so 50 gives 0.5, whereas the
        // fixed intensity comes in already divided.
        const double frameIntensity = cnt.empty() ? intensity : cnt[f] / 100.0;
        const int status = convertToRGB(values, int(space), rgb.data() + 3 * std::size_t(f), frameIntensity,
                                        int(LightingMode));
        // The frames after a failing one keep zeros.
        if (status != ColourOK)
            return colourError(status);
    }
    return 0;
}

// ---- When the event is built ----------------------------------------------------------------

unsigned StimulusEvent::framesOfDuration() const
{
    // Rounds to the nearest whole frame: a ratio of 29.6 gives 30 and one of 0.4 gives 0. The
    // lower bound keeps a negative duration from turning into a huge unsigned count.
    return unsigned(std::max(0L, std::lroundf(StimDuration / FrameDuration)));
}

// Samples what can be known without a trial, in an order that matters: positions are sampled in
// degrees before they are converted, and intensities before the colours that use them. A colour
// error ends the set-up before the texture values are sampled. Keys still in timevaryingparameters
// afterwards are left for UpdateParameters.
long StimulusEvent::initTimeVaryingParameters()
{
    setFatalError(0);
    const unsigned n = framesOfDuration();
    tvt.nbframes = n;
    // There is no trial yet, so the trial is null and the level name empty.
    const Presentation p{nullptr, QString(), n, thePsychDisplay.load()};
    samplePositionFrames(n);
    convertPositionFrames(p);
    initDisparityFrames(p);
    if (const long error = initIntensityFrames(n))
        return error;
    initTextureFrames(n);
    tvs.timevaryingparams.clear();
    tvs.timevaryingparamuniforms.clear();
    return getFatalError();
}

void StimulusEvent::samplePositionFrames(unsigned n)
{
    const long coordinates = position.PositionCoordinates;
    const QString xKey = QStringLiteral("PositionXR");
    const QString yKey = QStringLiteral("PositionYTheta");
    // A polar radius or angle sampled alone would lose the other one's per-trial value.
    if (timevaryingparameters.contains(xKey)) {
        // The zeros matter even when nothing is sampled below: a vector that is not empty marks
        // the coordinate as varying, and updateCartesianPosition chooses its path by that.
        tvt.x.assign(n, 0.0f);
        if (coordinates == 1 || (coordinates == 2 && !position.tagPositionYTheta_DEG)) {
            sampleKey(tvt.x, xKey, n, nullptr);
            removeIfFinal(xKey);
        }
    }
    if (timevaryingparameters.contains(yKey)) {
        tvt.y.assign(n, 0.0f);
        // The same rule as for x, with the roles exchanged: a polar angle is sampled now only if
        // the radius has no tag. Otherwise its key stays and updatePolarPosition samples both
        // parts for the trial.
        if (coordinates == 1 || (coordinates == 2 && !position.tagPositionXR_DEG)) {
            sampleKey(tvt.y, yKey, n, nullptr);
            removeIfFinal(yKey);
            appLog(timevaryingparameters.contains(yKey)
                       ? QStringLiteral("PositionYTheta not removed from timevaryingparameters")
                       : QStringLiteral("PositionYTheta removed from timevaryingparameters"));
        }
    }
}

void StimulusEvent::convertPositionFrames(const Presentation& p)
{
    if (tvt.x.empty() && tvt.y.empty())
        return;
    // For coordinates other than 1 and 2 the frames stay as samplePositionFrames left them.
    const long coordinates = position.PositionCoordinates;
    if (coordinates == 2) {
        // A polar place needs both parts on each frame, so the part that does not vary is repeated
        // n times. With a varying radius and a fixed angle of 90, tvt.y is filled with 90 before
        // the pair is converted.
        if (tvt.x.empty())
            tvt.x.assign(p.n, position.PositionXR_DEG);
        if (tvt.y.empty())
            tvt.y.assign(p.n, position.PositionYTheta_DEG);
        for (unsigned f = 0; f < p.n; ++f)
            p.polar(tvt.x[f], tvt.y[f]);
    } else if (coordinates == 1) {
        // The axes are independent here, so an axis that does not vary keeps its empty vector and
        // getImageInfoAtFrame offers its fixed pixel place instead.
        for (float& v : tvt.x)
            v = p.pixels(v);
        for (float& v : tvt.y)
            v = p.pixels(v);
    }
}

void StimulusEvent::initDisparityFrames(const Presentation& p)
{
    const QString disparityKey = QStringLiteral("DisparityPositionXR");
    if (sampleKey(tvt.d, disparityKey, p.n, nullptr)) {
        // Disparity is given in minutes of arc and DegToPix takes degrees, so 30 becomes 0.5
        // degree before it becomes pixels.
        for (float& v : tvt.d)
            v = p.pixels(v / 60.0f);
        removeIfFinal(disparityKey);
    }
}

long StimulusEvent::initIntensityFrames(unsigned n)
{
    const QString firstIntensity = QString::fromLatin1(intensityKey(LightingMode));
    if (sampleKey(tvt.cnt, firstIntensity, n, nullptr))
        removeIfFinal(firstIntensity);
    // The colour comes after the intensity because initColourFrames reads tvt.cnt, both to decide
    // whether frames are needed and to scale them.
    if (const long error = initColourFrames(1, n))
        return error;
    if (!isLightDark(LightingMode))
        return 0;
    // The first of the two keys that is present fills tvt.cnt2; the break keeps the other from
    // overwriting it.
    for (const char* key : {"DarkLuminance", "DarkContrast"}) {
        if (sampleKey(tvt.cnt2, QString::fromLatin1(key), n, nullptr)) {
            removeIfFinal(QString::fromLatin1(key));
            break;
        }
    }
    return initColourFrames(2, n);
}

void StimulusEvent::initTextureFrames(unsigned n)
{
    // The samples are references to the event's own vectors, so sampling an entry fills the event
    // directly. Alpha is the one property scaled, from percent to a fraction.
    const struct {
        std::vector<float>& samples;
        const char* key;
        float factor;
    } texture[] = {
        {tvt.orientation, "TextureOrientation", 1.0f},
        {tvt.scaling, "TextureScaling", 1.0f},
        {tvt.alpha, "Alpha", 0.01f},
    };
    for (const auto& entry : texture)
        if (sampleKey(entry.samples, QString::fromLatin1(entry.key), n, nullptr, entry.factor))
            removeIfFinal(QString::fromLatin1(entry.key));
}

// Converts the first or second colour (which is 1 or 2) to per-frame RGB if one of its values or
// its intensity varies by frame. Otherwise the RGB vector stays as it is, and if it is empty
// updateColour converts a single colour for the trial.
long StimulusEvent::initColourFrames(int which, unsigned n)
{
    const StimulusColour& colour = which == 2 ? colour2 : colour1;
    const std::vector<float>& cnt = which == 2 ? tvt.cnt2 : tvt.cnt;
    // A colour that depends on a run variable is converted per trial instead.
    const bool perTrial = which == 2 ? isVariableFormat(tagContrast2) || isVariableFormat(tagLuminance2)
                                     : isVariableFormat(tagContrast) || isVariableFormat(tagLuminance);
    // This return comes before any sampling, so the value keys are not removed and updateColour
    // can still find them when the trial is known.
    if (perTrial || std::any_of(colour.tagCS_Val.begin(), colour.tagCS_Val.end(), isVariableFormat))
        return 0;
    std::array<std::vector<float>, 3> samples;
    bool sampled = false;
    for (std::size_t k = 0; k < 3; ++k) {
        const QString key = QString::fromLatin1(kValueKeys[which - 1][k]);
        if (sampleKey(samples[k], key, n, nullptr)) {
            removeIfFinal(key);
            sampled = true;
        }
    }
    if (!sampled && cnt.empty())
        return 0;
    // Used only when cnt is empty. The second colour takes its percent value by lighting mode, so
    // a Contrast2 of 50 gives 0.5.
    const float intensity = which == 2 ? (LightingMode == LightDarkLuminanceType ? Luminance2 : Contrast2) / 100.0f
                                       : fixedIntensity(1);
    return fillColourFrames(which == 2 ? tvt.rgb2 : tvt.rgb, colour.ColorSpace, samples, colour.CS_Val, cnt,
                            intensity, n);
}

// ---- Before each presentation ----------------------------------------------------------------

void StimulusEvent::report(const char* key, double value)
{
    report(QString::fromLatin1(key), value);
}

void StimulusEvent::report(const QString& key, double value)
{
    // Without a current report entry the value is simply not recorded.
    if (currentreport)
        currentreport->setValue(key, value);
}

// Evaluates the common values for a trial, which may be null, and tells whether some per-frame
// values were sampled anew. The duration comes first because it fixes the number of frames the
// other steps sample, and each intensity precedes its colour because it is handed on to it.
bool StimulusEvent::UpdateParameters(stimulusTrial* trial)
{
    if (trial && trial->getUpdateVarList())
        updateVarList();
    Presentation p{trial, trial ? trial->getPedestalName() : QString(), 0, thePsychDisplay.load()};
    StimDuration = getVariableValue(this, tagDuration, StimDuration, p.level, trial);
    report("StimDuration", StimDuration);
    StimOnset = getVariableValue(this, tagOnset, StimOnset, p.level, trial);
    report("StimOnset", StimOnset);
    p.n = framesOfDuration();

    bool sampled = updateTextureValues(p);
    float intensity = 0.0f;
    // The |= operator does not short-circuit, so each step runs even when an earlier one has
    // already answered true.
    sampled |= updateIntensity(p, 1, intensity);
    sampled |= updateColour(p, 1, intensity);
    if (isLightDark(LightingMode)) {
        float darkIntensity = 0.0f;
        sampled |= updateIntensity(p, 2, darkIntensity);
        sampled |= updateColour(p, 2, darkIntensity);
    }
    sampled |= position.PositionCoordinates == 2 ? updatePolarPosition(p) : updateCartesianPosition(p);
    sampled |= updateDisparity(p);
    return sampled;
}

bool StimulusEvent::updateTextureValues(const Presentation& p)
{
    const struct {
        std::vector<float>& samples;
        const char* key;
        float factor;
        const std::optional<Dictionary>& tag;
        // A reference to the event's member, so the value evaluated below stays in the event and
        // is what the records read.
        float& value;
    } texture[] = {
        {tvt.orientation, "TextureOrientation", 1.0f, tagOrientation, Orientation},
        {tvt.scaling, "TextureScaling", 1.0f, tagScaling, Scaling},
        {tvt.alpha, "Alpha", 0.01f, tagAlpha, Alpha},
    };
    bool sampled = false;
    for (const auto& entry : texture) {
        // Frames made when the event was built decide the path. If their key is gone, sampleKey
        // answers false and leaves them as they are; in both cases the fixed value is neither
        // evaluated nor reported.
        if (!entry.samples.empty()) {
            sampled |= sampleKey(entry.samples, QString::fromLatin1(entry.key), p.n, p.trial, entry.factor);
            continue;
        }
        entry.value = getVariableValue(this, entry.tag, entry.value, p.level, p.trial);
        report(entry.key, entry.value);
    }
    return sampled;
}

// Samples the light (1) or dark (2) intensity again if it varies by frame, or evaluates its fixed
// value, handing it back as a fraction in intensity. The member that holds the fixed value, and
// its tag, are chosen by lighting mode.
bool StimulusEvent::updateIntensity(const Presentation& p, int which, float& intensity)
{
    std::vector<float>& cnt = which == 2 ? tvt.cnt2 : tvt.cnt;
    const bool luminance = which == 2 ? LightingMode == LightDarkLuminanceType
                                      : LightingMode == LuminanceType || LightingMode == LightDarkLuminanceType;
    const char* key = which == 2 ? (luminance ? "DarkLuminance" : "DarkContrast") : intensityKey(LightingMode);
    // A dark intensity that varies with a run variable is sampled again like the first one.
    const bool sampled = !cnt.empty() && sampleKey(cnt, QString::fromLatin1(key), p.n, p.trial);
    intensity = 0.0f;
    // Intensity stays 0 here, which does no harm: updateColour takes its per-frame path when cnt
    // holds values, and fillColourFrames then reads cnt. The dark intensity goes on instead, so
    // its fixed value is evaluated and reported too.
    if (which == 1 && !cnt.empty())
        return sampled;  // the per-frame values hold
    std::optional<Dictionary>& tag = which == 2 ? (luminance ? tagLuminance2 : tagContrast2)
                                                : (luminance ? tagLuminance : tagContrast);
    float& value = which == 2 ? (luminance ? Luminance2 : Contrast2) : (luminance ? Luminance : Contrast);
    value = getVariableValue(this, tag, value, p.level, p.trial);
    // The first intensity is reported as "Luminance" or "Contrast" even in the light-dark modes,
    // where its sampling key is "LightLuminance" or "LightContrast".
    report(which == 2 ? key : (luminance ? "Luminance" : "Contrast"), value);
    // The member and the report keep percent and only the handed-back value is a fraction: 75
    // gives 0.75.
    intensity = value / 100.0f;
    return sampled;
}

// Ends in one of three ways: it keeps the RGB frames made earlier, converts one colour into
// CCSrgb, or fills the frames again. It must follow updateIntensity for the same colour, whose cnt
// and intensity it reads.
bool StimulusEvent::updateColour(const Presentation& p, int which, float intensity)
{
    StimulusColour& colour = which == 2 ? colour2 : colour1;
    std::vector<float>& rgb = which == 2 ? tvt.rgb2 : tvt.rgb;
    const std::vector<float>& cnt = which == 2 ? tvt.cnt2 : tvt.cnt;
    std::array<std::vector<float>, 3> samples;
    std::array<float, 3> values = colour.CS_Val;
    bool sampled = false;
    for (std::size_t k = 0; k < 3; ++k) {
        if (sampleKey(samples[k], QString::fromLatin1(kValueKeys[which - 1][k]), p.n, p.trial))
            sampled = true;
        else if (rgb.empty())
            values[k] = getVariableValue(this, colour.tagCS_Val[k], colour.CS_Val[k], p.level, p.trial);
    }
    setFatalError(0);
    if (!sampled && cnt.empty()) {
        // Nothing varies for this trial, yet frames exist, so they were final when the event was
        // built and still hold.
        if (!rgb.empty())
            return false;
        // The conversion works on a copy in double, so the values in the colour's own space stay
        // in CS_Val for the next trial.
        double converted[3] = {values[0], values[1], values[2]};
        const int status = convertToRGB(converted, int(colour.ColorSpace), colour.CCSrgb.data(), intensity,
                                        int(LightingMode));
        if (status != ColourOK)
            colourError(status);
        const char* keys[2][3] = {{"Stimulus R", "Stimulus G", "Stimulus B"},
                                  {"Stimulus R2", "Stimulus G2", "Stimulus B2"}};
        for (std::size_t k = 0; k < 3; ++k)
            report(keys[which - 1][k], colour.CCSrgb[k]);
        return false;
    }
    if (which == 2)
        appLog(QStringLiteral("allocating tvt.cnt2"));
    fillColourFrames(rgb, colour.ColorSpace, samples, values, cnt, intensity, p.n);
    // Speaks only of the colour values. Intensities sampled anew were already announced by
    // updateIntensity.
    return sampled;
}

bool StimulusEvent::updateCartesianPosition(const Presentation& p)
{
    const struct {
        std::vector<float>& samples;
        const char* key;
        const std::optional<Dictionary>& tag;
        float degrees;
        float& pixels;
        const char* reportKey;
    } axes[] = {
        {tvt.x, "PositionXR", position.tagPositionXR_DEG, position.PositionXR_DEG, position.PositionX_PIX, "PositionX"},
        {tvt.y, "PositionYTheta", position.tagPositionYTheta_DEG, position.PositionYTheta_DEG, position.PositionY_PIX,
         "PositionY"},
    };
    bool sampled = false;
    for (const auto& axis : axes) {
        if (!axis.samples.empty()) {
            if (sampleKey(axis.samples, QString::fromLatin1(axis.key), p.n, p.trial)) {
                // The conversion stands inside the condition because frames whose key was removed
                // are already in pixels; converting them again would scale them twice.
                for (float& v : axis.samples)
                    v = p.pixels(v);
                sampled = true;
            }
            continue;
        }
        // The degrees go to the report and only the pixels are stored, so PositionXR_DEG and
        // PositionYTheta_DEG keep their values from trial to trial.
        const float degrees = getVariableValue(this, axis.tag, axis.degrees, p.level, p.trial);
        report(axis.reportKey, degrees);
        axis.pixels = p.pixels(degrees);
    }
    return sampled;
}

// Radius and angle can only be converted together, so if either key is still present both vectors
// are filled again in degrees and then turned into pixels in one pass.
bool StimulusEvent::updatePolarPosition(const Presentation& p)
{
    const QString rKey = QStringLiteral("PositionXR");
    const QString thetaKey = QStringLiteral("PositionYTheta");
    const bool rVaries = timevaryingparameters.contains(rKey);
    const bool thetaVaries = timevaryingparameters.contains(thetaKey);
    if (!rVaries && !thetaVaries) {
        // Both keys are gone but frames exist: they were converted to pixels when the event was
        // built and stay in use.
        if (!tvt.x.empty() || !tvt.y.empty())
            return false;
        float x = getVariableValue(this, position.tagPositionXR_DEG, position.PositionXR_DEG, p.level, p.trial);
        float y = getVariableValue(this, position.tagPositionYTheta_DEG, position.PositionYTheta_DEG, p.level,
                                   p.trial);
        // Reported before the conversion, since polar overwrites radius and angle with the pixel
        // place.
        report("PositionR", x);
        report("PositionTheta", y);
        p.polar(x, y);
        position.PositionX_PIX = x;
        position.PositionY_PIX = y;
        return false;
    }
    // The part that does not vary takes its value for the trial on every frame.
    if (rVaries)
        sampleKey(tvt.x, rKey, p.n, p.trial);
    else
        tvt.x.assign(p.n, getVariableValue(this, position.tagPositionXR_DEG, position.PositionXR_DEG, p.level,
                                           p.trial));
    if (thetaVaries)
        sampleKey(tvt.y, thetaKey, p.n, p.trial);
    else
        tvt.y.assign(p.n, getVariableValue(this, position.tagPositionYTheta_DEG, position.PositionYTheta_DEG,
                                           p.level, p.trial));
    // Both vectors were refilled in degrees just above, so each frame is converted exactly once.
    for (unsigned f = 0; f < p.n; ++f)
        p.polar(tvt.x[f], tvt.y[f]);
    return true;
}

bool StimulusEvent::updateDisparity(const Presentation& p)
{
    if (!tvt.d.empty()) {
        // A removed key means the frames are final and already in pixels, so they must not reach
        // the conversion below.
        if (!sampleKey(tvt.d, QStringLiteral("DisparityPositionXR"), p.n, p.trial))
            return false;
        for (float& v : tvt.d)
            v = p.pixels(v / 60.0f);
        return true;
    }
    const float arcmin = getVariableValue(this, position.tagDisparityPositionXR_ARCMIN,
                                          position.DisparityPositionXR_ARCMIN, p.level, p.trial);
    report("DisparityPosition", arcmin);
    PositionDISPARITY_PIX = p.pixels(arcmin / 60.0f);
    return false;
}

// ---- Frame records -----------------------------------------------------------------------------

StimulusImageInfo StimulusEvent::getImageInfoAtFrame(unsigned frame) const
{
    StimulusImageInfo info;
    info.x = position.PositionX_PIX;
    info.y = position.PositionY_PIX;
    info.disparity = PositionDISPARITY_PIX;
    info.contrast = Contrast / 100.0f;
    info.rgb = colour1.CCSrgb.data();
    info.operation = Operation;
    info.opStrength = OpStrength;
    info.image = image.get();
    info.width = int(wpix);
    info.height = int(hpix);
    // Zero frames marks a stimulus whose values are fixed for the presentation, so the frame
    // number has no effect.
    if (tvt.nbframes == 0)
        return info;
    const std::size_t f = frame;
    info.x = sampleOr(tvt.x, f, info.x);
    info.y = sampleOr(tvt.y, f, info.y);
    info.disparity = sampleOr(tvt.d, f, info.disparity);
    if (f < tvt.cnt.size())
        info.contrast = tvt.cnt[f] / 100.0f;
    // Tests the last of the frame's three floats, so a partial triple is never handed out: frame 4
    // uses entries 12 to 14 and needs a size of at least 15.
    if (3 * f + 2 < tvt.rgb.size())
        info.rgb = tvt.rgb.data() + 3 * f;
    if (f < tvs.images.size())
        info.image = tvs.images[f].get();
    // Width and height are replaced together or not at all, so a frame cannot mix its own width
    // with the fixed height.
    if (f < tvt.w.size() && f < tvt.h.size()) {
        info.width = tvt.w[f];
        info.height = tvt.h[f];
    }
    return info;
}

// ---- Release ----------------------------------------------------------------------------------

void FreeTimeVaryingStimuli(unsigned count, TimeVaryingStimulus* record)
{
    if (!record || count == 0 || record->images.empty())
        return;
    // An image several frames hold is freed with the last of them.
    const std::size_t n = std::min<std::size_t>(count, record->images.size());
    // The slots are emptied but the list keeps its length, so a later call finds null images and
    // frees nothing more.
    for (std::size_t i = 0; i < n; ++i)
        record->images[i].reset();
}

// Deletes the textures of the first count frames in both lists. A current OpenGL context is
// required, as glDeleteTextures acts on it. The result tells only whether either list has entries,
// not whether a texture was deleted.
int FreeTimeVaryingTextures(unsigned count, TimeVaryingTexture* record)
{
    if (!record || count == 0)
        return 0;
    // Frames and the two lists may share a texture name, and the set makes sure it is deleted
    // once.
    std::unordered_set<GLuint> names;
    for (std::vector<std::uint32_t>* list : {&record->textures, &record->negtextures})
        for (std::size_t i = 0; i < std::min<std::size_t>(count, list->size()); ++i)
            if (const std::uint32_t name = std::exchange((*list)[i], 0u); name != 0)
                names.insert(name);
    for (GLuint name : names)
        glDeleteTextures(1, &name);
    return record->textures.empty() && record->negtextures.empty() ? 0 : 1;
}

}  // namespace tp
