#pragma once
// The presentation loop: one trial's drawable events shown frame by frame in step with the display
// refresh, with time stamps, late-frame counting, triggers, per-frame updates, response polling and
// Escape. Also the per-frame update of time-varying payloads and the capture of shown frames.

#include "model/parameters/PresentationRecords.h"
#include "presentation/gl/PresentationState.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <cstdint>

namespace tp {

class EventContext;
class FrameClock;
class FrameLoopServices;

// An event that keeps the multiple responses of its presentations for its report. Only callers whose
// EventContext::multipleResponseCollector answers one get multiple responses from the loop.
class MultipleResponseCollector {
public:
    virtual ~MultipleResponseCollector() = default;
    // {"History": [{"Time", "Input"}...], "Analysis": {name: {"NbPressed", "Duration",
    // "MeanDuration", "StdDuration"}}}
    virtual void setMultiplecollection(const Dictionary& collection) = 0;
};

// Presents the events and answers the result. The caller's run must be set (else the result carries
// 0x901); the run's PresentationRun services are used when RunServices::presentationRun offers
// them. The frames are paced by the current frame clock.
TimingResult WaitGenericEventRT(TimingInfo timing, GenericEventInfo events, FixationInfo fixation,
                                WaitGenericInputEvent input, const float* background, EventContext& caller);
// The same with the clock and services given.
TimingResult WaitGenericEventRT(TimingInfo timing, GenericEventInfo events, FixationInfo fixation,
                                WaitGenericInputEvent input, const float* background, EventContext& caller,
                                FrameClock& clock, FrameLoopServices& services);

// The per-frame motion of element sets, which their owners register at start-up; kept in the
// presentation state.
void registerElementSetUpdates(const ElementSetUpdates& updates);
const ElementSetUpdates& elementSetUpdates();

// Advances the time-varying payload of one event to the given frame: 0, or 1 when its payload is
// missing (the first failure of a dynamic composition's sub-events is passed on).
int UpdateGenericEvent(unsigned frame, const GenericEvent& event, double frameDuration);

// Appends the centred size of the front buffer as an image.
void addImageFrame(QList<QImage>* images, QSize size);

}  // namespace tp
