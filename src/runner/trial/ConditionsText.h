#pragma once
// Conditions of a trial list (a trial design's trials, a method's instances) written for a log line
// a user reads: each condition's name with the values it sets, rather than the entries' property-list
// text.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// "Condition 1 ([side] = 0), Condition 2 ([side] = 1)": each entry's "ConditionName" (or its place,
// "#2", without one) with its other keys and values; an entry of no value is its name alone.
QString conditionsText(const Array& list);

}  // namespace tp
