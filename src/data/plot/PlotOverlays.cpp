/*
 * Draws the symbols, weighted series, markers, legends, fit results and title that belong to a
 * plot, all through the canvas of one PlotPass. Legends and fit boxes are measured before they are
 * drawn, because their place depends on the size of their text. The pass also carries what has
 * been drawn so far: series are noted in it, and boxes are added to its drawnBoxes. Order
 * therefore matters, since showLegends looks for a clear place using only what was recorded before
 * it, and legendRoom knows only the y axes already listed in yAxisColumns.
 */
#include "data/plot/PlotOverlays_p.h"

#include "data/plot/PlotNames.h"
#include "data/plot/PlotPass_p.h"
#include "model/files/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {

namespace {

// The graph title uses this font as well, in showTitleInRect.
const QString kLegendFont = QStringLiteral("Lucida Grande");
const QString kFitTitleFont = QStringLiteral("Helvetica");
// Text drawn without a font of its own.
const QString kDefaultFont = QStringLiteral("Helvetica");
// The size of the parameter lines in a fit box, which does not follow the view's fontsize. Both
// showFitParams functions must use it, since one computes the box height that the other fills.
constexpr double kDefaultFontSize = 12;
constexpr double kOverlaySymbolSize = 8;
constexpr double kMarkedPointSize = 8;

// Inside a cell as the view tests a point: the lower and left edges belong to it, the others not.
bool cellHolds(const QRectF& cell, QPointF p)
{
    // Plot coordinates grow upwards, so QRectF's top(), its smaller y, is the lower edge of the
    // cell here.
    return p.x() >= cell.left() && p.x() < cell.left() + cell.width() && p.y() >= cell.top() &&
           p.y() < cell.top() + cell.height();
}

QString integerText(double value)
{
    // The limit lies just below 2^63, about 9.22e18. Beyond it, or for NaN and infinity, the
    // conversion to long long would be undefined, so such values are printed as doubles. Otherwise
    // the fraction is cut off: 17.9 gives "17".
    if (!std::isfinite(value) || std::abs(value) > 9e18)
        return QString::number(value);
    return QString::number(static_cast<long long>(std::trunc(value)));
}

QString fitParameterLine(const QString& name, std::size_t i, std::span<const double> values,
                         std::span<const double> deviations, std::span<const unsigned char> stabilities)
{
    // Name, value, deviation and stability belong together by index. Spans shorter than the names
    // are allowed: a missing value becomes NaN, a missing deviation 0, and a missing stability
    // flag counts as stable.
    const double value = i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
    if (name == QLatin1String("df"))
        return QStringLiteral("%1 = %2").arg(name, integerText(value));
    // The fit leaves R² undefined only where the scores do not vary.
    if (name == QStringLiteral("R²") && std::isnan(value))
        return QStringLiteral("R² undefined: the scores do not vary");
    const double deviation = i < deviations.size() ? deviations[i] : 0.0;
    const QString text = formattedValueWithSignificantDigits(value, deviation, 2);
    const bool stable = i >= stabilities.size() || stabilities[i] != 0;
    return QString::fromLatin1(stable ? "%1 = %2" : "%1 = %2*").arg(name, text);
}

QString fitTitle(const Dictionary& fit)
{
    // The name falls back to "FitFunction" when "FitName" is null. The line break makes this a
    // title of two lines, so its measured height covers both.
    const Value name = fit.value(QStringLiteral("FitName"));
    return QStringLiteral("Best-fit values for\n%1")
        .arg(name.isNull() ? fit.stringValue(QStringLiteral("FitFunction")) : name.toString());
}

// A span across a cell, in plot coordinates.
struct LegendRoom {
    double left = 0.0;
    double right = 0.0;
    double width() const { return right - left; }
};

// The room a legend may take across its cell: between the inner edges (1.5 EX from the left, EX
// from the right) and, where a y axis drawn before it stands between them, on one side of the axis
// with its tick labels, so that no line runs over them: the side of the legend's anchor while it
// holds a third of the room, else the wider side.
LegendRoom legendRoom(const PlotPass& pass, const QRectF& cell, long position)
{
    const double ex = pass.settings().edgeoffsetX;
    // With a cell 400 wide at x = 0 and EX 40, the room runs from 60 to 360 and the gap is 10. An
    // axis column from 150 to 180 leaves 60 to 140 on its left and 190 to 360 on its right. A
    // third of the room is 100, so a left legend, having only 80, moves to the right side.
    LegendRoom room{cell.x() + 1.5 * ex, cell.x() + cell.width() - ex};
    const double gap = ex / 4;
    for (const QRectF& column : pass.yAxisColumns) {
        // Each column is tested against the room left by the columns before it. One that spans the
        // whole room leaves a width below zero on both sides, which layOutLegend checks for before
        // it wraps.
        if (!column.intersects(cell) || column.right() + gap <= room.left || column.left() - gap >= room.right)
            continue;
        const LegendRoom leftSide{room.left, column.left() - gap};
        const LegendRoom rightSide{column.right() + gap, room.right};
        const double enough = room.width() / 3;
        if (isRightColumn(position) && rightSide.width() >= enough)
            room = rightSide;
        else if (isLeftColumn(position) && leftSide.width() >= enough)
            room = leftSide;
        else
            room = rightSide.width() >= leftSide.width() ? rightSide : leftSide;
    }
    return room;
}

// Pieces joined by the separator while the line fits the room, each full line but the last ending
// with end.
void fillLegendLines(QStringList& out, const QStringList& pieces, const QString& separator, const QString& end,
                     const PlotCanvas& canvas, const QFont& font, double room)
{
    QString current;
    for (const QString& piece : pieces) {
        // The first piece of a line is taken without measuring, so a piece wider than the room
        // gets a line to itself instead of being lost. Empty pieces at the start of a line, as
        // from leading spaces, disappear here.
        if (current.isEmpty()) {
            current = piece;
        } else if (canvas.textSize(current + separator + piece, font).width() <= room) {
            current += separator + piece;
        } else {
            out << current + end;
            current = piece;
        }
    }
    // The last line is written without the end text. With room for two pieces, "a = 1", "b = 2"
    // and "c = 3" become "a = 1, b = 2," and "c = 3".
    out << current;
}

// The lines as they fit the room: a line too wide is broken after its commas when each of its parts
// then fits (a fit's result keeps each "name = value" whole), else between its words.
QStringList wrappedLegendLines(const QStringList& lines, const PlotCanvas& canvas, const QFont& font, double room)
{
    const QString comma = QStringLiteral(", ");
    const auto fits = [&](const QString& text) { return canvas.textSize(text, font).width() <= room; };
    QStringList wrapped;
    for (const QString& line : lines) {
        // A line without a comma yields a single part, the line itself, so when it is too wide it
        // goes on to be broken between words.
        const QStringList parts = line.split(comma);
        if (fits(line))
            wrapped << line;
        else if (std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return fits(part + u','); }))
            fillLegendLines(wrapped, parts, comma, QStringLiteral(","), canvas, font, room);
        else
            fillLegendLines(wrapped, line.split(u' '), QStringLiteral(" "), QString(), canvas, font, room);
    }
    return wrapped;
}

