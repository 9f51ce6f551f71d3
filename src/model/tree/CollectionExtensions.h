#pragma once
// Small operations over the value model's arrays that the tree, the designer and the analysis
// window share. Deep copies are Array::deepMutableCopy and Dictionary::deepMutableCopy.

#include "model/values/PropertyList.h"

#include <QList>

#include <compare>
#include <optional>

namespace tp {

// True when the very object is in the array: the same container, not an equal one.
bool containsObjectIdenticalTo(const Array& array, const Value& object);

// Orders two values the way their own kinds compare: numbers by value, strings literally, dates by
// time. Values of kinds that do not compare with each other give nullopt.
std::optional<std::partial_ordering> compareValues(const Value& a, const Value& b);

// The largest (smallest) element; of equal ones the first. A null value for an empty array.
// Elements that do not compare with the one found so far are passed over.
Value maximumValue(const Array& array);
Value minimumValue(const Array& array);

// Inserts the objects one after another from index on, keeping their order. An index beyond the
// end inserts nothing and answers false.
bool insertObjectsFromArray(Array& array, const Array& objects, qsizetype index);

// Moves the elements at the indexes (in index order; repeats and indexes outside the array are
// passed over) to stand where the element at row stood before the move, or at the end for a row at
// or past it: the reordering of table rows dropped above a row. False, with nothing moved, for a
// row below 0.
bool moveObjectsToRow(Array& array, const QList<int>& indexes, int row);

}  // namespace tp
