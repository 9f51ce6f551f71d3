#pragma once
// What an experiment skeleton filled with its sheets' defaults still lacks to run as the wizard made
// it: a value for every variable the skeleton names that no event of it declares; a condition block
// for the conditions group; the stimulus each condition shows in the binding group; stimuli that show
// something where the sheets leave a placeholder (a text list's text, a custom stimulus's program,
// the shape a sampled-shape set samples, the dot a random-dot set draws); and a method that ends in
// a time fit for a first try. Main thread only.

#include "model/tree/TreeNode.h"

#include <QString>
#include <QStringList>

namespace tp {

struct WizardChoices;

// The nodes of a skeleton that its completion reads; none where the choices made none.
struct WizardSkeleton {
    TreeNode::Ptr experiment;
    TreeNode::Ptr conditions;
    TreeNode::Ptr procedure;
    TreeNode::Ptr binding;
    TreeNode::Ptr stimulus;
    // The procedure's kind ("nAFC", "Yes/No", "Disc", "Adjust"), empty without a procedure.
    QString procedureKind;
};

// The names of the two conditions of the conditions group, in their order.
QStringList wizardConditionNames();

// The variable the conditions group sets: the first of the independent and the dependent variable
// that no event of the skeleton declares itself (a method or an adjustment declares its level), or
// "condition" with a number when both are declared.
QString wizardConditionVariable(const WizardChoices& choices, const QString& procedureKind);

// Puts one text into a text event's list, in the event's own position, colour and font.
void setSingleText(const TreeNode::Ptr& textEvent, const QString& text);

void completeWizardSkeleton(const WizardSkeleton& skeleton, const WizardChoices& choices);

// A skeleton's method, filled with its sheet's defaults, set to be tried rather than to measure: its
// trials last about a minute where the sheet's counts are a measurement's (400 trials of constant
// stimuli, 110 of the Bayesian method); its constant stimuli are fitted with a Weibull, and its
// staircase ends at its upper bound.
void setSkeletonMethod(const TreeNode::Ptr& method);

// The designer log's hint on what the skeleton's method presents, in the method's own settings: the
// staircase's start, the constant stimuli's levels and trials, the Bayesian method's levels, grid and
// trials. variable is the method's level variable, title the method's event.
QString wizardMethodHint(const TreeNode::Ptr& method, const QString& variable, const QString& title);

}  // namespace tp
