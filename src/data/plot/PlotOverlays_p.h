#pragma once
// What the plot kinds draw over their data: point symbols, line styles, weighted overlay series
// ("Subplots"), markers ("Markers"), legends ("Legends"), the box of best-fit values and the graph
// title. Each draws in a cell (x, y, w, h) with the view's margins EX and EY; a range is the
// rectangle (XMin, YMin, XMax - XMin, YMax - YMin) its values are mapped with.

#include "data/plot/SymbolBatch_p.h"
#include "model/values/PropertyList.h"

#include <QRectF>

#include <optional>
#include <span>

namespace tp {

class PlotPath;
struct PlotPass;
struct PlotSettings;

// A symbol in the current colour: shape "Square" or "Circle" (anything else draws nothing),
// filled for the fill word "Filled", outlined for any other.
void plotSymbol(PlotPass& pass, const QString& shape, double x, double y, double size, const QString& fill);
void plotSymbol(PlotPass& pass, const QString& shape, double x, double y, double size);
// The symbol of a style code: 4 filled square, 5 filled circle, 6 empty square, 7 empty circle;
// none for the other codes, which draw nothing.
std::optional<PlotSymbol> symbolOfStyle(long style);
void plotSymbolatX(PlotPass& pass, double x, double y, double size, long style);

// Line styles with the view's LineSize LS: 1 plain, 2 dashed (LS x 8 drawn, LS x 4 gap), 3 dotted
// (LS, LS); symbol styles change nothing; other codes log "Invalid Line Style: %d".
void setLineStyle(const PlotSettings& settings, long style, PlotPath& path);
// The word "Dotted" dashes the path 2 drawn, 2 gap; other words change nothing.
void setStyle(const QString& word, PlotPath& path);

// Series of "Type" "XY" whose points, weighted by their counts "N", are drawn more opaque the more
// trials back them; points with no count are left out.
void showSubplots(PlotPass& pass, const Value& series, const QRectF& cell, const QRectF& range);
// "SingleXY": a dotted line through the points raised to the range's minima, the point of index 1
// marked by a green dot and the markers' own legend; "MultipleXY": a symbol at each point inside
// the cell.
void showMarkers(PlotPass& pass, const Value& markers, const QRectF& cell, const QRectF& range);

// A legend at its own "Position".
void showLegends(PlotPass& pass, const Value& legend, const QRectF& cell);
// A legend at a position (0: its own), lines stacked downwards from an anchor, kept to the room
// beside a y axis drawn before it (its line and tick labels) and wrapped to it.
void showLegends(PlotPass& pass, const Value& legend, const QRectF& cell, long position);

// The box "Best-fit values for" the fit's name with one line per name of "ParamsName" (none: no
// box): values with two significant digits, their deviations when given, "*" after an estimate
// whose stability flag is clear, and "df" as an integer.
void showFitParams(PlotPass& pass, const Dictionary& fit, std::span<const double> values,
                   std::span<const double> deviations, std::span<const unsigned char> stabilities,
                   long position, const QRectF& cell);
// The same with the box's top-right corner at (x, y).
void showFitParams(PlotPass& pass, const Dictionary& fit, std::span<const double> values,
                   std::span<const double> deviations, std::span<const unsigned char> stabilities, double x,
                   double y);

void showTitleInRect(PlotPass& pass, const QRectF& cell);

}  // namespace tp
