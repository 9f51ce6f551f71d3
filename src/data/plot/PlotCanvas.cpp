/*
 * Turns paths, symbols and text given in plot coordinates into QPainter calls. Paths go through
 * forEachRun, which converts the points to device coordinates and cuts them where one is not
 * finite, and then to drawPolyline or drawPolygon. use() sets pen and brush from the current
 * colour and records the tool, so repeated plain fills in one colour set them once. drawSymbol and
 * the text methods put the tool back to None, since the painter's pen or brush may differ
 * afterwards. The run buffer is shared by the drawing methods, so its contents last only until the
 * next of them starts.
 */
#include "data/plot/PlotCanvas_p.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

bool isFinite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

// With bounds (0, 0, 400, 300) top is 300, so toDevice sends plot y 0 to 300 and y 300 to 0. The
// horizontal scale is read once here, so a painter scaled later would still be thinned by the old
// pixel columns.
PlotCanvas::PlotCanvas(QPainter& painter, const QRectF& bounds)
    : painter(painter),
      bounds(bounds),
      left(bounds.left()),
      top(bounds.top() + bounds.height()),
      columnsPerUnit(std::max(painter.deviceTransform().m11(), 1e-6)),
      dotsPerInch(painter.device() ? painter.device()->logicalDpiY() : 72)
{
}

void PlotCanvas::setColour(const std::optional<RGBAColor>& colour)
{
    if (colour)
        current = colour->toQColor();
}

void PlotCanvas::setColour(const QColor& colour) { current = colour; }

void PlotCanvas::strokeClipped(const PlotPath& path, const QRectF& area)
{
    // Half a line width of slack keeps a curve running along an edge whole.
    const double slack = std::max(path.lineWidth, 1.0) / 2;
    // The device rectangle starts at its upper edge, which in plot coordinates is the area's top
    // plus its height.
    const QPointF corner = toDevice(area.left(), area.top() + area.height());
    painter.setClipRect(QRectF(corner, area.size()).adjusted(-slack, -slack, slack, slack));
    stroke(path);
    painter.setClipping(false);
}

void PlotCanvas::fillBounds()
{
    current = Qt::white;
    painter.fillRect(QRectF(0, 0, bounds.width(), bounds.height()), current);
}

// A width not above 0 becomes 0, which Qt draws one pixel wide at any scale. An empty dash list,
// or one holding a length that is not finite and positive, gives a solid line. With width 2,
// dashes {6, 4} and phase 2 become the pattern {3, 2} with offset 1.
QPen PlotCanvas::strokePen(const PlotPath& style) const
{
    const double width = style.lineWidth > 0 ? style.lineWidth : 0.0;
    QPen pen(current, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const auto& dash = style.dashPattern;
    const bool usable = !dash.empty() && std::all_of(dash.begin(), dash.end(), [](double length) {
        return std::isfinite(length) && length > 0;
    });
    if (usable) {
        // Qt measures dashes in line widths; a line of width 0 counts as 1.
        const double unit = width > 0 ? width : 1.0;
        QList<qreal> pattern;
        for (double length : dash)
            pattern.append(length / unit);
        // Qt takes dash and gap in pairs, so an odd list is repeated: {3, 2, 1} becomes {3, 2, 1,
        // 3, 2, 1}.
        if (pattern.size() % 2 == 1)
            pattern.append(pattern);
        pen.setDashPattern(pattern);
        pen.setDashOffset(style.dashPhase / unit);
    }
    return pen;
}

// Stroke and FillAndStroke read the style, so it must not be null for them. They set the pen on
// each call because styles differ between paths; only a Fill in an unchanged colour returns early.
void PlotCanvas::use(Tool wanted, const PlotPath* style)
{
    switch (wanted) {
    case Tool::Stroke:
        painter.setPen(strokePen(*style));
        painter.setBrush(Qt::NoBrush);
        break;
    case Tool::FillAndStroke:
        painter.setPen(strokePen(*style));
        painter.setBrush(current);
        break;
    case Tool::Fill:
        if (tool == Tool::Fill && painter.brush().color() == current)
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(current);
        break;
    case Tool::None:
        break;
    }
    tool = wanted;
}

// Groups neighbouring points that share a pixel column and keeps the first, lowest, highest and
// last of each group in their original order, so the line enters and leaves the column where it
// did. Heights 3, 1, 4, 9, 2 in one column keep 3, 1, 9, 2. The test against previous stops an
// index chosen twice from being written twice, so a lone point comes out once.
void PlotCanvas::thinByColumn(const std::vector<QPointF>& in, std::vector<QPointF>& out) const
{
    out.clear();
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const double column = std::floor(in[i].x() * columnsPerUnit);
        const std::size_t first = i;
        std::size_t lowest = i, highest = i;
        for (++i; i < n && std::floor(in[i].x() * columnsPerUnit) == column; ++i) {
            if (in[i].y() < in[lowest].y())
                lowest = i;
            if (in[i].y() > in[highest].y())
                highest = i;
        }
        const std::size_t last = i - 1;
        const std::size_t kept[4] = {first, std::min(lowest, highest), std::max(lowest, highest), last};
        out.push_back(in[first]);
        std::size_t previous = first;
        for (std::size_t k = 1; k < 4; ++k)
            if (kept[k] > previous) {
                out.push_back(in[kept[k]]);
                previous = kept[k];
            }
    }
}

