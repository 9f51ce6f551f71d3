/*
 * Answers the frame loops' input calls with fixed results: negative times, no keys and an empty
 * name. Only the duration wait takes time.
 */
#include "presentation/FrameLoopStandIns.h"

namespace tp {

double WaitEventSince(const WaitGenericInputEvent&, ReferenceDate, long) { return -1.0; }
double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate)
{
    // Nothing can end the wait early, so it lasts the full duration.
    WaitSecs(input.duration);
    return -1.0;
}
void WaitInputRelease(const WaitGenericInputEvent&) {}
void FlushInputEvents(const WaitGenericInputEvent&) {}
double InitInputTimer(const WaitGenericInputEvent& input)
{
    // Only an input with inputHID set gets a clock time.
    return input.inputHID ? GetSecsSinceStartTime() : -1.0;
}

void InputOutput::statusMousePosition(float& x, float& y) const
{
    x = -1.0f;
    y = -1.0f;
}
bool InputOutput::IsExperimentAborting() const { return false; }
bool InputOutput::SupportAbortionThroughEscape() const { return false; }
signed char InputOutput::statusKeyboard(long) { return 0; }
QString InputOutput::whichInputPressed(const WaitGenericInputEvent&) { return {}; }

}  // namespace tp
