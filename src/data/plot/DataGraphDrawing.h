#pragma once
// The drawing pass of the plot view: the graph's list and settings drawn on any paint device, the
// view's bounds at the painter's origin, one plot unit to one unit of the painter. The widget's
// paint event, images, PDF documents and the printer all draw through it, so what is shown is what
// is saved.

#include <QByteArray>
#include <QImage>

class QPainter;
class QPrinter;

namespace tp {

class DataGraph;

class DataGraphDrawing {
public:
    explicit DataGraphDrawing(DataGraph& graph) : graph(graph) {}

    // The whole view: sizes updated, bounds filled white, then each data set by its "Type"
    // ("XY", "RT", "TrialHistory", "Function"; others are skipped).
    void drawRect(QPainter& painter);

    // The view drawn into an image of its bounds' size (white where nothing is drawn).
    QImage image();
    // A one-page PDF document of the bounds' size in points; empty when it cannot be made.
    QByteArray pdfData();
    // The view on one page of the printer, at its size in points, shrunk to the printable area
    // when larger; false when the printer cannot be painted on.
    bool print(QPrinter& printer);

private:
    DataGraph& graph;
};

}  // namespace tp