// A legend's lines set for its room (wrappedLegendLines), drawn smaller, down to half its size, while
// a word is still wider than the room or the lines are taller than tall. Answers the font to draw
// them in.
QFont fitLegend(QStringList& lines, const PlotCanvas& canvas, double size, double room, double tall)
{
    // Each attempt wraps the given lines afresh. Wrapping the previous result again would keep
    // breaks that a smaller font no longer needs.
    const QStringList given = lines;
    QFont font = canvas.font(kLegendFont, size);
    double scale = 1.0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        lines = wrappedLegendLines(given, canvas, font, room);
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, canvas.textSize(line, font).width());
        const double height = canvas.textSize(lines.first(), font).height() * lines.size();
        // The ratio by which the text must shrink to satisfy both limits, 1 when it already fits.
        // For a widest line of 300 in a room of 200 it is 0.67. A tall of zero or less also leads
        // straight to half size.
        const double fits = std::min(widest > room ? room / widest : 1.0, height > tall ? tall / height : 1.0);
        if (fits >= 1.0 || scale <= 0.5)
            break;
        // Each step shrinks by at least 5 percent, so a ratio such as 0.99 cannot use up the
        // attempts with tiny changes. At scale 0.5 the lines are wrapped once more and the loop
        // ends, whether they fit or not.
        scale = std::max(0.5, scale * std::min(fits, 0.95));
        font = canvas.font(kLegendFont, size * scale);
    }
    return font;
}

}  // namespace

