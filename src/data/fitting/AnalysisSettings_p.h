#pragma once
// What the analysis window's panes hold, as one plain record: the window binds its controls to
// these fields and the analysis reads them at each call. Percentages are kept as the panes show
// them (0-100); the reaction-time bin width in milliseconds, the window in seconds.

#include <QString>
#include <QStringList>

namespace tp {

// The reaction-time window: a value v is inside when earliest <= v <= latest.
struct RTWindow {
    float earliest = 0.0f;
    float latest = 10.0f;
    bool contains(double v) const { return double(earliest) <= v && v <= double(latest); }
};

// The performance and reaction-time fits of the fitting pane.
struct FitChoices {
    QString xyFunction = QStringLiteral("Weibull");     // a family name (functionTag)
    QString xyDirection = QStringLiteral("Increasing");  // "Increasing" or "Decreasing"
    double missRate = 0.0;                                // percent
    double chanceLevel = 50.0;                            // percent
    double criterion = 75.0;                              // percent, as the field shows it
    double criterionStepper = 75.0;                       // the criterion's stepper, which the
                                                          // miss rate's bound leaves alone
    QString rtFunction = QStringLiteral("Weibull Distribution");
};

// The reversals used and the mean taken by the staircase and adjustment panes.
struct ReversalChoices {
    QString peakTroughReversals = QStringLiteral("Troughs");  // "Troughs", "Peaks", "Troughs & Peaks"
    QString meanComputation = QStringLiteral("Arithmetic");   // anything else is the geometric mean
    bool showReversals = true;
};

// The fit settings of the bootstrap group, as the pop-ups title them.
struct BootstrapChoices {
    QString method = QStringLiteral("Standard");  // "None", "Standard", "Parametric Bootstrap", ...
    int iterations = 200;
    QString goodnessOfFit = QStringLiteral("All");  // "R", "RMSE", "ReducedChiSquared", "Q", "All"
    QString precision = QStringLiteral("Standard Errors");  // or "95% CIs", "99% CIs"
    QString weighting = QStringLiteral("None");  // or "Standard Deviation", "Relative", "Poisson"
    bool stabilityCheck = false;
};

// The custom-fit group: the choices of the summary table shown, the function chosen in the pop-up
// (its title), the name field and the function's texts as the user typed them.
struct CustomFitChoices {
    QStringList xChoices, yChoices, sigmaChoices;
    QString xVariable, yVariable, sigmaVariable;
    QString selectedFunction = QStringLiteral("None");
    QString currentFunction;
    QString fExpression, yExpression;
    bool functionEditable = false;  // the name field and texts, for a user-defined function
    bool variablesEnabled = false;
};

struct AnalysisSettings {
    BootstrapChoices bootstrap;
    float binWidth = 50.0f;  // milliseconds
    RTWindow rtWindow;
    bool includePostStimulus = true;
    FitChoices fit;
    ReversalChoices staircase;
    ReversalChoices adjustment;  // its reversal choice is not used
    CustomFitChoices custom;
};

// The controls of the staircase and adjustment panes, as the sender of a settings change.
enum class AnalysisControl {
    StaircasePeakTroughReversals,
    StaircaseMeanComputation,
    StaircaseShowReversals,
    StaircaseShowOriginalEstimation,
    AdjustmentMeanComputation,
    AdjustmentShowReversals,
    AdjustmentShowOriginalEstimation,
    FittingMissRate,
    FittingChanceLevel,
    FittingCriterion,
    CustomFittingXVariables,
    CustomFittingYVariables,
    CustomFittingSigmaVariables,
    CustomFittingFunctions,
    CustomFittingCurrentFunction,
    CustomFittingFExpression,
    CustomFittingYExpression,
    Other,
};

}  // namespace tp
