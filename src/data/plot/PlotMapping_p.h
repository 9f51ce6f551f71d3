#pragma once
// The coordinate mapping of a cell and a range: the plot area leaves margins of EX on the left and
// EY below, half of them on the right and above; values map linearly, or on the compressive
// logarithmic scale log10(9t + 1), which keeps both ends of the range and spreads its low end.
// Nothing is clipped: values outside the range map outside the plot area.

#include "data/plot/DataGraph.h"

#include <QPointF>
#include <QRectF>

#include <cmath>

namespace tp {

struct PlotMapping {
    double left = 0, width = 0, bottom = 0, height = 0;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool xCompressed = false, yCompressed = false;

    // The plot area of a cell with the view's margins and scales, for a range (x, y, width, height).
    static PlotMapping of(const PlotSettings& settings, const QRectF& cell, const QRectF& range)
    {
        PlotMapping m;
        m.left = cell.x() + settings.edgeoffsetX;
        m.width = cell.width() - 1.5 * settings.edgeoffsetX;
        m.bottom = cell.y() + settings.edgeoffsetY;
        m.height = cell.height() - 1.5 * settings.edgeoffsetY;
        m.xMin = range.x();
        m.xMax = range.x() + range.width();
        m.yMin = range.y();
        m.yMax = range.y() + range.height();
        m.xCompressed = settings.xScale == 1;
        m.yCompressed = settings.yScale == 1;
        return m;
    }

    static double compress(double t, bool compressed) { return compressed ? std::log10(9 * t + 1) : t; }

    // The plot area as (left, bottom, width, height) in plot coordinates.
    QRectF area() const { return {left, bottom, width, height}; }
    double right() const { return left + width; }
    double top() const { return bottom + height; }
    double px(double v) const { return left + width * compress((v - xMin) / (xMax - xMin), xCompressed); }
    double py(double v) const { return bottom + height * compress((v - yMin) / (yMax - yMin), yCompressed); }
    QPointF map(double x, double y) const { return {px(x), py(y)}; }
};

}  // namespace tp
