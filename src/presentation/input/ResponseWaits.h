#pragma once
// The blocking waits that turn polls of a response device into reaction times. Each pass sleeps
// one millisecond, polls the response device until it has answered and then the Escape device.
// Results: a reaction time in seconds (>= 0), kNoResponse, or kEscaped when Escape ended the wait.

#include "model/timing/Timing.h"

#include <optional>

namespace tp {

class InputOutput;
class KeyboardEvent;
struct WaitGenericInputEvent;

inline constexpr double kNoResponse = -1.0;
inline constexpr double kEscaped = -2.0;

// Flags of WaitEventSince.
namespace WaitFlags {
constexpr long FirstResponse = 1;  // end at the first response
constexpr long Duration = 2;       // end when the record's duration has passed since the call
constexpr long Release = 4;        // afterwards wait until the response input is released
}  // namespace WaitFlags

// Terminate code of the device-specific waits that waits for the release after the response.
inline constexpr long kTerminateOnRelease = 5;

// Reaction times count from since; none means the instant the wait began.
using ReferenceDate = std::optional<MonotonicTime>;

double WaitEventSince(const WaitGenericInputEvent& input, ReferenceDate since, long flags);
// Runs for the whole duration and reports the first response in it; without since the response
// device is flushed first (a box's queued events, the keys and buttons still held) and the time
// counts from the call.
double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate since);
void WaitInputRelease(const WaitGenericInputEvent& input);
void FlushInputEvents(const WaitGenericInputEvent& input);
// Starts the response timing of a presentation: the device's timer origin, -1.0 without a device.
// A key or button already held then answers only once it has been let go and pressed again.
double InitInputTimer(const WaitGenericInputEvent& input);

double WaitUntilEventSince(const WaitGenericInputEvent& input, ReferenceDate since, long terminate);
double WaitMouseUntilEventSince(InputOutput* device, long terminate, long buttons, InputOutput* escape,
                                ReferenceDate since);
double WaitKeyboardUntilEventSince(InputOutput* device, long terminate, const KeyboardEvent& keys,
                                   InputOutput* escape, ReferenceDate since);
double WaitBBoxUntilEventSince(InputOutput* device, long terminate, long buttons, InputOutput* escape,
                               ReferenceDate since);
double WaitMouseUntilEvent(InputOutput* device, long terminate, long buttons, InputOutput* escape);
double WaitKeyboardUntilEvent(InputOutput* device, long terminate, const KeyboardEvent& keys,
                              InputOutput* escape);
double WaitBBoxUntilEvent(InputOutput* device, long terminate, long buttons, InputOutput* escape);
double WaitEventDurationGetMouse(InputOutput* device, long buttons, double duration);
double WaitEventDurationGetKeyboard(InputOutput* device, const KeyboardEvent& keys, double duration);

}  // namespace tp
