#pragma once
// What the plot view shows: its ordered list of data-set dictionaries, its axes and style settings,
// the subplot grid and the sizing rules. The list keeps the callers' own dictionaries (the view
// writes "Subplot" into them). Coordinates are the plot's: origin at the bottom-left of the
// bounds, y growing upwards. Drawing reads all of this (DataGraphDrawing); nothing here draws.
// Main thread only.

#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <QRectF>

#include <cstdint>
#include <optional>

namespace tp {

// The axes and style fields. A colour that is none is not applied when drawing, so the colour set
// before (usually the data set's own "Color") stays in force.
struct PlotSettings {
    bool CustomAxes = false;  // ranges, titles and tick counts from here instead of each data set
    QString XTitle;
    QString YTitle;
    double xMin = 0, xMax = 0, xTicks = 0;
    double yMin = 0, yMax = 0, yTicks = 0;
    long xScale = 0, yScale = 0;  // 1: the compressive logarithmic scale; anything else linear
    double edgeoffsetX = 0, edgeoffsetY = 0;  // margins of a cell
    double fontsize = 0;                      // legends and fit boxes
    double arrowsize = 0;
    QString Title;  // null: no title
    long TitlePosition = 0;
    double TitleSize = 0;
    long LegendPosition = 0;
    double xlabelsize = 0, ylabelsize = 0;  // axis titles
    double xticksize = 0, yticksize = 0;    // tick labels
    std::optional<RGBAColor> LineColor;
    long LineShape = 0;
    double LineSize = 0;
    std::optional<RGBAColor> SymbolColor;
    long SymbolShape = 0;
    double SymbolSize = 0;
};

class DataGraph {
public:
    explicit DataGraph(const QRectF& bounds = QRectF());

    // The view's bounds: the whole drawing, and what the cells divide.
    QRectF bounds() const { return viewBounds; }
    void setBounds(const QRectF& bounds) { viewBounds = bounds; }

    // Custom axes off, an empty list, a 1 x 1 grid; split mode and the style are kept.
    void resetData();
    // As resetData, then the default sizes, then split mode as given.
    void resetData(bool split);
    // Keeps the dictionary itself: in split mode it is numbered and the grid grows (a column when
    // rows >= columns, else a row); "Subplot" is written with its number, 0 outside split mode.
    void addData(const Dictionary& dataSet);

    // False, changing nothing, for an empty range. Otherwise custom axes from these values; a tick
    // count of 0 keeps the previous one; the default sizes, shrunk to a quarter of a small cell.
    bool setAxesAndLabelsWithXTitle(const QString& xTitle, const QString& yTitle, double xMin,
                                    double xMax, double yMin, double yMax, int xTicks, int yTicks,
                                    long xScale, long yScale);
    // A graph style ("Title", "TitlePosition", ..., "SymbolColor"): custom axes on, every field set
    // (the ranges only when both are non-empty), then the margins derived from the font sizes.
    bool setGraphProperties(const Dictionary& properties);
    void resetAxesAndLabels() { fields.CustomAxes = false; }
    void setCurrentPlotTo(const QString& type) { currentplotType = type; }

    // The cell of a data set's number: the whole bounds outside split mode, otherwise the grid cell
    // (1 at the bottom left, numbered left to right, then upwards); no number gives the cell at the
    // bounds' origin, and so does 0, which logs "Error: plotindex == 0!".
    QRectF boundsForSubview(std::optional<qint64> number) const;
    void setDefaultSizes();
    // At the start of each drawing pass: the default sizes when a margin is 0, then in split mode
    // margins, font size and arrows from the cell size.
    void updateSizes();

    const Array& dataSets() const { return list; }
    const PlotSettings& settings() const { return fields; }
    PlotSettings& settings() { return fields; }
    QString currentPlotType() const { return currentplotType; }
    bool isSplitView() const { return splitview; }
    std::uint32_t rows() const { return gridRows; }
    std::uint32_t columns() const { return gridColumns; }
    std::uint32_t nbviews() const { return numbered; }

    // Set once the axes of a drawing pass are drawn: outside split mode only the first data set of a
    // pass gets axes.
    bool axesAlreadyPlotted() const { return AxesAlreadyPlotted; }
    void setAxesAlreadyPlotted(bool plotted) { AxesAlreadyPlotted = plotted; }

private:
    void shrinkForSmallCells(double width, double height);

    QRectF viewBounds;
    Array list;
    PlotSettings fields;
    bool AxesAlreadyPlotted = false;
    QString currentplotType;
    bool splitview = false;
    std::uint32_t gridRows = 1;
    std::uint32_t gridColumns = 1;
    std::uint32_t numbered = 0;
};

}  // namespace tp
