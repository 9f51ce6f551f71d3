/*
 * Holds the state that a drawing pass reads: the data sets, the settings, and a grid that grows as
 * sets arrive in split mode. Sizes come from two directions: the setters write them when the
 * caller configures the plot, and updateSizes corrects them when a pass begins. Cells are never
 * stored; boundsForSubview works them out from the current bounds and grid on request, so a resize
 * or a newly added set moves the earlier subplots too. Call resetData before the axes or style,
 * because it switches custom axes off.
 */
#include "data/plot/DataGraph.h"

#include "data/plot/PlotNames.h"
#include "model/files/Log.h"

#include <algorithm>
#include <cmath>

namespace tp {

DataGraph::DataGraph(const QRectF& bounds) : viewBounds(bounds) {}

// The list, the grid and the counter go back together, so the next set in split mode is number 1
// in a 1 x 1 grid. Titles, ranges and tick counts stay in the settings; only the flag that applies
// them is cleared.
void DataGraph::resetData()
{
    resetAxesAndLabels();
    list = Array();
    gridRows = 1;
    gridColumns = 1;
    numbered = 0;
}

void DataGraph::resetData(bool split)
{
    resetData();
    setDefaultSizes();
    splitview = split;
}

void DataGraph::addData(const Dictionary& dataSet)
{
    qint64 number = 0;
    if (splitview) {
        number = ++numbered;
        // The count rises by one per call, so a single new row or column is enough. The grid goes
        // 1 x 1, then two columns for set 2, two rows for set 3, a third column for set 5 and a
        // third row for set 7.
        if (numbered > gridRows * gridColumns) {
            if (gridRows >= gridColumns)
                ++gridColumns;
            else
                ++gridRows;
        }
    }
    Dictionary kept = dataSet;
    kept.setValue(QStringLiteral("Subplot"), number);
    list.append(kept);
}

bool DataGraph::setAxesAndLabelsWithXTitle(const QString& xTitle, const QString& yTitle, double xMin,
                                           double xMax, double yMin, double yMax, int xTicks, int yTicks,
                                           long xScale, long yScale)
{
    if (xMax <= xMin || yMax <= yMin)
        return false;
    fields.CustomAxes = true;
    fields.XTitle = xTitle;
    fields.YTitle = yTitle;
    fields.xMin = xMin;
    fields.xMax = xMax;
    fields.yMin = yMin;
    fields.yMax = yMax;
    if (xTicks != 0)
        fields.xTicks = xTicks;
    if (yTicks != 0)
        fields.yTicks = yTicks;
    fields.xScale = xScale;
    fields.yScale = yScale;
    // Restoring the defaults first makes the test below start from margins of 40, not from values
    // shrunk by an earlier call. It also overwrites label, tick and line sizes that a graph style
    // had set.
    setDefaultSizes();
    const QRectF cell = boundsForSubview(std::nullopt);
    // With margins of 40 this catches a cell under 160 in either direction. A cell of 120 x 200
    // gives round(min(30, 50)) = 30 for both margins, a font size of 7.5 and arrows of 3.75.
    if (cell.width() / fields.edgeoffsetX < 4 || cell.height() / fields.edgeoffsetY < 4)
        shrinkForSmallCells(cell.width(), cell.height());
    return true;
}

void DataGraph::shrinkForSmallCells(double width, double height)
{
    const double e = std::round(std::min(width / 4, height / 4));
    fields.edgeoffsetX = e;
    fields.edgeoffsetY = e;
    fields.fontsize = e / 4;
    fields.arrowsize = e / 8;
}

bool DataGraph::setGraphProperties(const Dictionary& p)
{
    const auto scaleOf = [&p](const char* key) {
        return p.stringValue(QLatin1String(key)) == QLatin1String("Log") ? 1L : 0L;
    };
    fields.CustomAxes = true;
    fields.Title = p.stringValue(QStringLiteral("Title"));
    fields.TitlePosition = positionTag(p.stringValue(QStringLiteral("TitlePosition")));
    fields.TitleSize = p.doubleValue(QStringLiteral("TitleSize"));
    fields.LegendPosition = positionTag(p.stringValue(QStringLiteral("LegendPosition")));
    fields.XTitle = p.stringValue(QStringLiteral("XTitle"));
    fields.YTitle = p.stringValue(QStringLiteral("YTitle"));
    const double xMin = p.doubleValue(QStringLiteral("XMin"));
    const double xMax = p.doubleValue(QStringLiteral("XMax"));
    const double yMin = p.doubleValue(QStringLiteral("YMin"));
    const double yMax = p.doubleValue(QStringLiteral("YMax"));
    // The two ranges are taken together or not at all: if either is empty or reversed, all four
    // limits keep their previous values.
    if (xMin < xMax && yMin < yMax) {
        fields.xMin = xMin;
        fields.xMax = xMax;
        fields.yMin = yMin;
        fields.yMax = yMax;
    }
    // A count of 0 is stored here as it is, unlike in setAxesAndLabelsWithXTitle, where it keeps
    // the old count.
    fields.xTicks = p.doubleValue(QStringLiteral("XNbTicks"));
    fields.yTicks = p.doubleValue(QStringLiteral("YNbTicks"));
    fields.xScale = scaleOf("XScale");
    fields.yScale = scaleOf("YScale");
    fields.xlabelsize = p.doubleValue(QStringLiteral("XLabelSize"));
    fields.ylabelsize = p.doubleValue(QStringLiteral("YLabelSize"));
    fields.xticksize = p.doubleValue(QStringLiteral("XTickSize"));
    fields.yticksize = p.doubleValue(QStringLiteral("YTickSize"));
    fields.LineShape = styleTag(p.stringValue(QStringLiteral("LineShape")));
    fields.LineSize = p.doubleValue(QStringLiteral("LineSize"));
    fields.LineColor = plotColour(p.value(QStringLiteral("LineColor")));
    fields.SymbolShape = styleTag(p.stringValue(QStringLiteral("SymbolShape")));
    fields.SymbolSize = p.doubleValue(QStringLiteral("SymbolSize"));
    fields.SymbolColor = plotColour(p.value(QStringLiteral("SymbolColor")));
    // Must follow the size assignments above. Label sizes of 11 and tick sizes of 8 give 2 * 11 +
    // 8 = 30 below and 2 * 11 + 1.5 * 8 = 34 at the side. If a margin comes out as 0, updateSizes
    // replaces the sizes with the defaults.
    fields.edgeoffsetY = 2 * fields.xlabelsize + fields.xticksize;
    fields.edgeoffsetX = 2 * fields.ylabelsize + 1.5 * fields.yticksize;
    return true;
}

QRectF DataGraph::boundsForSubview(std::optional<qint64> number) const
{
    QRectF cell = viewBounds;
    if (!splitview)
        return cell;
    cell.setWidth(cell.width() / gridColumns);
    cell.setHeight(cell.height() / gridRows);
    if (!number)
        return cell;
    // Without this return, 0 would give row 0 and column -1, a cell to the left of the bounds.
    if (*number == 0) {
        appLog(QStringLiteral("Error: plotindex == 0!"));
        return cell;
    }
    // Numbers start at 1, hence the subtraction. In a 600 x 400 view with 2 rows and 3 columns,
    // number 5 gives row 1 and column 1, so its 200 x 200 cell starts at (200, 200).
    const qint64 row = (*number - 1) / gridColumns;
    const qint64 column = (*number - 1) % gridColumns;
    cell.translate(column * cell.width(), row * cell.height());
    return cell;
}

void DataGraph::setDefaultSizes()
{
    fields.edgeoffsetX = 40;
    fields.edgeoffsetY = 40;
    fields.xlabelsize = 11;
    fields.ylabelsize = 11;
    fields.fontsize = 9;
    fields.arrowsize = 5;
    fields.LineSize = 1;
    fields.xticksize = 8;
    fields.yticksize = 8;
}

void DataGraph::updateSizes()
{
    // A new graph has margins of 0, so its first pass picks up the defaults here even if no sizes
    // were ever set.
    if (fields.edgeoffsetX == 0 || fields.edgeoffsetY == 0)
        setDefaultSizes();
    if (!splitview)
        return;
    const QRectF cell = boundsForSubview(std::nullopt);
    // An eighth of the shorter side: a 200 x 200 cell gets margins of 25, a font size of 6.25 and
    // arrows of 3.125. In split mode this replaces the margins from either setter on every pass;
    // label and tick sizes are untouched.
    const double e = std::round(std::min(cell.width(), cell.height()) / 8);
    fields.edgeoffsetX = e;
    fields.edgeoffsetY = e;
    fields.fontsize = e / 4;
    fields.arrowsize = e / 8;
}

}  // namespace tp
