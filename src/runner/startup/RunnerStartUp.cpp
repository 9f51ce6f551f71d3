#include "runner/startup/RunnerStartUp.h"

#include "presentation/loop/FrameLoop.h"
#include "runner/startup/EventCreators.h"

namespace tp {

void registerRunnerEvents()
{
    // The random-dot and element-field motions join here as their element sets land; until then the
    // frame loop reports their events' payloads as missing.
    registerElementSetUpdates(ElementSetUpdates{});
}

}  // namespace tp
