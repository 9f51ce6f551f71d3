#pragma once
// The user's own fit function, written in the expression language with declarations, reduced to
// what the fitter needs: one model program in which "$0;" stands for x and "$k;" for the k-th free
// parameter, the free parameters with their ranges, the fixed parameters, the output quantities
// and, on request, the change of variables that makes every bounded parameter an unbounded one.
//
// The text is cut into lines at ";" and line ends. In each line "#" starts a comment and
// "? name = expression" defines an output; what remains is a range declaration
// «a = 0 : 10» (a free parameter; "inf", "+inf" and "-inf" for open ends), a fixed parameter
// «c = 0.5», or a statement of the model.

#include "model/values/PropertyList.h"

namespace tp {

// Keys of the reduced function and of its entries.
inline constexpr const char* kReducedFunction = "Function";
inline constexpr const char* kReducedParams = "Params";
inline constexpr const char* kReducedOutputs = "Outputs";
inline constexpr const char* kReducedFixed = "Fixed";
inline constexpr const char* kReducedInversed = "Inversed";
inline constexpr const char* kEntryName = "VarName";
inline constexpr const char* kEntryExpression = "Expression";
inline constexpr const char* kEntryMinimum = "minValue";
inline constexpr const char* kEntryMaximum = "maxValue";

// {"Function": model program, "Params": [{"VarName", "minValue", "maxValue"}], "Outputs",
// "Fixed", "Inversed": [{"VarName", "Expression"}]}. With changeOfVariables, a parameter N with
// a bounded range becomes the free parameter "N_" (unbounded), N is computed from it in the model
// and listed in "Fixed" with that forward expression, and "Inversed" holds the expression that
// gives N_ from a value of N (evaluated with N_ holding that value). Pure; never fails.
Dictionary reduceCustomFunction(const QString& text, bool changeOfVariables);

}  // namespace tp
