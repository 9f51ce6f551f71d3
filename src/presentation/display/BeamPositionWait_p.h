#pragma once
// The refresh wait by the display's beam position. Linux reports no beam position, so the wait
// answers "unsupported" at once; the stimulus window's synchronisation mechanism then relies on
// buffer swaps with swap interval 1.

#include "presentation/display/DisplayBackend.h"

namespace tp {

inline constexpr int kNoBeamPosition = -1;

// Returns at once with kNoBeamPosition: there is no beam to poll.
int WaitVBLBeamPosition(DisplayID display);

}  // namespace tp