// The buffer handed to draw is reused for the next run, so draw must not keep a reference to it. A
// run of fewer than two points draws nothing: of a, b, NaN, c only the segment from a to b
// appears.
template <typename Draw> void PlotCanvas::forEachRun(const PlotPath& path, bool thin, Draw&& draw)
{
    const auto flush = [&] {
        if (run.size() >= 2) {
            if (thin) {
                thinByColumn(run, thinned);
                draw(thinned);
            } else {
                draw(run);
            }
        }
        run.clear();
    };
    for (std::size_t r = 0; r < path.runCount(); ++r) {
        run.clear();
        for (std::size_t i = path.runStart(r); i < path.runEnd(r); ++i) {
            const QPointF p = path.point(i);
            if (isFinite(p))
                run.push_back(toDevice(p.x(), p.y()));
            else
                flush();
        }
        flush();
    }
}

void PlotCanvas::stroke(const PlotPath& path)
{
    if (path.isEmpty())
        return;
    use(Tool::Stroke, &path);
    forEachRun(path, true, [this](const std::vector<QPointF>& points) {
        painter.drawPolyline(points.data(), int(points.size()));
    });
}

void PlotCanvas::fillAndStroke(const PlotPath& path)
{
    if (path.isEmpty())
        return;
    use(Tool::FillAndStroke, &path);
    forEachRun(path, false, [this](const std::vector<QPointF>& points) {
        painter.drawPolygon(points.data(), int(points.size()));
    });
}

void PlotCanvas::strokeLine(QPointF from, QPointF to, const PlotPath& style)
{
    if (!isFinite(from) || !isFinite(to))
        return;
    use(Tool::Stroke, &style);
    painter.drawLine(toDevice(from.x(), from.y()), toDevice(to.x(), to.y()));
}

// One point that is not finite drops the whole polygon, where a path would be split into runs.
void PlotCanvas::fillPolygon(const QPointF* points, int count)
{
    run.clear();
    for (int i = 0; i < count; ++i) {
        if (!isFinite(points[i]))
            return;
        run.push_back(toDevice(points[i].x(), points[i].y()));
    }
    use(Tool::Fill);
    painter.drawPolygon(run.data(), int(run.size()));
}

void PlotCanvas::fillSquare(double x, double y, double size) { drawSymbol(PlotSymbol::FilledSquare, x, y, size); }

void PlotCanvas::strokeSquare(double x, double y, double size)
{
    drawSymbol(PlotSymbol::OutlinedSquare, x, y, size);
}

void PlotCanvas::fillCircle(double x, double y, double size) { drawSymbol(PlotSymbol::FilledCircle, x, y, size); }

void PlotCanvas::strokeCircle(double x, double y, double size)
{
    drawSymbol(PlotSymbol::OutlinedCircle, x, y, size);
}

