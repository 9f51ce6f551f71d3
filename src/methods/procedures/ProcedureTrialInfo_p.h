#pragma once
// What a procedure hands the presentation of one interval (or one whole trial): the fixation marks,
// the timing and envelope, the response settings and the background colour, filled by
// ProcedureEvent::setTrialInfo and passed by value.

#include "model/parameters/PresentationRecords.h"

namespace tp {

struct ProcedureTrialInfo {
    FixationInfo fixation;
    // The mark bit of the window's screen-clearing tag for the procedure's own screens (the
    // pre-stimulus delay): 2 draws the main fixation mark, 0 none. The frame loop reads the marks.
    long fixationTag = 0;
    TimingInfo timing;
    WaitGenericInputEvent input;
    const float* backColor = nullptr;  // red, green, blue, alpha; owned by the caller
};

}  // namespace tp
