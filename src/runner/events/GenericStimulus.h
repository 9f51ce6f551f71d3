#pragma once
// The base of every run-time event that presents one stimulus: the text, image, movie and sound
// lists, and the visual stimuli of the stimulus generation, which derive from it. It holds what they
// all share: the window and frame duration of the run, the texture orientation, scaling and opacity,
// the timing (duration, onset inside a timeline, dynamic duration), the control settings (rendering,
// termination and triggers), and the report entry of the presentation under way.
//
// Parameters are kept as stored parameters: a plain number is a value; any other format is kept
// beside the value and evaluated again for each trial, and a format that varies within one
// presentation is also kept among the time-varying parameters under its property key.
//
// An event is built once when the run is set up (its constructor reads the properties; an event
// that failed has initialised() false or a fatal error, and the factory drops it) and destroyed with
// the run's event list. Everything runs on the run's thread.

#include "model/parameters/PresentationRecords.h"
#include "model/values/PropertyList.h"
#include "runner/events/RunEvent.h"
#include "runner/events/StereoPositionReading.h"

#include <QString>

#include <memory>
#include <optional>

namespace tp {

class GLWindow;
class TreeNode;
class stimulusTrial;

class GenericStimulus : public RunEvent {
public:
    // Logs "dealloc GenericStimulus '<name>'".
    ~GenericStimulus() override;

    // False when the properties could not make an event (the factory then has no event).
    bool initialised() const { return isInitialised; }

    // ---- EventContext ----
    float getStimDuration() const override { return StimDuration; }
    void setTimeVaryingParametersForKey(const Dictionary& format, const QString& key) override;

    // ---- Timing ----
    void setStimDuration(float seconds) override { StimDuration = seconds; }
    float getDynDuration() const { return DynDuration; }
    void setDynDuration(float seconds) { DynDuration = seconds; }
    float getStimOnset() const override { return StimOnset; }
    long getOnsetType() const override { return OnsetType; }
    QString getSoaIsiEvent() const override { return SoaIsiEvent; }
    // The event stays on screen as a fixation mark after its presentation.
    bool isKeptAsFixation() const { return controlsettings.KeepAsFixation; }
    const ControlSettingsInfo& getControlSettings() const { return controlsettings; }
    const Dictionary& getTimeVaryingParameters() const { return timevaryingparameters; }
    bool canBePrecomputed() const { return canbeprecomputed; }
    bool durationIsSet() const { return isDurationSet; }

    // ---- Errors ----
    // The run-log message of an error code; info and explanation fill its placeholders (a missing
    // one reads "(null)").
    QString ErrorMsg(long code, const Value& info = {}, const QString& explanation = {}) const;
    // Keeps the code as the event's fatal error, logs its message as a run error (which stops the
    // trial loop) and marks the event's tree node invalid.
    void LogError(long code, const Value& info = {}, const QString& explanation = {});

    // ---- Report ----
    // The entry of the presentation under way, between its ComputeStimulus and End; none otherwise.
    const std::optional<Dictionary>& getCurrentReport() const { return currentreport; }
    // Closes the presentation's entry with its timing ("Kind", "Name", "EndTime", "Onset",
    // "Duration", "Offset", "stimulusRT"), adds and logs it. Without a pending entry nothing changes.
    void End(const TimingResult& result) override;

protected:
    // Reads the properties common to every single stimulus, in this order: texture orientation,
    // scaling and opacity, the duration, the onset (inside a timeline only), the dynamic duration,
    // and the control settings with the termination device. experiment is the run (not owned);
    // node the tree node the event is built from.
    GenericStimulus(long eventType, const Dictionary& properties, QString kind, QString name,
                    Experiment* experiment, std::shared_ptr<TreeNode> node);

    // A subclass whose own reading failed marks the event so.
    void setInitialised(bool ok) { isInitialised = ok; }
    // What a creation function answers: the event when its properties made one, else none (its
    // reading failed, or it reported an error while it was built).
    template <typename Event> static std::unique_ptr<Event> builtOrNone(std::unique_ptr<Event> event)
    {
        if (!event->initialised() || event->getFatalError() != 0)
            return nullptr;
        return event;
    }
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

    int DisplayIndex = 0;
    GLWindow* theWindow = nullptr;
    float FrameDuration = 1.0f / 60.0f;  // seconds; a window without a rate counts as 60 Hz
    Dictionary timevaryingparameters;
    bool canbeprecomputed = true;
    std::optional<Dictionary> tagOrientation, tagScaling, tagAlpha, tagDuration, tagOnset;
    float Orientation = 0.0f;  // degrees
    float Scaling = 1.0f;
    float Alpha = 100.0f;  // percent
    bool isDurationSet = true;
    float StimDuration = 1.0f;  // seconds
    float StimOnset = 0.0f;     // seconds inside the enclosing timeline
    float DynDuration = 0.0f;
    long OnsetType = 0;  // 0 none, 1 SOA, 2 ISI
    QString SoaIsiEvent;
    bool isMouseDriven = false;
    ControlSettingsInfo controlsettings;
    std::optional<Dictionary> currentreport;

private:
    void readTextureParameters(const Dictionary& properties);
    void readDuration(const Dictionary& properties);
    void readOnset(const Dictionary& properties);
    // Control settings and the termination device: false for a device the run does not have.
    bool readControlSettings(const Dictionary& properties);

    bool isInitialised = true;
};

}  // namespace tp
