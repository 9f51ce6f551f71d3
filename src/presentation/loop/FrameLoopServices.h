#pragma once
// Everything the frame loops ask of the rest of the presentation engine, the response input and the
// devices, in one interface: the standard implementation calls the engine's own functions; tests
// give the loops a scripted one. Calls are made on the main thread with the window's context current.

#include "model/parameters/PresentationRecords.h"
#include "model/timing/Timing.h"

#include <cstdint>

namespace tp {

class InputOutput;
class RDKDotsSet;

class FrameLoopServices {
public:
    virtual ~FrameLoopServices() = default;

    // ---- events of a presentation
    // Readies the events before a presentation: movies and sounds stopped and rewound, trigger
    // dictionaries given room for their send time. CloseGenericEvent stops the media after it.
    virtual void InitGenericEvent(GenericEvent* events, std::uint32_t count) = 0;
    virtual void CloseGenericEvent(GenericEvent* events, std::uint32_t count) = 0;
    // Top of every frame: clears the back buffers or fills them with the full-screen colour of an
    // event starting on this frame (kept in background for the later frames).
    virtual void InitGenericEventBackground(const float*& background, unsigned frame, GenericEvent* events,
                                            std::uint32_t count, const int* viewport) = 0;
    // Draws one event for one eye; an event-function code (0 success).
    virtual int DrawGenericEvent(GenericEvent& event, unsigned frame, const float* clearColour,
                                 const float* background, float gain, double frameDuration, float xShift,
                                 long eye) = 0;
    // Sends the event's trigger when one is due at this frame; an event-function code.
    virtual int TriggerGenericEvent(GenericEvent& event, unsigned frame, MonotonicTime date) = 0;
    // Gives playing movies their processing time.
    virtual void giveMoviesTime() = 0;

    // ---- drawing around the events
    virtual void convertPixels(const float colour[4], float out[4]) = 0;
    virtual void drawDefaultFFL(signed char identity) = 0;
    virtual void drawBlueLine() = 0;
    virtual void drawFixationMark(float x, float y, const FixationMark& mark) = 0;
    // Set index of the array, with its positive and negative dot textures.
    virtual void drawDotSetClampedPosNeg(const RDKDotsSet* sets, std::uint32_t index) = 0;

    // ---- response input (the records are the loop's copies)
    virtual double InitInputTimer(const WaitGenericInputEvent& input) = 0;
    virtual double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, MonotonicTime since) = 0;
    virtual double WaitEventSince(const WaitGenericInputEvent& input, MonotonicTime since, long flags) = 0;
    virtual void WaitInputRelease(const WaitGenericInputEvent& input) = 0;
    virtual void FlushInputEvents(const WaitGenericInputEvent& input) = 0;

    // ---- one response device (never called with null)
    virtual bool SupportAbortionThroughEscape(InputOutput& device) = 0;
    // Reads the Escape key into the device's state.
    virtual void readEscapeKey(InputOutput& device) = 0;
    // Whether the device's state holds Escape down.
    virtual bool IsExperimentAborting(InputOutput& device) = 0;
    // The pointer position in global coordinates; false when the device has none.
    virtual bool statusMousePosition(InputOutput& device, float& x, float& y) = 0;
    // The name of the input that answered the last poll (one of the devices' fixed names), or null.
    // Called during the frames: it neither logs nor makes text.
    virtual const char* whichInputPressed(InputOutput& device, const WaitGenericInputEvent& input) = 0;
};

// The engine's own implementation (process-wide, stateless).
FrameLoopServices& standardFrameLoopServices();

}  // namespace tp
