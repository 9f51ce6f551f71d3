#pragma once
// A path as the plot view builds it: lines joining points in plot coordinates (origin bottom-left,
// y up), and the style it is stroked with. A move starts a new run of joined points. One path is
// kept per plot and cleared between uses, so its storage is reused within a drawing pass.

#include <QPointF>

#include <cstddef>
#include <vector>

namespace tp {

class PlotPath {
public:
    void moveTo(double x, double y)
    {
        starts.push_back(points.size());
        points.emplace_back(x, y);
    }
    // Without a current point the point starts a run.
    void lineTo(double x, double y)
    {
        if (starts.empty())
            starts.push_back(0);
        points.emplace_back(x, y);
    }
    void removeAllPoints()
    {
        points.clear();
        starts.clear();
    }
    bool isEmpty() const { return points.empty(); }
    void reserve(std::size_t count) { points.reserve(count); }

    // The runs of joined points: run i is [runStart(i), runEnd(i)).
    std::size_t runCount() const { return starts.size(); }
    std::size_t runStart(std::size_t i) const { return starts[i]; }
    std::size_t runEnd(std::size_t i) const { return i + 1 < starts.size() ? starts[i + 1] : points.size(); }
    const QPointF& point(std::size_t i) const { return points[i]; }

    // The stroke, always with butt caps: width (0 is the thinnest line the device draws), and dash
    // lengths in plot units (drawn, gap, ...; empty for a solid line) with their phase.
    double lineWidth = 1.0;
    std::vector<double> dashPattern;
    double dashPhase = 0.0;

private:
    std::vector<QPointF> points;
    std::vector<std::size_t> starts;
};

}  // namespace tp