void plotSymbol(PlotPass& pass, const QString& shape, double x, double y, double size, const QString& fill)
{
    const bool filled = fill == QLatin1String("Filled");
    if (shape == QLatin1String("Square")) {
        if (filled)
            pass.canvas.fillSquare(x, y, size);
        else
            pass.canvas.strokeSquare(x, y, size);
    } else if (shape == QLatin1String("Circle")) {
        if (filled)
            pass.canvas.fillCircle(x, y, size);
        else
            pass.canvas.strokeCircle(x, y, size);
    }
}

void plotSymbol(PlotPass& pass, const QString& shape, double x, double y, double size)
{
    // "Empty" has no case of its own in the function called; any word but "Filled" outlines the
    // shape.
    plotSymbol(pass, shape, x, y, size, QStringLiteral("Empty"));
}

std::optional<PlotSymbol> symbolOfStyle(long style)
{
    switch (style) {
    case FilledSquare:
        return PlotSymbol::FilledSquare;
    case FilledCircle:
        return PlotSymbol::FilledCircle;
    case EmptySquare:
        return PlotSymbol::OutlinedSquare;
    case EmptyCircle:
        return PlotSymbol::OutlinedCircle;
    default:
        return std::nullopt;
    }
}

void plotSymbolatX(PlotPass& pass, double x, double y, double size, long style)
{
    if (const std::optional<PlotSymbol> symbol = symbolOfStyle(style))
        pass.canvas.drawSymbol(*symbol, x, y, size);
}

void setLineStyle(const PlotSettings& settings, long style, PlotPath& path)
{
    const double ls = settings.LineSize;
    switch (style) {
    case PlainLine:
        // Only the width is set here: a dash pattern the path already has remains, so a solid line
        // needs a path without one.
        path.lineWidth = ls;
        break;
    case DashedLine:
        path.lineWidth = ls;
        // The pattern scales with the line width to keep its proportions: a LineSize of 2 gives
        // dashes of 16 and gaps of 8.
        path.dashPattern = {ls * 8, ls * 4};
        path.dashPhase = 0;
        break;
    case DottedLine:
        path.lineWidth = ls;
        path.dashPattern = {ls, ls};
        path.dashPhase = 0;
        break;
    // Listed although they do nothing, because they are valid codes and must not reach the log
    // message below.
    case FilledSquare:
    case FilledCircle:
    case EmptySquare:
    case EmptyCircle:
        break;
    default:
        appLogf("Invalid Line Style: %ld", style);
        break;
    }
}

void setStyle(const QString& word, PlotPath& path)
{
    if (word == QLatin1String("Dotted")) {
        // These lengths are fixed, unlike those of setLineStyle, and the path's line width is left
        // alone.
        path.dashPattern = {2, 2};
        path.dashPhase = 0;
    }
}

