#include "presentation/display/BeamPositionWait.h"

namespace tp {

int WaitVBLBeamPosition(DisplayID)
{
    return kNoBeamPosition;
}

}  // namespace tp
