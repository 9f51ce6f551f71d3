#pragma once
// The built-in psychometric fit of a performance data set with the bootstrap settings: the points
// with their binomial error bars, the fitted function, and the threshold and slope at the
// criterion with their spread, drawn from the fitted parameters' deviations.
//
// The fit works on a request taken from the data set and the pane on the main thread, so it reads
// nothing that the window may change meanwhile; its result is a new data set for the plot view.

#include "data/fitting/AnalysisSettings_p.h"
#include "data/fitting/FittingSettings_p.h"
#include "model/values/PropertyList.h"

#include <vector>

namespace tp {

class FitMonitor;
class FitRandom;

struct BuiltinFitRequest {
    QString type;
    Array x, y, n;  // n empty when the data set has no "N"
    bool hasN = false;
    QString xTitle, yTitle;
    // The fit record of the run that made the data set (see kRunFitKey), when it kept one.
    Dictionary runFit;
    bool hasRunFit = false;
    FitChoices choices;
    FitSettingCodes settings;
    unsigned seed = 0;
};

struct BuiltinFitResult {
    bool notXY = false;  // nothing done
    bool noTag = false;  // the function and direction name no model: the input loses its fit keys
    bool fitted = false;
    Dictionary dataSet;  // the points, their ranges and, when fitted, the fit, legend and markers
};

// Independent copies of what the fit reads.
BuiltinFitRequest builtinFitRequest(const Dictionary& dataSet, const FitChoices& choices,
                                    const FitSettingCodes& settings, unsigned seed);

// Runs the fit (on any thread; the monitor is read by the pipeline).
BuiltinFitResult builtinFitting(const BuiltinFitRequest& request, FitMonitor* monitor);

// The error bar of each level, in percent: 100 sqrt(p (1 - p) / n), or 100 sqrt(0.000999 / n) where
// that is 0.
std::vector<double> performanceSigmas(const Array& y, const Array& n);

// The threshold and slope at the criterion and their spreads over draws of the parameters.
struct CriterionEstimate {
    int draws = 0;  // successful draws; 0 when the criterion could not be solved
    double threshold = 0, thresholdSd = 0, slope = 0, slopeSd = 0;
};

// With a deviation, draws beta' then alpha' (single precision) until iterations draws were solved,
// within the pipeline's attempt budget; a criterion out of range ends the drawing at once. Without
// deviations, or without iterations, the one solution at (alpha, beta).
CriterionEstimate estimateCriterion(double alpha, double beta, double alphaSd, double betaSd,
                                    double chance, double miss, double criterion, long tag,
                                    int iterations, FitRandom& random);

// The legend's text; "Impossible to compute threshold & slope!" without a solved draw.
QString criterionEstimateLegend(double criterion, const CriterionEstimate& estimate);

}  // namespace tp
