#pragma once
// One drawing pass of the plot view: the graph being drawn and the canvas it draws on, handed to
// the axes, the plot kinds and the overlays.

#include "data/plot/DataGraph.h"
#include "data/plot/PlotCanvas_p.h"
#include "data/plot/PlotMapping_p.h"

namespace tp {

struct PlotPass {
    DataGraph& graph;
    PlotCanvas& canvas;

    const PlotSettings& settings() const { return graph.settings(); }
};

}  // namespace tp