void showSubplots(PlotPass& pass, const Value& series, const QRectF& cell, const QRectF& range)
{
    const Array list = series.toArray();
    if (list.isEmpty())
        return;
    PlotCanvas& canvas = pass.canvas;
    const PlotMapping m = PlotMapping::of(pass.settings(), cell, range);
    PlotPath path;
    for (const Value& entry : list) {
        const Dictionary set = entry.toDictionary();
        const std::optional<RGBAColor> colour = plotColour(set.value(QStringLiteral("Color")));
        canvas.setColour(colour);
        // The first word is the fill or line style, the second the shape, as in "Filled Circle" or
        // "Dotted Line". A missing word reads as an empty string, and a set without a shape draws
        // no symbols.
        const QStringList words = set.stringValue(QStringLiteral("Symbols")).split(QLatin1Char(' '));
        const QString fill = words.value(0);
        const QString shape = words.value(1);
        setStyle(fill, path);
        if (set.stringValue(QStringLiteral("Type")) != QLatin1String("XY"))
            continue;
        path.removeAllPoints();
        const Array xs = set.arrayValue(QStringLiteral("X"));
        const Array ys = set.arrayValue(QStringLiteral("Y"));
        const bool hasCounts = set.contains(QStringLiteral("N"));
        const Array counts = set.arrayValue(QStringLiteral("N"));
        int maxN = 0;
        for (const Value& n : counts)
            maxN = std::max(maxN, n.toInt());
        // Taken once before the loop, since the canvas colour is changed for each point and could
        // not serve as the base afterwards.
        const QColor base = colour ? colour->toQColor() : canvas.colour();
        const bool line = shape == QLatin1String("Line");
        bool started = false;
        // Arrays of unequal length are cut to the shortest, which keeps every index below valid in
        // all three.
        const qsizetype n = std::min({xs.count(), ys.count(), counts.count()});
        for (qsizetype i = 0; hasCounts && i < n; ++i) {
            const int count = counts.at(i).toInt();
            if (count == 0)
                continue;
            QColor weighted = base;
            // With a largest count of 20, a point with 5 trials gets an opacity of 0.25. The clamp
            // keeps a negative count within the range that setAlphaF accepts, and the test of maxN
            // avoids a division by zero.
            weighted.setAlphaF(maxN > 0 ? std::clamp(double(count) / maxN, 0.0, 1.0) : 1.0);
            canvas.setColour(weighted);
            const double x = xs.at(i).toDouble();
            const double y = ys.at(i).toDouble();
            // Only the lower limits are tested. In a range from 0 to 10 on the linear scale, x =
            // 12 is still drawn, at left + 1.2 times the width.
            const bool inRange = x >= range.x() && y >= range.y();
            if (line) {
                // Once the line has started, later points are joined without the range test; only
                // its first point must pass. Points without a count were skipped above, so the
                // line runs straight from one neighbour to the other.
                if (started)
                    path.lineTo(m.px(x), m.py(y));
                else if (inRange) {
                    path.moveTo(m.px(x), m.py(y));
                    started = true;
                }
            } else if (inRange) {
                plotSymbol(pass, shape, m.px(x), m.py(y), kOverlaySymbolSize, fill);
                pass.noteDrawnPoints({QPointF(m.px(x), m.py(y))}, kOverlaySymbolSize);
            }
        }
        canvas.stroke(path);
        pass.noteDrawnPath(path, m.area());
    }
}

void showMarkers(PlotPass& pass, const Value& markers, const QRectF& cell, const QRectF& range)
{
    if (!markers.isDictionary())
        return;
    const Dictionary d = markers.toDictionary();
    // A marker without the "Show" key is shown; only an explicit false hides it.
    if (d.contains(QStringLiteral("Show")) && !d.boolValue(QStringLiteral("Show")))
        return;
    const PlotSettings& s = pass.settings();
    PlotCanvas& canvas = pass.canvas;
    const PlotMapping m = PlotMapping::of(s, cell, range);
    const Array xs = d.arrayValue(QStringLiteral("X"));
    const Array ys = d.arrayValue(QStringLiteral("Y"));
    const qsizetype n = std::min(xs.count(), ys.count());
    // A coordinate below the range is moved to its minimum, where both scales give 0, so the point
    // lands on the edge of the plot area. This also keeps negative fractions away from the
    // logarithm. Values above the maximum are not lowered.
    const auto raised = [&](qsizetype i) {
        return m.map(std::max(xs.at(i).toDouble(), range.x()), std::max(ys.at(i).toDouble(), range.y()));
    };
    const QString type = d.stringValue(QStringLiteral("Type"));
    if (type == QLatin1String("SingleXY")) {
        PlotPath path;
        setStyle(QStringLiteral("Dotted"), path);
        const std::optional<RGBAColor> colour = plotColour(d.value(QStringLiteral("Color")));
        canvas.setColour(colour ? colour : s.LineColor);
        QPointF marked(0, 0);
        // The points (0, 0.75), (5, 0.75) and (5, 0) draw a line across and then down, with the
        // dot at the corner, index 1.
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF p = raised(i);
            if (i == 0)
                path.moveTo(p.x(), p.y());
            else
                path.lineTo(p.x(), p.y());
            if (i == 1)
                marked = p;
        }
        // Tested before anything is drawn, so a marked point outside the cell leaves no line, dot
        // or legend. The cell includes the margins, so a point beyond the plot area can still
        // pass.
        if (!cellHolds(cell, marked)) {
            appLog(QStringLiteral("marker outside rect!"));
            return;
        }
        // The line is stroked first so that the dot lies on top of it.
        canvas.stroke(path);
        canvas.setColour(QColor(Qt::green));
        plotSymbol(pass, QStringLiteral("Circle"), marked.x(), marked.y(), kMarkedPointSize,
                   QStringLiteral("Filled"));
        showLegends(pass, d.value(QStringLiteral("Legends")), cell);
    } else if (type == QLatin1String("MultipleXY")) {
        canvas.setColour(s.SymbolColor);
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF p = raised(i);
            // Points outside the cell are dropped one by one, without a log entry.
            if (cellHolds(cell, p))
                plotSymbolatX(pass, p.x(), p.y(), s.SymbolSize, s.SymbolShape);
        }
    }
}

