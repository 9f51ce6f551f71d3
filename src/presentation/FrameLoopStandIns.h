#pragma once
// Stand-ins, under their own names and signatures, for the engine functions the frame loops call
// that are not in this tree yet: the response waits and the response device. They read nothing.
// Delete this file and its .cpp when the real ones are added; StandardFrameLoopServices then
// includes those.

#include "model/PresentationRecords.h"
#include "model/Timing.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tp {

using ReferenceDate = std::optional<MonotonicTime>;
double WaitEventSince(const WaitGenericInputEvent& input, ReferenceDate since, long flags);
double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate since);
void WaitInputRelease(const WaitGenericInputEvent& input);
void FlushInputEvents(const WaitGenericInputEvent& input);
double InitInputTimer(const WaitGenericInputEvent& input);

class InputOutput {
public:
    void statusMousePosition(float& x, float& y) const;
    bool IsExperimentAborting() const;
    bool SupportAbortionThroughEscape() const;
    signed char statusKeyboard(long mask);
    QString whichInputPressed(const WaitGenericInputEvent& input);
};

}  // namespace tp
