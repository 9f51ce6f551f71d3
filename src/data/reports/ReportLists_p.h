#pragma once
// The HTML of an array property in a report: the parameter list of an expression stimulus and the
// conditions of a trial design become list items; any other array gives its bare list frame.
// Every name and value is escaped.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// The unit written after a parameter's value: "deg", "cpd", "rad", the unit name itself, or none.
QString unitLabel(const QString& unitName);

// The list of the array under key. "BlockDesign" sets nbConditions to the number of conditions of
// its blocks: the product of their variables' value counts, summed over the blocks.
QString renderArrayValue(const QString& key, const Array& array, int& nbConditions);

}  // namespace tp