void showLegends(PlotPass& pass, const Value& legend, const QRectF& cell)
{
    showLegends(pass, legend, cell, PlotPositionNone);
}

namespace {

// A legend's lines as they are drawn at a position of its cell: their font, origins and the box
// they take together.
struct LegendLayout {
    long position = 0;
    QStringList lines;
    QFont font;
    // One entry per line of lines, in the same order; showLegends draws the two by a common index.
    std::vector<QPointF> origins;
    QRectF box;
};

// Works out a legend at one position without drawing it, so that showLegends can try several
// positions and draw only the one it settles on. The given lines must not be empty, as the first
// one is measured for the line height.
LegendLayout layOutLegend(PlotPass& pass, const QStringList& given, const QRectF& cell, long p)
{
    const PlotSettings& s = pass.settings();
    PlotCanvas& canvas = pass.canvas;
    LegendLayout layout{p, given, {}, {}, {}};
    QStringList& lines = layout.lines;
    const double ox = cell.x(), oy = cell.y(), w = cell.width(), h = cell.height();
    const double ex = s.edgeoffsetX, ey = s.edgeoffsetY;
    const LegendRoom room = legendRoom(pass, cell, p);
    layout.font = canvas.font(kLegendFont, 1.3 * s.fontsize);
    // With no room left beside the axes the lines stay as given, at full size. The height allowed
    // is the cell's less 2.5 EY.
    if (room.width() > 0)
        layout.font = fitLegend(lines, canvas, 1.3 * s.fontsize, room.width(), h - 2.5 * ey);
    const double h0 = canvas.textSize(lines.first(), layout.font).height();
    const double n = lines.size();

    // The right edge for the right column; the other columns replace it. In a cell 400 wide with
    // EX 40 it is 360, the left column starts at 60, the top centre is 210, midway between those
    // two, and the lower centres are at 200.
    double anchorX = ox + w - ex;
    if (isLeftColumn(p))
        anchorX = ox + 1.5 * ex;
    else if (p == TopCenter)
        anchorX = ox + 1.5 * ex + (w - 2.5 * ex) / 2;
    else if (p == MiddleCenter || p == BottomCenter)
        anchorX = ox + w / 2;
    // A centre outside the room (beside a y axis in the middle) is the room's own.
    if (isCentreColumn(p) && (anchorX < room.left || anchorX > room.right))
        anchorX = (room.left + room.right) / 2;
    // The anchor is the origin of the second line, the first standing one line height above it.
    // For three lines of 15 in the bottom row, with oy 0 and EY 30, the anchor is 45 + 30 = 75 and
    // the origins are 90, 75 and 60. The term (n - 1) * h0 keeps the last line at the same height
    // however many there are.
    double anchorY = oy + h - ey / 2;
    if (isTopRow(p))
        anchorY = oy + h - ey;
    else if (isMiddleRow(p))
        anchorY = oy + ey + h / 2;
    else if (isBottomRow(p))
        anchorY = oy + 1.5 * ey + (n - 1) * h0;

    double x = 0;
    double above = 0;
    for (const QString& line : lines) {
        const QSizeF size = canvas.textSize(line, layout.font);
        if (isLeftColumn(p))
            x = room.left;
        else if (isCentreColumn(p))
            x = anchorX - size.width() / 2;
        else if (isRightColumn(p))
            x = std::min(anchorX, room.right) - size.width();
        else
            appLogf("Warning: unsupported position (%ld) in showLegends", p);
        // Kept to its room; a line wider than the room even at half size runs out on the right.
        if (p >= TopLeft && p <= BottomRight)
            x = std::max(room.left, std::min(x, room.right - size.width()));
        const QPointF origin(x, anchorY + h0 - above);
        layout.origins.push_back(origin);
        // An origin is the lower left corner of its line. Uniting with the box, null at first,
        // simply takes over the first line's rectangle.
        layout.box |= QRectF(origin, size);
        above += size.height();
    }
    return layout;
}

// Where a legend crossing what the plot drew may stand instead: the other corners, its own side
// first, then the middles of the sides.
std::vector<long> legendPositionsToTry(long p)
{
    // A code outside 1 to 9 has no alternatives, so such a legend is never moved.
    if (p < TopLeft || p > BottomRight)
        return {p};
    // The position asked for comes first, and the search below drops it when it turns up again.
    // TopRight gives TopRight, BottomRight, TopLeft, BottomLeft, MiddleRight, MiddleLeft. Centre
    // positions count as right-sided and are not offered as alternatives.
    std::vector<long> order{p};
    const bool left = isLeftColumn(p);
    for (long other : {left ? TopLeft : TopRight, left ? BottomLeft : BottomRight, left ? TopRight : TopLeft,
                       left ? BottomRight : BottomLeft, left ? MiddleLeft : MiddleRight, left ? MiddleRight : MiddleLeft})
        if (std::find(order.begin(), order.end(), other) == order.end())
            order.push_back(other);
    return order;
}

}  // namespace

