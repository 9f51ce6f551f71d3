/*
 * Turns the properties of a plate stimulus into one drawing record per presentation. Construction
 * reads sizes, variations and figure, then evaluates them once; if the common properties, a colour
 * or the figure's image fail, it stops early. For each presentation ComputeStimulus evaluates the
 * values again, has GenerateDiskSampling pack new disks and records the figure drawn. The frame
 * count in tvt.nbframes, which RecomputeTimeVarying sets, then decides whether the disks or the
 * per-frame record tvt become the payload. Pixel sizes and variations pass between these steps as
 * members, so evaluatePlateValues has to run before the disks are made.
 */
#include "stimuli/plates/IshiharaEvent_p.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/timing/Timing.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/plates/PlateImages_p.h"
#include "stimuli/plates/PlateKinds.h"

#include <cmath>

namespace tp {
namespace {

// The engine draws a plate's disks in their colour times their shade.
constexpr std::int32_t kPlateDrawingMode = 2;
// A plate's record owns no texture.
constexpr std::int32_t kPlateStatus = 0xFF;
constexpr long kResourceMissing = 0x302;
constexpr long kAllocationFailed = 0x205;

RGBColor rgbOf(const StimulusColour& colour)
{
    return {colour.CCSrgb[0], colour.CCSrgb[1], colour.CCSrgb[2]};
}

}  // namespace

std::unique_ptr<IshiharaEvent> IshiharaEvent::createEvent(EventCreation& creation)
{
    // The constructor is private, which std::make_unique could not call, hence the plain new.
    std::unique_ptr<IshiharaEvent> event(new IshiharaEvent(creation));
    if (!event->initialised())
        return nullptr;
    return event;
}

IshiharaEvent::IshiharaEvent(EventCreation& creation) : StimulusEvent(EventType::Plate, creation)
{
    const Dictionary& properties = creation.properties;
    // Set ahead of the early return, so that it also holds for an event whose reading stops there.
    shaderEnabled = false;
    // A colour that cannot be converted ends the reading.
    if (!initialised() || getFatalError() != 0)
        return;
    // Each row binds a property name to the tag and value members by reference, so the loop writes
    // straight into the event. All four share the one canbeprecomputed flag.
    const struct {
        const char* key;
        std::optional<Dictionary>& tag;
        float& value;
    } values[] = {
        {"GroundSize", tagGroundSize_DEG, GroundSize_DEG},
        {"TargetSize", tagTargetSize_DEG, TargetSize_DEG},
        {"GroundVar", tagGroundVar, GroundVar},
        {"TargetVar", tagTargetVar, TargetVar},
    };
    for (const auto& entry : values)
        storeValue(this, QString::fromLatin1(entry.key), properties, &entry.tag, &entry.value, &canbeprecomputed);
    // A figure that cannot be loaded ends construction here: the pixel sizes stay 0 and Precompute
    // does not run.
    if (!readFigure(properties))
        return;
    BackgroundKind = readPlateKinds(properties).background;
    FontName = properties.stringValue(QStringLiteral("TargetFont"));
    GroundSize_PIX = DegToPix(GroundSize_DEG, thePsychDisplay);
    TargetSize_PIX = DegToPix(TargetSize_DEG, thePsychDisplay);
    // Comes last because it evaluates the tags and stored values read above, and replaces both
    // pixel sizes with evaluated ones.
    Precompute();
}

// Leaves CustomSymbols in its empty state for kinds other than custom symbols and images, which
// draw nothing from it.
bool IshiharaEvent::readFigure(const Dictionary& properties)
{
    TargetKind = readPlateKinds(properties).target;
    if (TargetKind == PlateTarget::Custom) {
        CustomSymbols = properties.stringValue(QStringLiteral("CustomSymbols"));
    } else if (TargetKind == PlateTarget::Image) {
        // The picture is loaded once and kept in CustomSymbols, so presentations do not read the
        // file again.
        const QImage image = loadPlateImage(properties.stringValue(QStringLiteral("ImagePath")));
        if (image.isNull()) {
            // The error carries the ImageName property, although the load went by ImagePath.
            LogError(kResourceMissing, properties.value(QStringLiteral("ImageName")));
            return false;
        }
        CustomSymbols = image;
    }
    return true;
}

void IshiharaEvent::Precompute()
{
    appLog(QStringLiteral("\tPrecomputing Stimulus..."));
    const double start = GetSecsSinceStartTime();
    RecomputeTimeVarying(nullptr);
    // Only this error code leaves precomptime as it was; after any other error the elapsed time is
    // still stored.
    if (getFatalError() != kAllocationFailed)
        precomptime = GetSecsSinceStartTime() - start;
}

const float* IshiharaEvent::RecomputeTimeVarying(stimulusTrial* trial)
{
    const bool changed = UpdateParameters(trial);
    const unsigned n = framesOfDuration();
    evaluatePlateValues(trial);
    // Without a change reported by UpdateParameters the earlier frame count stands.
    // ComputeStimulus reads it to choose the kind of payload.
    if (changed)
        tvt.nbframes = n;
    return nullptr;
}

void IshiharaEvent::evaluatePlateValues(stimulusTrial* trial)
{
    const QString level = trial ? trial->getPedestalName() : QString();
    // Loaded once, so that both sizes are converted for the same display.
    const auto display = thePsychDisplay.load();
    // The sizes set up stay the defaults of later evaluations.
    const float ground = getVariableValue(this, tagGroundSize_DEG, GroundSize_DEG, level, trial);
    report("GroundSize", ground);
    GroundSize_PIX = DegToPix(ground, display.get());
    const float target = getVariableValue(this, tagTargetSize_DEG, TargetSize_DEG, level, trial);
    report("TargetSize", target);
    TargetSize_PIX = DegToPix(target, display.get());
    // A variation is both the default passed in and the place the result goes, unlike the sizes,
    // whose results go to separate pixel members.
    GroundVar = getVariableValue(this, tagGroundVar, GroundVar, level, trial);
    report("GroundVar", GroundVar);
    TargetVar = getVariableValue(this, tagTargetVar, TargetVar, level, trial);
    report("TargetVar", TargetVar);
}

GenericEvent IshiharaEvent::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = beginRecord();
    // Taken before UpdateParameters runs, so the choice of payload below rests on the count that
    // was standing when the presentation began.
    const unsigned n = tvt.nbframes;
    appLog(QStringLiteral("\tAlready precomputed"));
    UpdateParameters(trial);
    // Sizes and variations that change from trial to trial change also for a plate shown on its own.
    evaluatePlateValues(trial);

