#pragma once
// What every run-time event that builds drawable records shares, whether it presents one stimulus
// (GenericStimulus) or composes child events (IntervalEvent): the window and frame duration of the
// run, the control settings (rendering, termination and triggers), the timing (duration, onset
// inside a timeline), the parameters that vary within a presentation, and the report entry of the
// presentation under way. It fills the settings every record carries, places a record on a trial's
// timeline, presents a trial's records on their own through the frame loop, and closes the
// presentation's report entry.
//
// Everything runs on the run's thread.

#include "model/parameters/PresentationRecords.h"
#include "model/values/PropertyList.h"
#include "runner/events/RunEvent.h"

#include <QString>

#include <memory>
#include <optional>

namespace tp {

class GLWindow;
class TreeNode;
class stimulusTrial;

class PresentableEvent : public RunEvent {
public:
    // Frees the control settings.
    ~PresentableEvent() override;

    // ---- EventContext ----
    float getStimDuration() const override { return StimDuration; }
    void setTimeVaryingParametersForKey(const Dictionary& format, const QString& key) override;

    // ---- Timing ----
    void setStimDuration(float seconds) override { StimDuration = seconds; }
    float getStimOnset() const override { return StimOnset; }
    long getOnsetType() const override { return OnsetType; }
    QString getSoaIsiEvent() const override { return SoaIsiEvent; }
    bool durationIsSet() const { return isDurationSet; }
    // The event stays on screen as a fixation mark after its presentation.
    bool isKeptAsFixation() const { return controlsettings.KeepAsFixation; }
    const ControlSettingsInfo& getControlSettings() const { return controlsettings; }
    const Dictionary& getTimeVaryingParameters() const { return timevaryingparameters; }

    // ---- Report ----
    // The entry of the presentation under way, between its ComputeStimulus and End; none otherwise.
    const std::optional<Dictionary>& getCurrentReport() const { return currentreport; }
    // Closes the presentation's entry with its timing ("Kind", "Name", "EndTime", "Onset",
    // "Duration", "Offset", "stimulusRT"), adds and logs it. Without a pending entry nothing changes.
    void End(const TimingResult& result) override;

protected:
    // The identity from the creation record, and the display, window and frame duration of its run
    // (not owned); without a run, or with a window without a rate, frames last 1/60 s.
    PresentableEvent(long eventType, EventCreation& creation);

    // How "Duration" was given.
    enum class DurationKind {
        Missing,      // no such property: StimDuration is left to the caller
        Fixed,        // a value known for the whole run, in StimDuration
        PerTrial,     // depends on per-trial variables: tagDuration is evaluated for each presentation
        TimeVarying,  // refused (with the run warning): StimDuration is 1 s
    };
    DurationKind readDuration(const Dictionary& properties);
    // The run warning of a missing duration, with the duration given instead.
    void warnNoDuration(float seconds) const;
    // Reads the rendering, termination and trigger settings; false, after the input-device error
    // 0x801 (kept as the fatal error), when the termination device is not set up in the run.
    bool readControlSettings(const Dictionary& properties);

    // A warning or error in the run log (the application log without a run).
    void logRunWarning(const QString& message) const;
    void logRunError(const QString& message) const;

    // What every drawable record of the event carries from its settings, in this order: the
    // trigger information evaluated for the trial and the duration, the fixation, standard-fixation
    // and waiting flags, the mouse drive, the pending report entry, and the response record (the
    // trial's for the event's own response device; otherwise only its terminate, -1). trial may be
    // null.
    void fillRecordSettings(GenericEvent& record, stimulusTrial* trial);
    // Places the record at the trial's running onset, its frames from there to the end of its
    // duration (both included), and moves the onset on by the duration.
    void placeAtTrialOnset(GenericEvent& record, stimulusTrial* trial) const;
    // The first and the last frame (included) of a record started at onset for duration seconds:
    // round(onset / frame), and round((onset + duration) / frame) - 1 floored at 0.
    std::uint32_t firstFrameOf(float onset) const;
    std::uint32_t lastFrameOf(float onset, float duration) const;
    // The record's eye mask for the run's rendering: both eyes in a stereo run, none in 2-D.
    std::int32_t stereoOfRun() const;

    // The trial readied for a presentation on its own: no termination or release wait pending, an
    // empty list of records of the capacity, and the running onset at 0.
    static void beginPresentationAlone(stimulusTrial* trial, unsigned records);
    // The colour a presentation on its own clears to: the clear colour of the control settings when
    // the event clears the screen and clears with its own colour, else the run's background.
    void backgroundColour(float* rgba, bool ownClearColour) const;
    // Presents the trial's records on their own: the presentation records filled from the trial,
    // the back buffer cleared to the background, the frame loop run, and its error or missed frames
    // reported to the run log. *prefly, when given, is set to the seconds from startTime (seconds
    // since the run's start time) to just before the back buffer is cleared.
    TimingResult presentTrialRecords(stimulusTrial* trial, const float* background, double startTime = 0.0,
                                     double* prefly = nullptr);

    int DisplayIndex = 0;
    GLWindow* theWindow = nullptr;
    float FrameDuration = 1.0f / 60.0f;  // seconds; a window without a rate counts as 60 Hz
    Dictionary timevaryingparameters;
    std::optional<Dictionary> tagDuration, tagOnset;
    bool isDurationSet = true;
    float StimDuration = 1.0f;  // seconds
    float StimOnset = 0.0f;     // seconds inside the enclosing timeline
    long OnsetType = 0;         // 0 none, 1 SOA, 2 ISI
    QString SoaIsiEvent;
    bool isMouseDriven = false;
    ControlSettingsInfo controlsettings;
    std::optional<Dictionary> currentreport;

private:
    // The display, window and frame duration of the run the event is made for.
    void readRunDisplay(const RunContext* run);
};

}  // namespace tp
