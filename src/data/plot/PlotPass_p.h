#pragma once
// One drawing pass of the plot view: the graph being drawn and the canvas it draws on, handed to
// the axes, the plot kinds and the overlays.

#include "data/plot/DataGraph.h"
#include "data/plot/PlotCanvas_p.h"
#include "data/plot/PlotMapping_p.h"

#include "data/plot/PlotPath_p.h"

#include <QLineF>
#include <QRectF>

#include <vector>

namespace tp {

struct PlotPass {
    DataGraph& graph;
    PlotCanvas& canvas;
    // Each y axis drawn so far with its arrow head and tick labels, one box each (plot coordinates):
    // legends drawn over the plot afterwards keep to one side of it.
    std::vector<QRectF> yAxisColumns;
    // What the data sets drew so far inside their plot areas (plot coordinates): the lines of their
    // curves and tracks, and the boxes of their points and of the fit boxes and legends already
    // placed. A legend is moved to another corner of its cell where its own crosses any of them.
    std::vector<QLineF> drawnLines;
    std::vector<QRectF> drawnBoxes;

    const PlotSettings& settings() const { return graph.settings(); }

    // The segments of a path stroked within the area, as far as they lie in it.
    void noteDrawnPath(const PlotPath& path, const QRectF& area)
    {
        for (std::size_t run = 0; run < path.runCount(); ++run)
            for (std::size_t i = path.runStart(run) + 1; i < path.runEnd(run); ++i) {
                const QLineF line(path.point(i - 1), path.point(i));
                if (area.contains(line.p1()) || area.contains(line.p2()) || crossesBox(line, area))
                    drawnLines.push_back(line);
            }
    }
    // Symbols of the size at the centres.
    void noteDrawnPoints(const std::vector<QPointF>& centres, double size)
    {
        for (const QPointF& centre : centres)
            drawnBoxes.emplace_back(centre.x() - size / 2, centre.y() - size / 2, size, size);
    }
    // Whether a box crosses anything drawn so far.
    bool crossesDrawn(const QRectF& box) const
    {
        for (const QRectF& drawn : drawnBoxes)
            if (drawn.intersects(box))
                return true;
        for (const QLineF& line : drawnLines)
            if (box.contains(line.p1()) || box.contains(line.p2()) || crossesBox(line, box))
                return true;
        return false;
    }

private:
    static bool crossesBox(const QLineF& line, const QRectF& box)
    {
        const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
        for (int i = 0; i < 4; ++i)
            if (line.intersects(QLineF(corners[i], corners[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection)
                return true;
        return false;
    }
};

}  // namespace tp
