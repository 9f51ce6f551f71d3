#pragma once
// The small readings and makings shared by the result tree's builders: columns ({"Data": array}),
// data-set items, the colours and the capitalised names of the tables and plots.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp::results {

// The name of the trial-index column, and the text of a cell without a value.
inline const QString kTrialIndex = QStringLiteral("Trial Index");
inline const QString kNA = QStringLiteral("NA");

// The "Data" array of a column; an empty array when the value is no column or its data no array.
Array columnData(const Value& column);
// True when the value is a column whose "Data" is an array.
bool hasColumnData(const Value& column);
// A column holding the array.
Dictionary column(const Array& data);
// The value of key in each entry of an array of dictionaries, in order (a fit's parameter entries).
Array valuesOfKey(const Array& entries, const char* key);

// Each word with its first letter in capitals and the rest in small letters.
QString capitalized(const QString& text);

// The colour texts of the plots.
QString blue();
QString red();

// A new data-set item: {"ObjectType": "DataSet", "doPlot": NO}.
Dictionary newDataSet();

}  // namespace tp::results
