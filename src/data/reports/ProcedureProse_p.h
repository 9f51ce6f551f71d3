#pragma once
// What a report says of a procedure's trials: which inputs answer what, when an answer is right,
// and what the inter-stimulus interval separates. Each is written from the properties the run
// itself reads, so that a sentence says only what a trial does: a one-interval procedure has no
// intervals to separate, a discrimination shows its stimuli once and takes one of its answers, and
// a rule over variables names them as the experiment's variables, never as bare words.

#include "model/values/PropertyList.h"

#include <QSet>
#include <QString>

namespace tp {

// By "ProcedureName", the entries a procedure's template reads:
// - "ANSWERS": the inputs and what each one answers ("with the input 'y' for yes, 'n' for no or
//   'u' for unsure" for a yes/no, "with the inputs '1', '2' and '3'" for a discrimination);
// - "DECISION": the rule, as the template's sentence needs it: the inputs of a forced choice
//   ("'a', 'z'"), of an adjustment ("input 'u' for increase, ..."), when a yes is right ("the
//   variable <em>side</em> was above 0"), or the whole rule of a discrimination ("An answer was
//   correct when its input matched the figure on the plate");
// - "STIMULUSPARAMETERS": the variables the rule reads, in words;
// - "ISIBETWEEN": what the inter-stimulus interval separates, "Intervals" (the intervals of a
//   temporal forced choice), "StandardTest" (the standard and the test of a yes/no that pauses
//   between them) or "Trials" (an answer and the next trial's stimulus); none when it is 0.
// selection names what the run's selection stands for among the procedure's stimuli ("the figure
// on the plate"). The entries holding HTML join markupEntries.
void addProcedureProse(Dictionary& properties, const QString& selection, QSet<QString>& markupEntries);

// The words of a rule's side: "[SELECTION]" is the selection, a bracketed variable "the variable
// <em>x</em>", "YES" and "NO" the 1 and 0 the run reads them as, a number its digits, a quoted word
// the word, and an expression its text with its variables emphasised. HTML.
QString decisionSideWords(const QString& text, const QString& selection);

}  // namespace tp
