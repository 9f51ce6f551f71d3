#pragma once
// What a stimulus preview shows for a value that only a run knows. A property written as a user
// variable without a default ("[Contrast]"), alone or in an expression, evaluates to 0 outside a
// run: a contrast of 0 draws nothing but the background. The preview takes a stand-in instead,
// written into the text as the variable's default ("[Contrast:20]"): the value the experiment starts
// the variable with when the designer knows one, else the sheet's default strength for a strength,
// else 0 as before; and it says in words which variables it stood in for and with what.

#include "editors/base/DesignerServices.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tp {

struct RunTimeStandIn {
    QString variable;  // as written, without brackets
    QString value;     // the number the preview uses
    QString source;    // where that number comes from, in words; empty for the plain 0
    bool strength = false;  // the variable is part of the stimulus's strength
};

// The value the experiment starts a variable with, when it says.
using VariableStartLookup = std::function<std::optional<VariableStart>(const QString& name)>;

// Writes a stand-in into every text of the preview's properties that names a user variable without
// a default (system variables, named in systemVariables, and the position and duration, which a
// still preview does not draw, are left alone); answers the stand-ins in the order the variables
// were first met. The properties must be the preview's own copy.
std::vector<RunTimeStandIn> standInRunTimeValues(Dictionary& properties, const VariableStartLookup& startOf,
                                                 const QStringList& systemVariables);

// "Contrast is set at run time: shown at 20, where 'Staircase' starts." one line for each; empty
// without stand-ins.
QString runTimeStandInsText(const std::vector<RunTimeStandIn>& standIns);

// Whether a stand-in is part of the strength: the preview's overflow then speaks of the stand-in,
// not of any strength the run will use.
bool standsInForStrength(const std::vector<RunTimeStandIn>& standIns);

}  // namespace tp