void PlotCanvas::drawSymbol(PlotSymbol symbol, double x, double y, double size)
{
    const QPointF centre = toDevice(x, y);
    if (!isFinite(centre))
        return;
    paintSymbol(painter, symbol, squareAround(centre, size), current);
    // paintSymbol is handed the painter itself, so the next fill has to set its pen and brush
    // again.
    tool = Tool::None;
}

void PlotCanvas::drawSymbols(PlotSymbol symbol, const std::vector<QPointF>& centres, double size)
{
    const QRectF view(0, 0, bounds.width(), bounds.height());
    if (SymbolBatch::accepts(painter)) {
        run.clear();
        // The ends start swapped, so that centres inside the view pull them apart into the box
        // that encloses them.
        double left = view.right(), right = view.left(), top = view.bottom(), bottom = view.top();
        for (const QPointF& centre : centres) {
            const QPointF at = toDevice(centre.x(), centre.y());
            if (isFinite(at)) {
                run.push_back(at);
                left = std::min(left, at.x());
                right = std::max(right, at.x());
                top = std::min(top, at.y());
                bottom = std::max(bottom, at.y());
            }
        }
        const QRectF spread = QRectF(QPointF(left, top), QPointF(right, bottom)).intersected(view);
        const QTransform& toPixels = painter.deviceTransform();
        // The batch is judged in device pixels: a size of 8 on a painter scaled by 2 counts as 16.
        const double pixels = size * std::max(toPixels.m11(), toPixels.m22());
        if (SymbolBatch::pays(run.size(), pixels,
                              QSizeF(spread.width() * toPixels.m11(), spread.height() * toPixels.m22()))) {
            batch.draw(painter, symbol, size, current, run, view);
            return;
        }
    }
    for (const QPointF& centre : centres)
        drawSymbol(symbol, centre.x(), centre.y(), size);
}

QFont PlotCanvas::font(const QString& family, double size, bool bold, bool italic) const
{
    QFont font(family);
    // Makes one plot unit one pixel at the device's logical resolution: size 12 at 96 dots per
    // inch becomes 9 points, which is 12 pixels there.
    font.setPointSizeF((size > 0 ? size : 12.0) * 72.0 / dotsPerInch);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Empty text still counts as one line, because split returns one empty part, so its height is one
// line spacing.
QSizeF PlotCanvas::textSize(const QString& text, const QFont& font) const
{
    const QFontMetricsF metrics(font, painter.device());
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QSizeF(width, lines.size() * metrics.lineSpacing());
}

// Works down from the top of the box: with y 10, two lines, spacing 15 and ascent 11 the top is 40
// and the baselines are 29 and 14. When turned, the painter's origin is already at the pivot, so
// the baseline only changes sign and toDevice must not be applied again.
void PlotCanvas::drawTextLines(const QString& text, const QFont& font, const QColor& colour, double x,
                               double y, bool turned)
{
    const QFontMetricsF metrics(font, painter.device());
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double boxTop = y + lines.size() * metrics.lineSpacing();
    painter.setFont(font);
    painter.setPen(colour);
    tool = Tool::None;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double baseline = boxTop - i * metrics.lineSpacing() - metrics.ascent();
        const QPointF at = turned ? QPointF(x, -baseline) : toDevice(x, baseline);
        painter.drawText(at, lines[i]);
    }
}

void PlotCanvas::drawText(const QString& text, const QFont& font, const QColor& colour, double x, double y)
{
    if (!text.isEmpty() && std::isfinite(x) && std::isfinite(y))
        drawTextLines(text, font, colour, x, y, false);
}

void PlotCanvas::drawTextTurnedUp(const QString& text, const QFont& font, const QColor& colour,
                                  QPointF pivot, double x, double y)
{
    if (text.isEmpty() || !isFinite(pivot))
        return;
    painter.save();
    // The move comes before the turn, so that the turn is about the pivot; after it the painter's
    // x axis points up the page.
    painter.translate(toDevice(pivot.x(), pivot.y()));
    painter.rotate(-90);
    drawTextLines(text, font, colour, x, y, true);
    painter.restore();
    tool = Tool::None;
}

}  // namespace tp