void showLegends(PlotPass& pass, const Value& legend, const QRectF& cell, long position)
{
    if (!legend.isDictionary())
        return;
    const Dictionary d = legend.toDictionary();
    long p = position;
    // A position passed by the caller takes precedence over the legend's own, which is read only
    // when the code is 0.
    if (p == 0 && d.contains(QStringLiteral("Position")))
        p = positionTag(d.stringValue(QStringLiteral("Position")));
    const QStringList lines = d.arrayValue(QStringLiteral("Text")).toStringList();
    if (lines.isEmpty())
        return;
    const std::optional<RGBAColor> textColour = plotColour(d.value(QStringLiteral("TextColor")));
    const QColor colour = textColour ? textColour->toQColor() : QColor(Qt::black);
    // At its own position unless it would cross the data drawn there and another corner is clear.
    const double margin = pass.settings().edgeoffsetY / 4;
    LegendLayout layout = layOutLegend(pass, lines, cell, p);
    // The box is widened by the margin on each side, so a legend that merely comes close to the
    // data is treated as crossing it.
    if (pass.crossesDrawn(layout.box.adjusted(-margin, -margin, margin, margin)))
        for (const long other : legendPositionsToTry(p)) {
            if (other == p)
                continue;
            // Laid out anew for each position, since the room beside an axis, and with it the
            // wrapping and the font size, can differ from one side to the other.
            LegendLayout moved = layOutLegend(pass, lines, cell, other);
            if (!pass.crossesDrawn(moved.box.adjusted(-margin, -margin, margin, margin))) {
                // The first clear position wins. When none is clear, the layout at the original
                // position stays and is drawn across the data.
                layout = std::move(moved);
                break;
            }
        }
    // Runs over the wrapped lines, which can outnumber those in the dictionary.
    for (qsizetype i = 0; i < layout.lines.size(); ++i)
        pass.canvas.drawText(layout.lines[i], layout.font, colour, layout.origins[std::size_t(i)].x(),
                             layout.origins[std::size_t(i)].y());
    // Recorded after drawing, so the legend is not tested against its own box.
    pass.drawnBoxes.push_back(layout.box);
}

