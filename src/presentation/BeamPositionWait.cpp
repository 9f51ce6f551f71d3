/*
 * Answers kNoBeamPosition at once, whatever argument it is given.
 */
#include "presentation/BeamPositionWait.h"

namespace tp {

int WaitVBLBeamPosition(std::uint32_t)
{
    return kNoBeamPosition;
}

}  // namespace tp
