#pragma once
// Where the plot view's drawing meets QPainter. The drawing pass works in plot coordinates (origin
// at the bottom-left of the view's bounds, y up, text placed by the lower-left corner of its box);
// this class converts them to the painter's (y down) and keeps the current colour, which strokes,
// fills and symbols use and which only a colour that is given replaces. Font sizes are in plot
// units whatever the device's resolution. A long line is drawn with the least and greatest point
// of each device pixel column joined, which keeps its drawn shape; points that are not finite are
// left out.

#include "data/plot/PlotPath_p.h"
#include "data/plot/SymbolBatch_p.h"
#include "model/values/ValueStrings.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

namespace tp {

class PlotCanvas {
public:
    PlotCanvas(QPainter& painter, const QRectF& bounds);

    QPointF toDevice(double x, double y) const { return {x - left, top - y}; }

    // None leaves the current colour in force.
    void setColour(const std::optional<RGBAColor>& colour);
    void setColour(const QColor& colour);
    const QColor& colour() const { return current; }

    // The whole bounds in white, which becomes the current colour.
    void fillBounds();

    void stroke(const PlotPath& path);
    // A stroke cut to a rectangle of plot coordinates (its x, y the lower-left corner), so that a
    // curve leaving the plot area stops at its edge instead of crossing the axes or another subplot.
    void strokeClipped(const PlotPath& path, const QRectF& area);
    // Each run closed, filled and its outline stroked.
    void fillAndStroke(const PlotPath& path);
    // One segment in the path's style.
    void strokeLine(QPointF from, QPointF to, const PlotPath& style);
    void fillPolygon(const QPointF* points, int count);

    // Symbols: the square (x - s/2, y - s/2, s, s) and the oval inscribed in it, filled or outlined
    // with a line of width 1.
    void fillSquare(double x, double y, double size);
    void strokeSquare(double x, double y, double size);
    void fillCircle(double x, double y, double size);
    void strokeCircle(double x, double y, double size);
    void drawSymbol(PlotSymbol symbol, double x, double y, double size);
    // Many symbols of one shape and size: on a painter that paints pixels composed in one batch
    // (SymbolBatch), on any other drawn one by one.
    void drawSymbols(PlotSymbol symbol, const std::vector<QPointF>& centres, double size);

    // A font by family name (resolved by the font system's substitution); a size of 0 or less is
    // the default size, 12.
    QFont font(const QString& family, double size, bool bold = false, bool italic = false) const;
    // Width of the widest line, and the height of all lines.
    QSizeF textSize(const QString& text, const QFont& font) const;
    // Text whose box has its lower-left corner at (x, y); lines below each other.
    void drawText(const QString& text, const QFont& font, const QColor& colour, double x, double y);
    // The same turned a quarter up (reading upwards) about the pivot, the box's corner given
    // relative to the pivot before the turn.
    void drawTextTurnedUp(const QString& text, const QFont& font, const QColor& colour, QPointF pivot,
                          double x, double y);

private:
    enum class Tool { None, Stroke, Fill, FillAndStroke };
    void use(Tool tool, const PlotPath* style = nullptr);
    QPen strokePen(const PlotPath& style) const;
    void drawTextLines(const QString& text, const QFont& font, const QColor& colour, double x, double y,
                       bool turned);
    // The runs of the path in device coordinates, split where a point is not finite; lines are
    // thinned to the extremes of each pixel column, outlines of shapes kept whole.
    template <typename Draw> void forEachRun(const PlotPath& path, bool thin, Draw&& draw);
    void thinByColumn(const std::vector<QPointF>& in, std::vector<QPointF>& out) const;

    QPainter& painter;
    QRectF bounds;
    double left;
    double top;
    double columnsPerUnit;
    double dotsPerInch;
    QColor current = Qt::black;
    Tool tool = Tool::None;
    std::vector<QPointF> run;
    std::vector<QPointF> thinned;
    SymbolBatch batch;
};

}  // namespace tp
