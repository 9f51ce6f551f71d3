#pragma once
// Everything a procedure reaches outside the run's variables and logs: one presentation through the
// frame loop, the stimulus window's screen clearing, fixation and timing settings and response
// devices, the blocking waits and the feedback sounds. The standard implementation works on the
// run's stimulus window and the current frame clock; tests give a scripted one, so the procedures'
// logic runs without a display and without sleeping.

#include "model/parameters/PresentationRecords.h"
#include "presentation/input/ResponseWaits.h"

#include <QString>

#include <memory>

namespace tp {

class InputOutput;
class ProcedureEvent;
class RunServices;
class stimulusTrial;

class ProcedureServices {
public:
    virtual ~ProcedureServices() = default;

    // ---- one presentation, with the procedure as the calling event (it receives the multiple
    // responses of the presentation)
    virtual TimingResult WaitGenericEventRT(const TimingInfo& timing, GenericEventInfo events,
                                            const FixationInfo& fixation, const WaitGenericInputEvent& input,
                                            const float* background, ProcedureEvent& caller) = 0;

    // ---- the stimulus window
    // Clears the back buffer, draws a mark and swaps as the tag says (ClearTag); the swap time in
    // seconds since the start time, or 0 without a swap.
    virtual double ClearStimuluswithBackColor(const float* rgba, long tag) = 0;
    // The window's fixation marks, position, duration and probability.
    virtual FixationInfo windowFixation() const = 0;
    // The window's real-time flag, input timing and late-frame precision (the other fields 0).
    virtual TimingInfo windowTiming() const = 0;
    // The index of the first response device of that name ("Mouse", "Keyboard", "Keypad", "Button
    // Box", "Gamepad", "Joystick") in the window's list; -1 when there is none.
    virtual int getIOIndexForDeviceType(const QString& deviceName) const = 0;
    // The device at an index of that list; null outside it.
    virtual InputOutput* GetIOAtIndex(int index) const = 0;

    // ---- waits
    virtual void WaitSecs(double seconds) = 0;
    // Polls the response for the record's whole duration; the first response's time, -1 without
    // one, -2 at once on Escape.
    virtual double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate since) = 0;
    virtual void WaitInputRelease(const WaitGenericInputEvent& input) = 0;
    // The trial's wait for its response device or Escape, counted from the start time plus since.
    virtual double WaitResponseWithEscape(stimulusTrial& trial, InputOutput* escape, double since) = 0;

    // ---- feedback
    virtual void playSound(const QString& name) = 0;
};

// The services of a real run: its stimulus window (a run without one has no devices, and its
// screens and presentations are not shown) and the frame clock of the window.
std::unique_ptr<ProcedureServices> makeStandardProcedureServices(RunServices& run);

}  // namespace tp
