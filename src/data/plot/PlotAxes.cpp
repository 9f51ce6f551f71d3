#include "data/plot/PlotAxes_p.h"

#include "data/plot/PlotPass_p.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {

namespace {

const QString kAxisFont = QStringLiteral("Lucida Grande");

bool titleAsksForIntegers(const QString& title)
{
    if (title.isEmpty())
        return false;
    const QStringList words = title.split(QLatin1Char(' '));
    return words.last() == QLatin1String("(%)") || words.first() == QLatin1String("#") ||
           words.last() == QLatin1String("#");
}

// Position of tick i of n along the axis, 0 to 1 before compression.
double tickFraction(int i, int n) { return n > 1 ? double(i) / (n - 1) : 0.0; }

QString label(const QString& format, double value) { return QString::asprintf(format.toUtf8().constData(), value); }

// Where the other axis crosses: at zero when the range starts at or below it (a linear shift on
// either scale), at the start otherwise.
double crossing(double start, double length, double min, double max)
{
    if (!(min <= 0))
        return start;
    const double shift = (0 - min) * length / (max - min);
    return std::isfinite(shift) ? start + shift : start;
}

const PlotPath kAxisLine;  // every stroke of the axes: width 1, solid

struct Axis {
    double min, max;
    int ticks;
    QString format;

    double labelValue(int i) const { return min + (max - min) * tickFraction(i, ticks); }
    // The last tick has its label but no mark: the arrow head stands there; a single tick has both.
    bool marked(int i) const { return i < ticks - 1 || ticks == 1; }
};

// The y axis at xa: its line, arrow head, and ticks labelled to their left.
void drawYAxis(PlotPass& pass, const PlotMapping& m, const Axis& y, double xa)
{
    PlotCanvas& canvas = pass.canvas;
    const PlotSettings& s = pass.settings();
    const double as = s.arrowsize, ex = s.edgeoffsetX;
    canvas.strokeLine({xa, m.bottom}, {xa, m.top()}, kAxisLine);
    const QPointF arrow[] = {{xa, m.top() - 2 * as}, {xa + as, m.top() - 2 * as}, {xa, m.top() + as},
                             {xa - as, m.top() - 2 * as}};
    canvas.fillPolygon(arrow, 4);
    QRectF column(xa - as, m.bottom, 2 * as, m.height + as);
    const QFont font = canvas.font(kAxisFont, s.yticksize);
    for (int i = 0; i < y.ticks; ++i) {
        const double yy = m.bottom + m.height * PlotMapping::compress(tickFraction(i, y.ticks), m.yCompressed);
        if (y.marked(i))
            canvas.strokeLine({xa, yy}, {xa - ex / 10, yy}, kAxisLine);
        const QString text = label(y.format, y.labelValue(i));
        const QSizeF size = canvas.textSize(text, font);
        const QPointF corner(xa - ex / 10 - ex / 20 - size.width(), yy - size.height() / 2);
        canvas.drawText(text, font, Qt::black, corner.x(), corner.y());
        column = column.united(QRectF(corner, size));
    }
    pass.yAxisColumns.push_back(column);
}

// The x axis at ya: its line, arrow head, and ticks labelled below.
void drawXAxis(PlotPass& pass, const PlotMapping& m, const Axis& x, double ya)
{
    PlotCanvas& canvas = pass.canvas;
    const PlotSettings& s = pass.settings();
    const double as = s.arrowsize, ey = s.edgeoffsetY;
    canvas.strokeLine({m.left, ya}, {m.right(), ya}, kAxisLine);
    const QPointF arrow[] = {{m.right() - 2 * as, ya}, {m.right() - 2 * as, ya + as}, {m.right() + as, ya},
                             {m.right() - 2 * as, ya - as}};
    canvas.fillPolygon(arrow, 4);
    const QFont font = canvas.font(kAxisFont, s.xticksize);
    // Every tick is marked; in a plot too narrow for all their labels, a label that would run into
    // the one before it is left out, so that the labels shown stay readable.
    const double gap = canvas.textSize(QStringLiteral(" "), font).width();
    double labelsEnd = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < x.ticks; ++i) {
        const double xx = m.left + m.width * PlotMapping::compress(tickFraction(i, x.ticks), m.xCompressed);
        if (x.marked(i))
            canvas.strokeLine({xx, ya}, {xx, ya - ey / 10}, kAxisLine);
        const QString text = label(x.format, x.labelValue(i));
        const QSizeF size = canvas.textSize(text, font);
        const double start = xx - size.width() / 2;
        if (start < labelsEnd + gap)
            continue;
        canvas.drawText(text, font, Qt::black, start, ya - ey / 10 - ey / 20 - size.height());
        labelsEnd = start + size.width();
    }
}

