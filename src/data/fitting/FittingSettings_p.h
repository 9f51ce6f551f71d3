#pragma once
// The fit settings of the fitting pane as the pipelines take them (codes read from the pop-ups'
// titles), the progress a threaded fit expects, and the constraints between the pane's three
// percentage fields.

#include "data/fitting/AnalysisSettings_p.h"
#include "model/values/PropertyList.h"

namespace tp {

// The codes of the bootstrap group's settings (see builtinfitDataSet): method 0 means no fit.
struct FitSettingCodes {
    long method = 1;
    int iterations = 0;
    long goodnessBits = 0;
    long precision = 0;
    long weighting = 0;
    bool stability = false;
};

// The settings a fit reads. A fit that is not threaded uses only the method, as 0 for "None" and 1
// for any other title; everything else is 0 (and no stability check).
FitSettingCodes fitSettingCodes(const BootstrapChoices& choices, bool threaded);

// The steps a threaded fit reports: the iterations, again for "Parametric Bootstrap", and again
// with the stability check.
int fittingProgressMaximum(const BootstrapChoices& choices);

// Which percentage control a value comes from (field or stepper alike).
enum class PercentControl { MissRate, ChanceLevel, Criterion, Other };

// A value entered in one of the percentage controls, with what the others then show: the miss rate
// leaves room for the chance level, the criterion stays between them. A miss rate that pushes the
// criterion down bounds the criterion field by 99 - miss rate and leaves its stepper where it was.
void constrainPercentages(FitChoices& choices, PercentControl sender, double value);

// The fitting pane's choices set to those of a run's own fit ("FittingFunction", "Miss Rate",
// "Chance Level" and "Criterion", proportions as the data file holds them), so that a refit starts
// where the run's fit stood; the choices as they were when the fit names no psychometric function.
FitChoices runsFitChoices(const Dictionary& fitting, const FitChoices& shown);

// A plot's range of one value only opened out so that the plot has height: -1 to 1 around 0,
// half the value's size either way otherwise. A range that is not flat stays.
void widenFlatRange(float& low, float& high);

}  // namespace tp
