#pragma once
// The condition order that a run of a trial design follows, read from the design's properties as the
// run reads them, so that what is written of a run (its report) tells what the run does.

#include "model/values/PropertyList.h"

namespace tp {

// The run's condition order: 1 the conditions in the order listed, 2 in one random order for every
// repeat, 3 in a new random order at each repeat (each condition's trials together: blocks), 4 a
// trial of each condition in turn, 5 each trial's condition drawn at random (the conditions mixed),
// 0 none (the design yields no trial). The stored order, except that one condition taken in the
// order listed with its trials in random order is mixed at random, which takes its trials as listed.
long runConditionOrder(const Dictionary& designProperties);

// Whether the run mixes the trials of its conditions (orders 4 and 5) rather than taking them in
// blocks.
inline bool mixesConditions(long conditionOrder)
{
    return conditionOrder == 4 || conditionOrder == 5;
}

}  // namespace tp
