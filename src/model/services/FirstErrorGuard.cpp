/*
 * Compares the run's error state at the guard's construction and destruction, and marks the
 * event's node only when the error appeared in between.
 */
#include "model/services/FirstErrorGuard.h"

#include "model/services/RunServices.h"
#include "model/tree/SimpleTreeNode.h"

namespace tp {

void markNodeInvalid(EventContext& event)
{
    if (SimpleNodeData* data = simpleNodeData(event.getEventNode()))
        data->setIsValid(-3);
}

FirstErrorGuard::FirstErrorGuard(EventContext& event)
    : event(event), run(event.runContext()), hadError(run && run->IsError())
{
}

FirstErrorGuard::~FirstErrorGuard()
{
    if (run && !hadError && run->IsError())
        markNodeInvalid(event);
}

}  // namespace tp
