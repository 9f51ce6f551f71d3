#include "app/shell/StartUp.h"

#include "methods/startup/MethodsStartUp.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimuliStartUp.h"

namespace tp {

void startUpSubsystems()
{
    startUpRunner();
    startUpStimuli();
    startUpMethods();
}

}  // namespace tp
