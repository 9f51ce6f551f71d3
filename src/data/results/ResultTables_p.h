#pragma once
// The result tables of a session, shown beside its groups: {"Name", "Data": name -> column}, made
// from the root tables the groups collected and from the events table. "Trials" holds one row per
// trial of the session (trial numbers of later tables continue those of earlier ones, short
// columns filled with "NA"), "Fitting" the values of fitted functions, and each summary table its
// own rows; "Independent Variables", "Fitting", "RT Statistics" and "Trials" come first.

#include "model/values/PropertyList.h"

namespace tp {

// Appends the value to the column key of the table (all elements of an array, else the value
// itself), creating the column when missing; the column's element count afterwards.
qsizetype addToRootData(Dictionary table, const Value& value, const QString& key);

// The tables made from the collected root tables, in order, and the events table.
Array makeResultTables(const Array& collected, const Dictionary& reports);

}  // namespace tp
