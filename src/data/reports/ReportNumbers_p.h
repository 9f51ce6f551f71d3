#pragma once
// How a report writes a number: with the digits that mean something. The sheets store numbers as
// they were formatted ("600.000000", "50."); a reader wants "600" and "50", and a figure derived by
// arithmetic (a field of view, the size of a pixel) rounded to what the display can show.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// The text a report writes for the value of an entry: a decimal number without trailing zeros or a
// bare point, rounded for the derived measures; a label that looks like a number (a version) and
// every other value as its text.
QString reportValueText(const QString& key, const Value& value);

// The numbers a template tests for one or none ("after each wrong response", "1 cycle per degree",
// a composition of no duration of its own) written without trailing zeros where they were stored
// as decimals ("1.0", "0."), so that the test reads them as the reader will.
void tidyTestedNumbers(Dictionary& properties);

// A decimal number's text without its trailing zeros and its point when nothing follows it; any
// other text unchanged.
QString tidyNumberText(const QString& text);

}  // namespace tp
