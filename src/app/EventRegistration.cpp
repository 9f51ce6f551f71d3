#include "app/EventRegistration.h"

#include "methods/methods/MethodStartUp.h"
#include "runner/startup/RunnerStartUp.h"

namespace tp {

void registerRunTimeEvents()
{
    registerRunnerEvents();
    registerMethodEvents();
}

}  // namespace tp
