#pragma once
// The expression language: statements separated by ";", assignments, constants, environment
// variables (identifiers beginning with "_"), arithmetic, comparisons (< > ≤ ≥ ≈ ≠), & and |,
// and the functions of ExpressionFunctions.h, over single-precision numbers.
//
// Variables and the error state belong to the calling thread: evaluations on different threads
// never see each other's variables. Errors are answered as codes; nothing throws.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// Texts of error codes 1 to 16 (code n is entry n - 1).
extern const char* const ErrMsgs[16];

// Evaluates text (changed in place: A to Z become a to z). Answers 0 with the value of the last
// statement in value, -1 when the last statement assigned or the text holds no statement, or the
// error code (1 to 16). clearVariables empties the variable store first.
int EvaluateExpression(char* text, float* value, short clearVariables);

// Message of the last error, or a null string when there is none or context is -1 (which clears
// it). The per-pixel callers pass their lighting mode as context; scalar callers pass 0.
QString EvaluationError(long context);
void setEvaluationError(int code);

// Used variables as name -> value, and their names in slot order.
Dictionary VariablesExpression();
Array VariablesExpressionList();
// Address of a variable's value, valid until the variable is removed or re-assigned; or null.
float* GetVariablesExpression(const char* name);
void ClearAllVars();
// 1 after removing the variable, 0 when there is none.
int ClearVar(const char* name);

// 1 when text is a valid expression or list of statements, 0 otherwise.
int checkExpressionSyntax(const QString& text);

// Console driver: evaluates its joined arguments once, or reads lines from standard input.
int mainold(int argc, char** argv);

}  // namespace tp
