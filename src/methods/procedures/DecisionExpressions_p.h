#pragma once
// Decision expressions: what counts as the right answer of a trial, written by the experimenter as
// property strings over the run's variables ("yes" or "no", a number, a bracketed variable, or an
// expression whose variables are bracketed). The yes/no procedure decides with them whether the
// signal was present, the discrimination procedure whether the chosen alternative was right; both
// report the variables the expressions used in the trial's decision record and combine their
// conditions by the same rule.
//
// A failed expression has the value not-a-number, so it never makes a condition hold (it is neither
// greater than 0 nor equal to anything); its error goes to the run log and stops the run after the
// trial. Everything runs on the run's thread: the expression language's store is cleared by every
// evaluation.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace tp {

class ProcedureEvent;
class RunServices;

// The run's variable that holds the alternative chosen in the trial.
inline constexpr QLatin1String kSelectionVariable("[SELECTION]");

// How the conditions of a decision combine: property text "&" (all must hold) or "|" (at least one).
namespace DecisionCombination {
constexpr long None = 0;
constexpr long All = 1;
constexpr long Any = 2;
}  // namespace DecisionCombination

// The combination a property text names; None for any other text.
long decisionCombination(const QString& text);

// The bracketed names of the variables a decision expression depends on, in the order the
// expression names them: the text itself for a single variable, none for a number or "yes"/"no".
QStringList listDecisionVariables(const QString& text, RunServices& run);

// The value of a decision expression for the current trial: 1 for "yes", 0 for "no" (any case,
// blanks around), a number as written, a variable's current value, or the expression evaluated
// with the variables' current values. A bare name stands for the variable of that name when the
// run has one. Not-a-number, with a run error, for a text without brackets around its variables,
// for the time, duration and selection variables, which do not belong to a decision, for a format
// a decision cannot use, and for an expression that fails to evaluate.
float evalDecisionExpression(const QString& text, ProcedureEvent& procedure);

// The decision record of one trial over the variables of the expressions, in order: each variable
// by its bracketed name, the method's value when the trial's variables hold it (the run's variable
// is then set to it, so the expressions see the method's level), else its current value; the
// selection variable as its text. A trial without a selection leaves "[SELECTION]" out and gives
// the procedure error 0x405, logged on the run log.
Dictionary decisionRecord(ProcedureEvent& procedure, const QStringList& expressions,
                          const std::optional<Dictionary>& trialVariables);

// Whether the conditions hold together under the combination. Any other combination writes the
// procedure's console error (procedureClass names it, e.g. "YesNoProcedure") and does not hold.
bool combineDecisionConditions(long combination, std::span<const bool> conditions, const char* procedureClass);

}  // namespace tp
