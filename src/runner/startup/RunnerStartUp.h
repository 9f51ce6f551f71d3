#pragma once
// The runner's one start-up entry, called once before the first run in the order of the subsystems'
// levels (see app/shell/StartUp_p.h): the creators of its own event families in the event factory, and
// its per-frame updates of element sets in the frame loop. Calling it again changes nothing.

namespace tp {

void startUpRunner();

}  // namespace tp
