#pragma once
// One drawing pass of the plot view: the graph being drawn and the canvas it draws on, handed to
// the axes, the plot kinds and the overlays.

#include "data/plot/DataGraph.h"
#include "data/plot/PlotCanvas_p.h"
#include "data/plot/PlotMapping_p.h"

#include <QRectF>

#include <vector>

namespace tp {

struct PlotPass {
    DataGraph& graph;
    PlotCanvas& canvas;
    // Each y axis drawn so far with its arrow head and tick labels, one box each (plot coordinates):
    // legends drawn over the plot afterwards keep to one side of it.
    std::vector<QRectF> yAxisColumns;

    const PlotSettings& settings() const { return graph.settings(); }
};

}  // namespace tp
