#pragma once
// The properties of a staircase node for tests: level "Contrast" from 10 by absolute steps of 1, two
// correct answers step down and one wrong answer steps up, trough reversals from the first enter the
// estimate, and the given trough reversal ends the staircase.

#include "model/values/PropertyList.h"

namespace tp::test {

inline Dictionary twoDownOneUpStaircase(int lastReversal)
{
    return Dictionary{{"MethodName", "Staircase"},
                      {"NameLevel", "Contrast"},
                      {"StepSize", "Absolute"},
                      {"IncRate", "1"},
                      {"DecRateBeforeFirstReversal", "1"},
                      {"DecRateAfterFirstReversal", "1"},
                      {"NbGood", "2"},
                      {"NbWrong", "1"},
                      {"InitValue", "10"},
                      {"RangeValue", "0"},
                      {"FirstReversal", "1"},
                      {"LastReversal", QString::number(lastReversal)}};
}

}  // namespace tp::test
