/*
 * Starts the runner first, so that the stimuli, methods and editors started after it can register
 * with it.
 */
#include "app/shell/StartUp_p.h"

#include "editors/startup/EditorsStartUp.h"
#include "methods/startup/MethodsStartUp.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimuliStartUp.h"

namespace tp {

void startUpSubsystems()
{
    startUpRunner();
    startUpStimuli();
    startUpMethods();
    startUpEditors();
}

}  // namespace tp