// The x title centred under the plot area near the cell's bottom; the y title turned up, centred
// beside it near the cell's left edge.
void drawAxisTitles(PlotPass& pass, const QRectF& cell, const PlotMapping& m, const QString& xTitle,
                    const QString& yTitle)
{
    PlotCanvas& canvas = pass.canvas;
    const PlotSettings& s = pass.settings();
    const QFont xFont = canvas.font(kAxisFont, s.xlabelsize);
    const QSizeF xSize = canvas.textSize(xTitle, xFont);
    canvas.drawText(xTitle, xFont, Qt::black, m.left + m.width / 2 - xSize.width() / 2, cell.y() + xSize.height() / 4);
    const QFont yFont = canvas.font(kAxisFont, s.ylabelsize);
    const QSizeF ySize = canvas.textSize(yTitle, yFont);
    canvas.drawTextTurnedUp(yTitle, yFont, Qt::black, QPointF(cell.x() + ySize.height() / 2, m.bottom + m.height / 2),
                            -ySize.width() / 2, -ySize.height() / 2);
}

}  // namespace

QString tickLabelFormat(const QString& given, const QString& title, double min, double max, int ticks,
                        bool yAxis)
{
    if (!given.isNull())
        return given;
    const QString integers = QStringLiteral("%0.0f");
    if (titleAsksForIntegers(title) && (!yAxis || (min == 0 && max == 100)))
        return integers;
    if (std::max(std::abs(min), std::abs(max)) >= 100)
        return integers;
    const double intervals = ticks > 1 ? ticks - 1 : 1;
    const double step = (min == max ? max : max - min) / intervals;
    const double fraction = step - std::trunc(step);
    // A step a rounding error away from a whole number is whole: its labels need no decimals.
    constexpr double tolerance = 1e-9;
    if (!(fraction > tolerance && fraction < 1 - tolerance))
        return integers;
    const int decimals = int(std::trunc(std::ceil(-std::log10(fraction) - tolerance)));
    return QString::asprintf("%%0.%df", decimals);
}

void plotXYAxes(PlotPass& pass, bool, double xMin, double xMax, double yMin, double yMax, const QString& xTitle,
                const QString& yTitle, int nbXTicks, int nbYTicks, const QString& xTickFormat,
                const QString& yTickFormat, std::optional<qint64> subview)
{
    DataGraph& graph = pass.graph;
    if (graph.axesAlreadyPlotted() && !graph.isSplitView())
        return;
    graph.setAxesAlreadyPlotted(true);
    const Axis x{xMin, xMax, nbXTicks, tickLabelFormat(xTickFormat, xTitle, xMin, xMax, nbXTicks, false)};
    const Axis y{yMin, yMax, nbYTicks, tickLabelFormat(yTickFormat, yTitle, yMin, yMax, nbYTicks, true)};
    const QRectF cell = graph.boundsForSubview(subview);
    const PlotMapping m = PlotMapping::of(pass.settings(), cell, QRectF(xMin, yMin, xMax - xMin, yMax - yMin));
    pass.canvas.setColour(QColor(Qt::black));
    drawYAxis(pass, m, y, crossing(m.left, m.width, xMin, xMax));
    drawXAxis(pass, m, x, crossing(m.bottom, m.height, yMin, yMax));
    drawAxisTitles(pass, cell, m, xTitle, yTitle);
}

}  // namespace tp
