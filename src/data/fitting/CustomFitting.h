#pragma once
// The custom expression fit of a summary table: one column against one variable of the design,
// with the user's model and y transform, plotted with its error bars; and the helpers of the
// custom-fit group (the choices a table offers, the cleaning of a transform text, the order of
// value texts).
//
// The fit works on a request taken on the main thread, so it reads nothing that the window may
// change meanwhile; its result is a new data set for the plot view.

#include "data/fitting/FittingSettings_p.h"
#include "model/values/PropertyList.h"

#include <QStringList>

#include <optional>

namespace tp {

class FitMonitor;

// The tag of a custom fit, which no built-in function uses.
inline constexpr long kCustomFittingTag = 12;

// The transform's statements without comments, blank pieces and outer separators:
// "# Sensitivity instead of threshold\n1/y" gives "1/y".
QString cleanupFittedVariable(const QString& text);

// -1 when b's number is greater than a's, 1 when a's is greater, 0 otherwise.
int floatSort(const QString& a, const QString& b);

// The choices a summary table offers: the variables named in its "Variables" rows, in order of
// first appearance, and its columns other than "Condition", "Task" and "Variables".
struct CustomFitChoicesOfTable {
    QStringList variables;
    QStringList columns;
};
CustomFitChoicesOfTable customFitChoicesOf(const Dictionary& table);

struct CustomFitRequest {
    Dictionary table;  // an independent copy
    QString xVariable, yColumn, sigmaColumn, functionName, model, transform;
    FitSettingCodes settings;
    unsigned seed = 0;
};

struct CustomFitResult {
    std::optional<Dictionary> dataSet;  // none: nothing to plot (syntax error, fewer than 2 values)
    bool fitted = false;
};

CustomFitRequest customFitRequest(const Dictionary& table, const CustomFitRequest& choices);

// Runs the fit (on any thread: the expression stores and the fitter's workspace are per thread).
CustomFitResult customFitting(const CustomFitRequest& request, FitMonitor* monitor);

}  // namespace tp
