// A stimulus's presentation: the frame of the record every kind computes, its place on a trial's
// timeline, and a presentation on its own.

#include "stimuli/runtime/StimulusEvent.h"

#include "model/files/Log.h"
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
    auto* carried = new TimeVaryingTexture(duplicateRecord(tvt));
    for (float& x : carried->x)
        x += offset[0];
    for (float& y : carried->y)
        y += offset[1];
    // freeGenEvent releases it with the record.
    record.descriptor = carried;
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
