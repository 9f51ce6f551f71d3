/*
 * Registers the runner's events first, then the methods' and the stimuli's, in one start-up call.
 */
#include "app/EventRegistration.h"

#include "methods/trialmethods/MethodStartUp.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimulusRegistration.h"

namespace tp {

void registerRunTimeEvents()
{
    registerRunnerEvents();
    registerMethodEvents();
    registerStimulusEvents();
}

}  // namespace tp
