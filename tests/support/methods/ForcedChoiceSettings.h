#pragma once
// The properties of a forced-choice node for tests: two temporal intervals of the level "Contrast",
// 0.1 s apart, answered on the keyboard with "j" (first interval) or "k" (second). With
// answersAfterStimulus the answer is taken once both intervals are over, else also during them.

#include "model/values/PropertyList.h"

namespace tp::test {

inline Dictionary twoIntervalChoice(bool answersAfterStimulus)
{
    return Dictionary{{"ProcedureName", "nAFC"},
                      {"AFCType", "Temporal"},
                      {"AFCn", "2"},
                      {"NameLevel", "Contrast"},
                      {"ISI", "0.1"},
                      {"TempMod", "None"},
                      {"ResponseDevice", "Keyboard"},
                      {"IntervalInput", Array{"j", "k"}},
                      {"ResponsePostStimulus", answersAfterStimulus ? "Yes" : "No"}};
}

}  // namespace tp::test
