#pragma once
// The axes every plot kind draws: lines through zero where the range holds it, arrow heads, tick
// marks with evenly spaced value labels (on the compressive scale too, where their positions are
// not evenly spaced), and the axis titles.

#include <QString>

#include <optional>

namespace tp {

struct PlotPass;

// The printf format of an axis' tick labels ("%0.<d>f"): a given format unchanged; integers for a
// title whose last word is "(%)" or whose first or last word is "#" (on the y axis only over 0 to
// 100); otherwise integers from 100 up, else as many decimals as the step between ticks needs. A
// single tick takes the whole range as its step.
QString tickLabelFormat(const QString& given, const QString& title, double min, double max, int ticks,
                        bool yAxis);

// The axes of the cell of the given number, once per pass outside split mode. The first argument
// has no effect. A tick count of 1 puts its one tick at the axis start; 0 draws none.
void plotXYAxes(PlotPass& pass, bool, double xMin, double xMax, double yMin, double yMax,
                const QString& xTitle, const QString& yTitle, int nbXTicks, int nbYTicks,
                const QString& xTickFormat, const QString& yTickFormat, std::optional<qint64> subview);

}  // namespace tp
