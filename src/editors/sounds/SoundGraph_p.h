#pragma once
// The spectrum or waveform of a generated sound on a plot view: one blue line with the axes and
// titles of the graph, or an empty plot when the graph has no points. The sound pane's tone
// generator and the synthesised-sound pane draw their graphs through it.

#include "model/values/PropertyList.h"
#include "stimuli/sounds/AudioStimulusModel.h"

namespace tp {

class DataGraph;

// The one data set of the graph: "Type" "XY", "X", "Y", "YMin", "YMax", "NbTicks" 5, "Color" blue,
// "Symbols" "Plain Line", "SymbolSize" 0.5.
Dictionary soundGraphDataSet(const AudioStimulusModel::PreviewGraph& graph);

// Clears the plot, then with points adds the data set and sets the axes: x from 0 to the graph's end,
// y between its extremes, 5 ticks each, linear scales.
void showSoundGraph(DataGraph& plot, const AudioStimulusModel::PreviewGraph& graph);

}  // namespace tp
