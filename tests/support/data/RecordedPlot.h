#pragma once
// A plot drawn onto a recording paint device of the same size: what was drawn reads back in plot
// units, y flipped with plotY(). With the default sizes of a single plot the plot area of a
// 400 x 300 view starts at (40, 40) and is 340 x 240.

#include "data/plot/DataGraph.h"
#include "data/plot/DataGraphDrawing.h"
#include "support/data/RecordingPaintDevice.h"

#include <QPainter>

#include <algorithm>

namespace tp::test {

// The plot area of a single plot with the default sizes on a 400 x 300 view.
inline constexpr double kPlotLeft = 40, kPlotBottom = 40, kPlotWidth = 340, kPlotHeight = 240;

struct RecordedPlot {
    explicit RecordedPlot(QSizeF size = QSizeF(400, 300)) : graph(QRectF(QPointF(0, 0), size)), device(size)
    {
        graph.resetData(false);
    }

    const RecordingPaintDevice& draw()
    {
        device.clear();
        QPainter painter(&device);
        DataGraphDrawing(graph).drawRect(painter);
        return device;
    }

    // Lines drawn from a to b (in plot coordinates, either direction), within a tolerance.
    int linesBetween(QPointF a, QPointF b, double tolerance = 0.01) const
    {
        const auto near = [&](QPointF device, QPointF plot) {
            return std::abs(device.x() - plot.x()) <= tolerance &&
                   std::abs(this->device.plotY(device.y()) - plot.y()) <= tolerance;
        };
        int count = 0;
        for (const DrawnItem& item : device.ofKind(DrawnItem::Kind::Line))
            if ((near(item.points[0], a) && near(item.points[1], b)) ||
                (near(item.points[0], b) && near(item.points[1], a)))
                ++count;
        return count;
    }
    std::vector<QString> textsDrawn() const
    {
        std::vector<QString> texts;
        for (const DrawnItem& item : device.texts())
            texts.push_back(item.text);
        return texts;
    }
    bool drewText(const QString& text) const { return device.text(text) != nullptr; }
    // Items that are not the white background.
    std::vector<DrawnItem> painted(DrawnItem::Kind kind) const
    {
        std::vector<DrawnItem> found;
        for (const DrawnItem& item : device.ofKind(kind))
            if (!(item.filled() && item.brush.color() == Qt::white))
                found.push_back(item);
        return found;
    }

    DataGraph graph;
    RecordingPaintDevice device;
};

}  // namespace tp::test
