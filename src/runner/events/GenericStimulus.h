#pragma once
// The base of every run-time event that presents one stimulus: the text, image, movie and sound
// lists, and the visual stimuli of the stimulus generation, which derive from it. Beside what every
// presenting event holds (PresentableEvent), it reads what they all share: the texture orientation,
// scaling and opacity, the duration, the onset inside a timeline and the dynamic duration.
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
#include "runner/events/PresentableEvent_p.h"
#include "runner/events/StereoPositionReading.h"

#include <QString>

#include <memory>
#include <optional>

namespace tp {

class GLWindow;
class TreeNode;
class stimulusTrial;

class GenericStimulus : public PresentableEvent {
public:
    // Logs "dealloc GenericStimulus '<name>'".
    ~GenericStimulus() override;

    // False when the properties could not make an event (the factory then has no event).
    bool initialised() const { return isInitialised; }

    // ---- Timing ----
    float getDynDuration() const override { return DynDuration; }
    void setDynDuration(float seconds) { DynDuration = seconds; }
    bool canBePrecomputed() const { return canbeprecomputed; }

    // ---- Errors ----
    // The run-log message of an error code; info and explanation fill its placeholders (a missing
    // one reads "(null)").
    QString ErrorMsg(long code, const Value& info = {}, const QString& explanation = {}) const;
    // Keeps the code as the event's fatal error, logs its message as a run error (which stops the
    // trial loop) and marks the event's tree node invalid.
    void LogError(long code, const Value& info = {}, const QString& explanation = {});

protected:
    // Reads the properties common to every single stimulus from the creation record, in this order:
    // texture orientation, scaling and opacity, the duration, the onset (inside a timeline only),
    // the dynamic duration, and the control settings with the termination device.
    GenericStimulus(long eventType, EventCreation& creation);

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
    bool canbeprecomputed = true;
    std::optional<Dictionary> tagOrientation, tagScaling, tagAlpha;
    float Orientation = 0.0f;  // degrees
    float Scaling = 1.0f;
    float Alpha = 100.0f;  // percent
    float DynDuration = 0.0f;

private:
    void readCommonProperties(const Dictionary& properties);
    void readTextureParameters(const Dictionary& properties);
    void readStimulusDuration(const Dictionary& properties);
    void readOnset(const Dictionary& properties);

    bool isInitialised = true;
};

}  // namespace tp
