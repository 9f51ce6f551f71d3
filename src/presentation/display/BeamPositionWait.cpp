/*
 * Answers a beam position wait at once, without touching the display.
 */
#include "presentation/display/BeamPositionWait_p.h"

namespace tp {

int WaitVBLBeamPosition(DisplayID)
{
    return kNoBeamPosition;
}

}  // namespace tp
