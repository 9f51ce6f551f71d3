/*
 * Answers the run as an Experiment, or null when it isn't one.
 */
#include "runner/events/EventCreation.h"

#include "runner/experiment/Experiment.h"

namespace tp {

Experiment* EventCreation::experiment() const
{
    return dynamic_cast<Experiment*>(run);
}

}  // namespace tp
