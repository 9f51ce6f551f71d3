#pragma once
// Numbers as the windows show them: what is no finite number is said in a word, never printed as
// "nan" or "-inf", which a reader would take for a value.

#include <QString>

namespace tp {

// The word for a value that is no finite number: "undefined" (not a number), "infinite" or
// "minus infinite"; an empty string for a finite value.
QString nonFiniteWord(double value);

// The value with the decimals given ("%.*f"), or its word when it is no finite number.
QString fixedOrWord(double value, int decimals);

}  // namespace tp
