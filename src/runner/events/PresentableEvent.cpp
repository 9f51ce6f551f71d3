/*
 * Carries an event from its stored duration and control settings to a timed presentation and its
 * report entry. The constructor takes window and frame duration from the run, and the readers fill
 * StimDuration and controlsettings. For a trial, beginPresentationAlone resets the trial,
 * fillRecordSettings and placeAtTrialOnset complete a record, presentTrialRecords runs the frame
 * loop over the trial's records, and End closes the report entry with the measured times. The
 * trial's onset is the running clock that places records one after another, so it must be reset
 * before the first is placed.
 */
#include "runner/events/PresentableEvent_p.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/timing/Timing.h"
#include "presentation/loop/EventTriggers.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/loop/TimingResults.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {

// Stands in when the run gives no positive frame duration, since the frame numbers are found by
// dividing by it.
constexpr float kDefaultFrameDuration = 1.0f / 60.0f;
constexpr float kTimeVaryingDuration = 1.0f;

// A frame number of a time in seconds, held within what an unsigned frame counter holds.
std::uint32_t frameNumber(float frames)
{
    // Written as a negated test so that NaN gives 0 too. The -1 that lastFrameOf reaches for onset
    // 0 and duration 0 also ends here, as a negative float has no defined conversion to unsigned.
    if (!(frames > 0.0f))
        return 0;
    // As a float the largest counter value rounds up to 4294967296, so the test must be >= to keep
    // that value out of the conversion below.
    if (frames >= float(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(frames);
}

}  // namespace

PresentableEvent::PresentableEvent(long eventType, EventCreation& creation) : RunEvent(eventType, creation)
{
    readRunDisplay(creation.run);
}

void PresentableEvent::readRunDisplay(const RunContext* run)
{
    // Without a run the display index, window and frame duration keep their initial values.
    if (!run)
        return;
    DisplayIndex = run->getDisplayIndex();
    theWindow = run->getGLWindow();
    const double frame = run->getFrameDuration();
    FrameDuration = frame > 0.0 ? float(frame) : kDefaultFrameDuration;
}

PresentableEvent::~PresentableEvent()
{
    freeControlSettingsInfo(controlsettings);
}

void PresentableEvent::setTimeVaryingParametersForKey(const Dictionary& format, const QString& key)
{
    // Filed by property key, which is how readDuration finds out that a format varies within a
    // presentation; a second format for the same key replaces the first.
    timevaryingparameters.setValue(key, format);
}

PresentableEvent::DurationKind PresentableEvent::readDuration(const Dictionary& properties)
{
    const QString key = QStringLiteral("Duration");
    isDurationSet = true;
    if (!properties.contains(key))
        return DurationKind::Missing;
    // A local flag takes storeValue's verdict, so what a per-trial duration means for precomputing
    // is left to the caller, which learns it from the returned kind.
    bool fixed = true;
    storeValue(this, key, properties, &tagDuration, &StimDuration, &fixed);
    // Tested before fixed, so a time-varying duration is reported as TimeVarying whatever
    // storeValue did to the flag. Removing key and tag leaves the plain 1 second as the duration.
    if (timevaryingparameters.contains(key)) {
        timevaryingparameters.remove(key);
        appLog(QStringLiteral("Warning: Duration cannot be a time-varying parameter!"));
        StimDuration = kTimeVaryingDuration;
        tagDuration.reset();
        logRunWarning(QStringLiteral("Duration for event '%1' cannot be a time-varying parameter, has been set to %2 "
                                     "secs!")
                          .arg(getEventName(), QString::asprintf("%f", double(kTimeVaryingDuration))));
        return DurationKind::TimeVarying;
    }
    if (!fixed) {
        // The one outcome that clears isDurationSet: StimDuration isn't valid until a trial has
        // evaluated it.
        isDurationSet = false;
        return DurationKind::PerTrial;
    }
    StimDuration = getVariableValue(this, tagDuration, StimDuration, QString(), nullptr);
    return DurationKind::Fixed;
}

void PresentableEvent::warnNoDuration(float seconds) const
{
    logRunWarning(QStringLiteral("No duration defined for event '%1', has been set to %2 by default!")
                      .arg(getEventName(), QString::asprintf("%f", double(seconds))));
}

bool PresentableEvent::readControlSettings(const Dictionary& properties)
{
    setControlSettingsInfo(*this, controlsettings, properties);
    const QString key = QStringLiteral("TerminationDevice");
    if (!properties.contains(key))
        return true;
    const QString device = properties.stringValue(key);
    // Without a window no device can be found, so naming one then fails the same way as naming an
    // unknown one.
    controlsettings.ioIndex = theWindow ? theWindow->getIOIndexForDeviceType(device) : -1;
    if (controlsettings.ioIndex != -1)
        return true;
    setFatalError(InputDeviceMissing);
    logRunError(ConversionErrorMsgWithInfo(InputDeviceMissing, getEventName(), device));
    return false;
}

void PresentableEvent::logRunWarning(const QString& message) const
{
    // An event made outside a run has no run log, so its messages go to the application log.
    if (RunContext* run = runContext())
        run->LogWarning(message);
    else
        appLog(message);
}

void PresentableEvent::logRunError(const QString& message) const
{
    if (RunContext* run = runContext())
        run->LogError(message);
    else
        appLog(message);
}

void PresentableEvent::fillRecordSettings(GenericEvent& record, stimulusTrial* trial)
{
    // The triggers are evaluated against StimDuration, so a per-trial duration must be evaluated
    // before this call.
    if (RunContext* run = runContext())
        record.triggerinfo = run->getEvaluatedTriggerInfo(controlsettings.TriggerInfo, trial, StimDuration, this);
    record.fixation = controlsettings.KeepAsFixation;
    record.removestandardfixation = controlsettings.RemoveStandardFixation;
    record.loopwhilewaiting = controlsettings.loopwhilewaiting;
    record.mousedriven = isMouseDriven;
    // The record gets a report only if an entry is already open, so the entry has to be started
    // first.
    if (currentreport)
        record.report = *currentreport;
    if (controlsettings.ioIndex != -1 && trial)
        record.inputevent = trial->setControlSettingsInfo(controlsettings);
    else
        record.inputevent.terminate = -1;
}

// Lays records end to end: each starts at the trial's onset and moves it on by its own duration,
// so record.duration must be set beforehand. At 60 frames per second, onset 0.5 s and duration
// 0.25 s give frames 30 to 44, and the next record starts at 0.75 s on frame 45.
void PresentableEvent::placeAtTrialOnset(GenericEvent& record, stimulusTrial* trial) const
{
    const float onset = trial->getOnset();
    const float duration = record.duration;
    trial->setOnset(onset + duration);
    record.onset = onset;
    record.firstframe = firstFrameOf(onset);
    record.lastframe = lastFrameOf(onset, duration);
}

std::uint32_t PresentableEvent::firstFrameOf(float onset) const
{
    // Rounded rather than cut off, because a quotient such as 29.9999 would otherwise start the
    // stimulus one frame early.
    return frameNumber(std::roundf(onset / FrameDuration));
}

std::uint32_t PresentableEvent::lastFrameOf(float onset, float duration) const
{
    // Both the first and the last frame belong to the stimulus: the last is one before the first
    // frame of a stimulus started right after it.
    return frameNumber(std::roundf((onset + duration) / FrameDuration) - 1.0f);
}

std::int32_t PresentableEvent::stereoOfRun() const
{
    // An event without a run counts as rendering mode 0.
    const RunContext* run = runContext();
    return run && run->getRenderingMode() != 0 ? 3 : 0;
}

void PresentableEvent::beginPresentationAlone(stimulusTrial* trial, unsigned records)
{
    trial->setTerminate(0);
    trial->setWaitRelease(false);
    trial->ResetGenEventsList(records);
    // The first record placed by placeAtTrialOnset then starts at 0 s.
    trial->setOnset(0.0f);
}

void PresentableEvent::backgroundColour(float* rgba, bool ownClearColour) const
{
    // Opaque black is the fallback when there is neither an own clear colour nor a run. rgba must
    // have room for four floats.
    std::fill(rgba, rgba + 4, 0.0f);
    rgba[3] = 1.0f;
    if (ownClearColour && controlsettings.ClearScreen && controlsettings.ClearColor)
        std::copy(controlsettings.ClearColor->begin(), controlsettings.ClearColor->end(), rgba);
    else if (const RunContext* run = runContext())
        run->getBackColor(rgba);
}

TimingResult PresentableEvent::presentTrialRecords(stimulusTrial* trial, const float* background, double startTime,
                                                   double* prefly)
{
    WaitGenericInputEvent input;
    TimingInfo timing;
    FixationInfo fixation;
    setPresentationInfo(trial->getPresentationSettings(), input, timing, fixation, 1);
    // Time spent from startTime up to the frame loop's preparation, taken before the clear;
    // startTime must come from the same clock.
    if (prefly)
        *prefly = GetSecsSinceStartTime() - startTime;
    // The back buffer is cleared in the frame-buffer colour of the run's chromatic mode.
    if (theWindow)
        theWindow->ClearStimuluswithBackColor(background, 0);
    // Pointer and count are taken from the trial here, so its records must be complete before this
    // call.
    const GenericEventInfo events{trial->getGenEventsList(), trial->getGenEventsListNumber()};
    const TimingResult result = WaitGenericEventRT(timing, events, fixation, input, background, *this);
    if (RunContext* run = runContext()) {
        reportTimingResult(*run, result, getEventName(), run->shouldReportTimingWarning());
        reportLostTriggerSends(*run, events.genericEvents, events.nbGenericEvents);
    }
    return result;
}

void PresentableEvent::End(const TimingResult& result)
{
    // Only a presentation that was started has an entry to close.
    if (!currentreport)
        return;
    // A reference into currentreport, so the reset must stay after addReport and LogReport.
    Dictionary& entry = *currentreport;
    entry.setValue(QStringLiteral("Kind"), getEventKind());
    entry.setValue(QStringLiteral("Name"), getEventName());
    entry.setValue(QStringLiteral("EndTime"), GetSecsSinceStartTime());
    entry.setValue(QStringLiteral("Onset"), result.onset);
    // The measured duration, not the requested StimDuration: onset 2.0 and offset 2.5 give 0.5.
    entry.setValue(QStringLiteral("Duration"), result.offset - result.onset);
    entry.setValue(QStringLiteral("Offset"), result.offset);
    entry.setValue(QStringLiteral("stimulusRT"), result.RT);
    addReport(entry);
    LogReport(entry);
    // With the entry gone, a second End for the same presentation adds nothing.
    currentreport.reset();
}

}  // namespace tp
