#pragma once
// Filling the records of one presentation: the response, timing and fixation records from the trial
// and the stimulus window, and an event's control settings from its property dictionary.

#include "model/parameters/PresentationRecords.h"

#include <memory>

namespace tp {

class EventContext;
class GLWindow;
class KeyboardEvent;

// What a trial holds for its presentations (the per-trial state fills it).
struct TrialPresentationSettings {
    float TempDuration = 0.0f;
    std::int32_t TempModType = 0;
    float TempSigma = 0.0f;
    float FrameDuration = 0.0f;
    GLWindow* window = nullptr;
    int ioIndex = -1;
    int theDevice = 0;
    std::int32_t theMouseEvent = 0;
    std::shared_ptr<const KeyboardEvent> keysEvent;
    std::int32_t theBBoxEvent = 0;
    std::int32_t theGamingEvent = 0;
    std::int32_t terminate = 0;
    bool waitRelease = false;
    std::int32_t collection = 0;
};

void setPresentationInfo(const TrialPresentationSettings& trial, WaitGenericInputEvent& input,
                         TimingInfo& timing, FixationInfo& fixation, signed char rtFlag);
// The window's part of the timing record: real-time flag, input timing and late-frame precision.
void windowTimingInfo(const GLWindow& window, TimingInfo& timing);
// The window's fixation marks, position, duration and probability.
void windowFixationInfo(const GLWindow& window, FixationInfo& fixation);
void setControlSettingsInfo(EventContext& event, ControlSettingsInfo& settings, const Dictionary& properties);
void logControlSettingsInfo(const ControlSettingsInfo& settings, const GLWindow& window, float duration);
void freeControlSettingsInfo(ControlSettingsInfo& settings);

}  // namespace tp
