// A stimulus's presentation: the frame of the record every kind computes, its place on a trial's
// timeline, and a presentation on its own.

#include "stimuli/runtime/StimulusEvent.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/timing/Timing.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {

GenericEvent StimulusEvent::beginRecord()
{
    appLog(QStringLiteral("Computing Stimulus '%1'").arg(getEventName()));
    if (!currentreport)
        currentreport = Dictionary();
    GenericEvent record;
    record.stereo = std::int32_t(position.StereoMode);
    return record;
}

void StimulusEvent::finishRecord(GenericEvent& record, stimulusTrial* trial, std::int32_t status)
{
    record.eventype = std::int32_t(getEventType());
    record.duration = StimDuration;
    record.status = status;
    fillRecordSettings(record, trial);
}

void StimulusEvent::carryTimeVaryingRecord(GenericEvent& record, std::array<float, 2> offset)
{
    tvt.stimulustype = getEventType();
    record.timing = PayloadTiming::TimeVarying;
    TimeVaryingTexture carried = duplicateRecord(tvt);
    for (float& x : carried.x)
        x += offset[0];
    for (float& y : carried.y)
        y += offset[1];
    // The record and its copies hold the payload; the last of them to go releases it.
    record.descriptor = makePayload(std::move(carried));
}

std::array<float, 2> StimulusEvent::referenceOffset(const stimulusTrial* trial) const
{
    if (!trial || controlsettings.KeepAsFixation)
        return {0.0f, 0.0f};
    const QPointF reference = trial->getRefPoint();
    const auto display = thePsychDisplay.load();
    return {DegToPix(float(reference.x()), display.get()), DegToPix(float(reference.y()), display.get())};
}

std::optional<GLColor> StimulusEvent::clearColour() const
{
    return controlsettings.ClearScreen ? controlsettings.ClearColor : std::optional<GLColor>();
}

void StimulusEvent::fillFixedFrameValues(std::array<float, 2> offset)
{
    // The fixed values carry this presentation's reference point; the per-frame samples get it in
    // the record's own copy.
    if (tvt.x.empty())
        tvt.X = position.PositionX_PIX + offset[0];
    if (tvt.y.empty())
        tvt.Y = position.PositionY_PIX + offset[1];
    if (tvt.d.empty())
        tvt.DISPARITY = PositionDISPARITY_PIX;
    tvt.BLDSRC = controlsettings.SrcMode;
    tvt.BLDDST = controlsettings.DstMode;
    if (tvt.alpha.empty())
        tvt.ALPHA = Alpha / 100.0f;
    if (tvt.orientation.empty())
        tvt.ORIENTATION = Orientation;
    if (tvt.scaling.empty())
        tvt.SCALING = Scaling;
    tvt.CLRCOLOR = clearColour();
}

GLColor StimulusEvent::backgroundColour() const
{
    GLColor background;
    PresentableEvent::backgroundColour(background.data(), true);
    return background;
}

GenericEvent StimulusEvent::ComputeStimulus(stimulusTrial*)
{
    appLog("Dummy ComputeStimulus Called in StimulusEvent: this is unexpected!!!");
    return {};
}

GenericEvent StimulusEvent::ComputeStimulus(stimulusTrial* trial, bool)
{
    return ComputeStimulus(trial);
}

std::optional<Dictionary> StimulusEvent::Start(stimulusTrial* trial)
{
    currentreport = Dictionary();
    const double startTime = GetSecsSinceStartTime();
    GenericEvent record = ComputeStimulus(trial);
    placeAtTrialOnset(record, trial);
    // A full list is the owner's concern: it sized the list for its stimuli.
    trial->AddGenEventsList(record);
    // The trial keeps its own copy of the record and its payload.
    freeGenEvent(record);
    if (currentreport) {
        currentreport->setValue(QStringLiteral("StartTime"), startTime);
        currentreport->setValue(QStringLiteral("Prefly"), GetSecsSinceStartTime() - startTime);
    }
    return currentreport;
}

void StimulusEvent::Run(stimulusTrial* trial)
{
    beginPresentationAlone(trial, 1);
    Start(trial);
    const GLColor background = backgroundColour();
    End(presentTrialRecords(trial, background.data()));
}

}  // namespace tp
