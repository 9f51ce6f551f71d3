#include "app/EventRegistration.h"

#include "runner/startup/RunnerStartUp.h"

namespace tp {

void registerRunTimeEvents()
{
    registerRunnerEvents();
}

}  // namespace tp