    std::vector<Disk> disks;
    // The generator truncates the diameter, so it is rounded first: 199.6 pixels give a plate of
    // 200, not 199. The target size is passed on unrounded.
    const float plate = std::round(GroundSize_PIX);
    const QString figure = GenerateDiskSampling(TargetKind, BackgroundKind, QSizeF(plate, plate), TargetSize_PIX,
                                                1.0f, TargetVar, GroundVar, disks, FontName, CustomSymbols);
    // Optotypes, the annulus and images give a null string, so neither the report nor the run
    // receives a selection from them.
    if (!figure.isNull()) {
        if (currentreport)
            currentreport->setValue(QStringLiteral("Selection"), figure);
        if (RunContext* run = runContext())
            run->setSelectionWith(figure);
    }

    // No frames means nothing varies within the presentation, and the disks move into the plate's
    // own record. Otherwise only tvt is handed over and the disks are dropped on return.
    if (n == 0) {
        record.timing = PayloadTiming::Fixed;
        record.descriptor = platePayload(trial, std::move(disks));
    } else {
        record.timing = PayloadTiming::TimeVarying;
        record.descriptor = timeVaryingPayload(trial);
        if (!warnedNotDrawn) {
            logRunWarning(QStringLiteral("Warning in event '%1': a plate whose color or position varies during its "
                                         "presentation cannot be drawn, the plate is not shown")
                              .arg(getEventName()));
            warnedNotDrawn = true;
        }
    }
    finishRecord(record, trial, kPlateStatus);
    return record;
}

QPointF IshiharaEvent::referenceOffset(const stimulusTrial* trial) const
{
    // The default point is (0, 0), so callers add the offset without asking whether there is a
    // trial. The null test must come first, as the trial is dereferenced below.
    if (!trial || controlsettings.KeepAsFixation)
        return {};
    const QPointF degrees = trial->getRefPoint();
    const auto display = thePsychDisplay.load();
    return {DegToPix(float(degrees.x()), display.get()), DegToPix(float(degrees.y()), display.get())};
}

// Reads the members as ComputeStimulus has just evaluated them and takes over the disks, which are
// moved, not copied.
std::shared_ptr<EventPayload> IshiharaEvent::platePayload(stimulusTrial* trial, std::vector<Disk> disks) const
{
    const QPointF offset = referenceOffset(trial);
    IshiharaPlateInfo plate;
    // The offset is added before rounding: 10.4 + 0.3 gives 11, while rounding each part first
    // would give 10.
    plate.x = std::round(position.PositionX_PIX + float(offset.x()));
    plate.y = std::round(position.PositionY_PIX + float(offset.y()));
    plate.disparity = PositionDISPARITY_PIX;
    // The plate's fixed drawing mode, not the event's LightingMode, which only the per-frame
    // record carries.
    plate.lightingMode = kPlateDrawingMode;
    plate.srcMode = controlsettings.SrcMode;
    plate.dstMode = controlsettings.DstMode;
    if (controlsettings.ClearScreen)
        plate.clearColor = controlsettings.ClearColor;
    // Alpha is a percentage here and a fraction in the record: 50 becomes 0.5.
    plate.alpha = Alpha / 100.0f;
    plate.orientation = Orientation;
    plate.scaling = Scaling;
    plate.disks = std::move(disks);
    plate.rgb1 = rgbOf(colour1);
    plate.rgb2 = rgbOf(colour2);
    plate.targetVar = TargetVar;
    plate.groundVar = GroundVar;
    return makePayload(std::move(plate));
}

