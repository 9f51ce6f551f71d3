#pragma once
// The run-time stimuli of the stimulus generation register their creators with the runner's event
// factory here, once at start-up.

namespace tp {

void registerStimulusEvents();

}  // namespace tp
