#pragma once
// The properties of a constant-stimuli node for tests: level "Contrast" with uniform spacing, fitted
// with a logistic of the direction the scores take, chance level 50 %, no misses, criterion 75 %.

#include "model/values/PropertyList.h"

namespace tp::test {

inline Dictionary uniformConstantStimuli(int nbLevels, const QString& minLevel, const QString& maxLevel,
                                         int trialsLevel)
{
    return Dictionary{{"MethodName", "Constant Stimuli"},
                      {"NameLevel", "Contrast"},
                      {"SelectionLevel", "Uniform"},
                      {"NbLevels", QString::number(nbLevels)},
                      {"MinLevel", minLevel},
                      {"MaxLevel", maxLevel},
                      {"TrialsLevel", QString::number(trialsLevel)},
                      {"FittingName", "Logistic"},
                      {"FittingDirection", ""},
                      {"ChanceLevel", "50"},
                      {"MissRate", "0"},
                      {"Criterion", "75"}};
}

}  // namespace tp::test