void showFitParams(PlotPass& pass, const Dictionary& fit, std::span<const double> values,
                   std::span<const double> deviations, std::span<const unsigned char> stabilities, long position,
                   const QRectF& cell)
{
    if (!fit.contains(QStringLiteral("ParamsName")))
        return;
    const PlotSettings& s = pass.settings();
    PlotCanvas& canvas = pass.canvas;
    // Measured in the same font that the drawing function uses; if the two differed, the box would
    // miss its place.
    const QSizeF title = canvas.textSize(fitTitle(fit), canvas.font(kFitTitleFont, 1.625 * s.fontsize, true, true));
    // One sample line stands for the height of every parameter line, so the box height is the
    // number of names times this plus the title.
    const double hl = canvas.textSize(QStringLiteral("df = 0"), canvas.font(kDefaultFont, kDefaultFontSize)).height();
    const double bh = fit.arrayValue(QStringLiteral("ParamsName")).count() * hl + title.height();
    const double ox = cell.x(), oy = cell.y(), w = cell.width(), h = cell.height();
    const double ex = s.edgeoffsetX, ey = s.edgeoffsetY;
    const long p = position;

    // x is the right edge of the box, as its lines are aligned to the right. The left column
    // therefore adds the title's width: with ox 0, EX 40 and a title 120 wide, x is 180 and the
    // title starts at 60.
    double x = ox + w - ex;
    if (isLeftColumn(p))
        x = ox + 1.5 * ex + title.width();
    else if (isCentreColumn(p))
        x = ox + w / 2 + title.width() / 2;
    // y is the top edge of the box. In the middle row half the box height is added to the cell's
    // centre: for h 300, EY 30 and a box of 100, y is 30 + 120 + 50 = 200, and the box reaches
    // down to 100.
    double y = oy + h / 2 + ey;
    if (isTopRow(p))
        y = oy + h - ey;
    else if (isMiddleRow(p))
        y = oy + ey + (h - 2 * ey) / 2 + bh / 2;
    else if (isBottomRow(p))
        y = oy + ey + bh;
    showFitParams(pass, fit, values, deviations, stabilities, x, y);
}

void showFitParams(PlotPass& pass, const Dictionary& fit, std::span<const double> values,
                   std::span<const double> deviations, std::span<const unsigned char> stabilities, double x,
                   double y)
{
    if (!fit.contains(QStringLiteral("ParamsName")))
        return;
    PlotCanvas& canvas = pass.canvas;
    const QColor black(Qt::black);
    const QString title = fitTitle(fit);
    const QFont titleFont = canvas.font(kFitTitleFont, 1.625 * pass.settings().fontsize, true, true);
    const QSizeF titleSize = canvas.textSize(title, titleFont);
    // Text is drawn from its lower left corner, so each height is subtracted before the line is
    // drawn. lineY then serves as the top of the next line.
    double lineY = y - titleSize.height();
    canvas.drawText(title, titleFont, black, x - titleSize.width(), lineY);
    QRectF box(QPointF(x - titleSize.width(), lineY), titleSize);

    const QFont font = canvas.font(kDefaultFont, kDefaultFontSize);
    const QStringList names = fit.arrayValue(QStringLiteral("ParamsName")).toStringList();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString line = fitParameterLine(names[i], std::size_t(i), values, deviations, stabilities);
        const QSizeF size = canvas.textSize(line, font);
        lineY -= size.height();
        canvas.drawText(line, font, black, x - size.width(), lineY);
        // A parameter line can be wider than the title, so the box grows with each line rather
        // than relying on the title's width.
        box |= QRectF(QPointF(x - size.width(), lineY), size);
    }
    // A legend drawn after it keeps clear of it.
    pass.drawnBoxes.push_back(box);
}

void showTitleInRect(PlotPass& pass, const QRectF& cell)
{
    const PlotSettings& s = pass.settings();
    if (s.Title.isNull())
        return;
    PlotCanvas& canvas = pass.canvas;
    const QFont font = canvas.font(kLegendFont, s.TitleSize, true);
    const QSizeF size = canvas.textSize(s.Title, font);
    const double ox = cell.x(), oy = cell.y(), w = cell.width(), h = cell.height();
    const double ex = s.edgeoffsetX, ey = s.edgeoffsetY;
    const long p = s.TitlePosition;

    // A title without a position stands at the top centre; one in the middle row is centred on
    // the cell's height.
    double x = ox + ex + (w - ex) / 2 - size.width() / 2;
    if (isLeftColumn(p))
        x = ox + 1.5 * ex;
    else if (isRightColumn(p))
        x = ox + w - size.width() - ex / 2;
    // Centres the title on the upper edge of the plot area, which PlotMapping places EY / 2 below
    // the top of the cell.
    double y = oy + h - ey / 2 - size.height() / 2;
    if (isBottomRow(p))
        y = oy + ey;
    else if (isMiddleRow(p))
        y = oy + h / 2 - size.height() / 2;
    canvas.drawText(s.Title, font, QColor(Qt::black), x, y);
}

}  // namespace tp
