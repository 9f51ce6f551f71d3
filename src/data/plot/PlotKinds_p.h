#pragma once
// The four kinds of plot a data set's "Type" selects: "XY" points or lines with error bars and an
// optional fitted curve, "RT" reaction-time histograms with a fitted distribution, "TrialHistory"
// the level of each trial, and "Function" a named built-in function drawn from given parameters.

#include "model/values/PropertyList.h"

#include <QRectF>

namespace tp {

class DataGraph;
struct PlotPass;

// The ranges, axis titles and tick counts a data set is drawn with: the view's under custom axes
// (an "RT" set keeps y from 0 to 1), otherwise its own. A range with equal ends is widened by 1 on
// each side.
struct PlotRanges {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    QString xTitle, yTitle;
    int xTicks = 11, yTicks = 11;

    // Data are drawn only within finite ranges; the axes are drawn either way.
    bool finite() const;
    QRectF rect() const { return QRectF(xMin, yMin, xMax - xMin, yMax - yMin); }
};
PlotRanges takeRanges(const DataGraph& graph, const Dictionary& dataSet);

void drawXYPlot(PlotPass& pass, const Dictionary& dataSet);
void drawHistoPlot(PlotPass& pass, const Dictionary& dataSet);
void drawThresholdHistoryPlot(PlotPass& pass, const Dictionary& dataSet);
void drawFunctionPlot(PlotPass& pass, const Dictionary& dataSet);

}  // namespace tp
