/*
 * Converts a computed spectrum or waveform into a plot data set and draws it as one curve. The
 * same extremes go into the data set and the axes, so both describe one range.
 */
#include "editors/sounds/SoundGraph_p.h"

#include "data/plot/DataGraph.h"
#include "model/values/ValueStrings.h"

#include <QColor>

namespace tp {

Dictionary soundGraphDataSet(const AudioStimulusModel::PreviewGraph& graph)
{
    Array x, y;
    x.reserve(qsizetype(graph.x.size()));
    y.reserve(qsizetype(graph.y.size()));
    for (float value : graph.x)
        x.append(value);
    for (float value : graph.y)
        y.append(value);
    return Dictionary{{"Type", "XY"},
                      {"X", x},
                      {"Y", y},
                      {"YMin", graph.yMin},
                      {"YMax", graph.yMax},
                      {"NbTicks", 5},
                      {"Color", setStringfromColor(QColor(Qt::blue))},
                      {"Symbols", "Plain Line"},
                      {"SymbolSize", 0.5}};
}

void showSoundGraph(DataGraph& plot, const AudioStimulusModel::PreviewGraph& graph)
{
    // Clearing comes before the test for points, so a graph without any leaves an empty plot
    // rather than the previous curve.
    plot.resetData();
    if (!graph.hasPoints())
        return;
    plot.addData(soundGraphDataSet(graph));
    plot.setAxesAndLabelsWithXTitle(graph.xTitle, graph.yTitle, 0.0, graph.xMax, graph.yMin, graph.yMax, 5, 5, 0, 0);
}

}  // namespace tp
