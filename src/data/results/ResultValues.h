#pragma once
// The small readings and makings shared by the result tree's builders: columns ({"Data": array}),
// data-set items, the colours and the capitalised names of the tables and plots.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp::results {

// The "Data" array of a column; an empty array when the value is no column or its data no array.
Array columnData(const Value& column);
// True when the value is a column whose "Data" is an array.
bool hasColumnData(const Value& column);
// A column holding the array.
Dictionary column(const Array& data);

// Each word with its first letter in capitals and the rest in small letters.
QString capitalized(const QString& text);

// The colour texts of the plots.
QString blue();
QString red();

// A new data-set item: {"ObjectType": "DataSet", "doPlot": NO}.
Dictionary newDataSet();

}  // namespace tp::results