// Completes the member tvt in place, then hands over a duplicate of it.
std::shared_ptr<EventPayload> IshiharaEvent::timeVaryingPayload(stimulusTrial* trial)
{
    const QPointF offset = referenceOffset(trial);
    tvt.stimulustype = getEventType();
    // The position arrays were sampled again for this presentation: the offset enters them once.
    const struct {
        std::vector<float>& samples;
        float& fixed;
        float pixels;
        float offset;
    } axes[] = {
        {tvt.x, tvt.X, position.PositionX_PIX, float(offset.x())},
        {tvt.y, tvt.Y, position.PositionY_PIX, float(offset.y())},
    };
    for (const auto& axis : axes) {
        // The fixed coordinate is worked out anew from the position each time, whereas the samples
        // are shifted in place and so rely on fresh sampling before each call.
        axis.fixed = std::round(axis.pixels + axis.offset);
        for (float& v : axis.samples)
            v = std::round(v + axis.offset);
    }
    tvt.DISPARITY = PositionDISPARITY_PIX;
    tvt.RGB = rgbOf(colour1);
    tvt.RGB2 = rgbOf(colour2);
    tvt.MODTYPE = LightingMode;
    tvt.BLDSRC = controlsettings.SrcMode;
    tvt.BLDDST = controlsettings.DstMode;
    tvt.ALPHA = Alpha / 100.0f;
    tvt.ORIENTATION = Orientation;
    tvt.SCALING = Scaling;
    // Assigned in both cases because tvt outlives the presentation: without the empty value, the
    // colour of an earlier one would remain.
    tvt.CLRCOLOR = controlsettings.ClearScreen ? controlsettings.ClearColor : std::nullopt;
    // The presentation's records own a copy, arrays and all: the next presentation rewrites these.
    return makePayload(duplicateRecord(tvt));
}

void IshiharaEvent::NSLog() const
{
    const char* luminanceLine = "\t\twith Luminance: %0.1f %%";
    appLog(QStringLiteral("\tIshihara Stimulus Event:"));
    // The degrees are the value set up and the pixels those of the last evaluation, so the two
    // need not match when the size changes between trials. The same goes for the ground diameter.
    appLog(QString::asprintf("\t\tTarget Diameter: %f deg, %f pixels", double(TargetSize_DEG), double(TargetSize_PIX)));
    appLog(QString::asprintf("\t\tTarget Variation: %f %%", double(TargetVar)));
    appLog(QString::asprintf("\t\tGround Diameter: %f deg, %f pixels", double(GroundSize_DEG), double(GroundSize_PIX)));
    appLog(QString::asprintf("\t\tGround Variation: %f %%", double(GroundVar)));
    appLog(QString::asprintf("\t\tSize: %d x %d pixels", int(wpix), int(hpix)));
    // The same two position fields hold x and y in case 1, and radius and angle in case 2.
    switch (position.PositionCoordinates) {
    case 1:
        appLog(QString::asprintf("\t\txpos: %0.1f deg", double(position.PositionXR_DEG)));
        appLog(QString::asprintf("\t\typos: %0.1f deg", double(position.PositionYTheta_DEG)));
        break;
    case 2:
        appLog(QString::asprintf("\t\tr: %0.1f deg", double(position.PositionXR_DEG)));
        appLog(QString::asprintf("\t\ttheta: %0.1f deg", double(position.PositionYTheta_DEG)));
        break;
    default:
        appLog(QString::asprintf("\t\txpos,ypos: unknown (%d)", int(position.PositionCoordinates)));
        break;
    }
    appLog(QString::asprintf("\t\tdisparity: %0.1f arcmin", double(position.DisparityPositionXR_ARCMIN)));
    // Both modes print two colours; they differ in whether the percentage under each is its
    // contrast or its luminance.
    if (LightingMode == LightDarkContrastType || LightingMode == LightDarkLuminanceType) {
        const bool contrast = LightingMode == LightDarkContrastType;
        appLog(contrast ? QStringLiteral("\t\tContrast-defined with 2 chromatic axes")
                        : QStringLiteral("\t\tLuminance-defined with 2 chromatic axes"));
        appLog(colourLine("\t\t'Light' Color Space: %s with Tri-Stimulus Values [%0.2f,%0.2f,%0.2f]", colour1));
        appLog(QString::asprintf(luminanceLine, double(contrast ? Contrast : Luminance)));
        appLog(colourLine("\t\t'Dark' Color Space: %s with Tri-Stimulus Values [%0.2f,%0.2f,%0.2f]", colour2));
        appLog(QString::asprintf(luminanceLine, double(contrast ? Contrast2 : Luminance2)));
    }
    appLog(QString::asprintf("\t\tDuration: %f seconds", double(StimDuration)));
    if (theWindow)
        logControlSettingsInfo(controlsettings, *theWindow, StimDuration);
}

}  // namespace tp
