#pragma once
// The stimulus generation's one start-up entry, called once before the first run after the runner's
// (see app/shell/StartUp_p.h): the creators of its run-time stimuli in the runner's event factory.
// Calling it again changes nothing.

namespace tp {

void startUpStimuli();

}  // namespace tp
