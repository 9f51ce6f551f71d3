/*
 * Paints preview items onto a black ground with y running upwards and positions counted from a
 * centre on a whole point. The widget collects the items, and its paint event hands the list to
 * paintItems, which picks a painter by PreviewType and lets later items cover earlier ones. The
 * helpers set the pen and brush they need, since the state left by one item carries over to the
 * next until the final restore. Lattice lines are rounded to a whole point and moved by half, so
 * that a one-point line fills one row of pixels instead of blurring over two.
 */
#include "editors/elements/PreviewView.h"

#include "model/values/PathExtensions.h"
#include "runner/elements/MEFGrid.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tp {

namespace preview {
namespace {

// Rounds to the nearest whole number, halves away from zero.
float whole(float x)
{
    return std::round(x);
}

void drawLine(QPainter& p, float x1, float y1, float x2, float y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// The hole is a second figure of the same shape painted over the first. A filled zone of size 100
// with hole 40 is a white figure 100 wide with a black one 40 wide on top, which also hides
// earlier items beneath it.
void paintZone(QPainter& p, QPointF centre, const Dictionary& item)
{
    const QString type = item.stringValue(QStringLiteral("Type"));
    const bool square = type == QLatin1String("Square");
    if (!square && type != QLatin1String("Disk"))
        return;
    const float size = item.floatValue(QStringLiteral("Size"));
    const float hole = item.floatValue(QStringLiteral("HoleSize"));
    const QPointF z = centre + QPointF(item.floatValue(QStringLiteral("XPos")), item.floatValue(QStringLiteral("YPos")));
    const bool fill = item.stringValue(QStringLiteral("DrawMode")) == QLatin1String("Fill");

    const auto figure = [&](float s, const QColor& fillColour) {
        const QRectF r(z.x() - s / 2.0, z.y() - s / 2.0, s, s);
        if (fill) {
            p.setPen(Qt::NoPen);
            p.setBrush(fillColour);
        } else {
            p.setPen(QPen(Qt::white, 1.0));
            p.setBrush(Qt::NoBrush);
        }
        if (square)
            p.drawRect(r);
        else
            p.drawEllipse(r);
    };
    figure(size, Qt::white);
    // A negative hole size leaves out the inner figure.
    if (hole >= 0.0f)
        figure(hole, Qt::black);
}

// Needs n of at least 2, which paintGrid ensures, because the step divides by n - 1. With s = 100
// and n = 5 the step is 25 and the lines lie at +50, +25, 0, -25 and -50 from the centre.
void paintCartesian(QPainter& p, QPointF g, float s, int n)
{
    const float step = s / float(n - 1);
    const float left = whole(float(g.x()) - s / 2.0f) + 0.5f;
    const float bottom = whole(float(g.y()) - s / 2.0f) + 0.5f;
    for (int i = 0; i < n; ++i) {
        const float y = whole(float(g.y()) + s / 2.0f - float(i) * step) + 0.5f;
        drawLine(p, left, y, left + s, y);
    }
    for (int j = 0; j < n; ++j) {
        const float x = whole(float(g.x()) + s / 2.0f - float(j) * step) + 0.5f;
        drawLine(p, x, bottom, x, bottom + s);
    }
}

// The lattice clipped to the inscribed disk: per row, the chord from its first place in the disk to
// that place's mirror, and the same chord turned into a column. The places are the run's.
void paintCartesianDisk(QPainter& p, QPointF g, float s, int n)
{
    const float r = s / 2.0f;
    const float h = s / float(n - 1);
    const float gx = float(g.x());
    const float gy = float(g.y());
    for (int i = 0; i < n; ++i) {
        // Looks for the row's first place in the disk from the left edge up to the middle. The
        // right half mirrors the left, so a row with no place by then has no chord and is skipped.
        int column = 0;
        while (2 * column <= n - 1 && !diskHoldsPlace(column, i, n))
            ++column;
        if (2 * column > n - 1)
            continue;
        const float v = r - float(i) * h;
        // With s = 100 and n = 5, h is 25; if column 1 is the first place held, u is -25 and the
        // chord runs from -25 to +25.
        const float u = -r + float(column) * h;
        const float y = whole(gy + v) + 0.5f;
        drawLine(p, whole(gx + u) + 0.5f, y, whole(gx - u) + 0.5f, y);
        // Swapping u and v turns the row's chord into a column's. This works because lattice and
        // disk are symmetric about the diagonal, so one search serves both directions.
        const float x = whole(gx + v) + 0.5f;
        drawLine(p, x, whole(gy + u) + 0.5f, x, whole(gy - u) + 0.5f);
    }
}

void paintPolar(QPainter& p, QPointF g, float s, int n, int rings, bool lines)
{
    const float r = s / 2.0f;
    for (int ring = 1; ring <= rings; ++ring) {
        QPainterPath path;
        // The rings divide the radius evenly: s = 100 with 5 rings gives 10, 20, 30, 40 and 50,
        // each drawn half a point larger.
        const float radius = whole(float(ring) * r / float(rings)) + 0.5f;
        // A ring is a polygon with one corner per sample, so fewer than 3 samples give no rings,
        // though the spokes below can still be drawn.
        if (n >= 3 && appendBezierPathWithPolygonWithCenter(path, g, radius, unsigned(n), 0.0f, 1.0f))
            p.drawPath(path);
    }
    if (!lines || rings < 1 || n < 1)
        return;
    // The spokes start along positive x and turn anticlockwise on screen, as y points up: n = 4
    // puts them at 0, 90, 180 and 270 degrees.
    const float angle = float(2.0 * std::numbers::pi / double(n));
    for (int k = 0; k < n; ++k) {
        const float theta = float(k) * angle;
        p.drawLine(g, g + QPointF(r * std::cos(theta), r * std::sin(theta)));
    }
}

void paintGrid(QPainter& p, QPointF centre, const Dictionary& item)
{
    const QString type = item.stringValue(QStringLiteral("Type"));
    // A whole size keeps both ends of a lattice line on half points, as the far end is the near
    // end plus the size.
    const float size = whole(item.floatValue(QStringLiteral("Size")));
    const int n = item.intValue(QStringLiteral("Samples"));
    const QPointF g = centre + QPointF(item.floatValue(QStringLiteral("XPos")), item.floatValue(QStringLiteral("YPos")));
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(Qt::NoBrush);
    const bool cartesian = type == QLatin1String("Cartesian");
    if (cartesian || type == QLatin1String("Cartesian Disk")) {
        // One sample is handled apart because the lattice painters divide by n - 1. A count below
        // 1 draws nothing.
        if (n == 1) {
            // The single place of a one-sample grid lies at its centre.
            const float x = whole(float(g.x())) + 0.5f;
            const float y = whole(float(g.y())) + 0.5f;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(x - 0.5, y - 0.5, 1.0, 1.0));
        } else if (n > 1) {
            if (cartesian)
                paintCartesian(p, g, size, n);
            else
                paintCartesianDisk(p, g, size, n);
        }
    } else if (type == QLatin1String("Polar")) {
        paintPolar(p, g, size, n, item.intValue(QStringLiteral("Rings")),
                   item.stringValue(QStringLiteral("DrawMode")) == QLatin1String("Line"));
    }
}

void paintElements(QPainter& p, QPointF centre, const Dictionary& item)
{
    if (!item.contains(QStringLiteral("XArray")) || !item.contains(QStringLiteral("YArray")) ||
        !item.contains(QStringLiteral("OArray")))
        return;
    const Array xs = item.arrayValue(QStringLiteral("XArray"));
    const Array ys = item.arrayValue(QStringLiteral("YArray"));
    const Array os = item.arrayValue(QStringLiteral("OArray"));
    const qsizetype count = xs.count();
    // The x array sets the count. Longer y or orientation arrays are accepted and their surplus is
    // ignored, but a shorter one drops the whole item.
    if (ys.count() < count || os.count() < count)
        return;
    const float s = item.floatValue(QStringLiteral("Size"));
    // The disk is 0.4 of the size across. Size 50 gives a disk of 20, a bar 2.5 thick and a bar
    // reaching 30 to each side of the centre.
    const float d = s / 10.0f * 4.0f;
    const bool fill = item.stringValue(QStringLiteral("DrawMode")) == QLatin1String("Fill");
    const QRectF disk(-d / 2.0, -d / 2.0, d, d);
    const QPen bar(Qt::white, d * 0.125, Qt::SolidLine, Qt::FlatCap);
    const QPen outline(Qt::white, 1.0);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF at = centre + QPointF(s * xs.at(i).toFloat(), s * ys.at(i).toFloat());
        if (fill) {
            // The angle is in radians, and it shows only in the filled style; outlined elements
            // have no bar.
            const float o = os.at(i).toFloat();
            const QPointF half(1.5f * d * std::cos(o), 1.5f * d * std::sin(o));
            p.setPen(bar);
            p.drawLine(at - half, at + half);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
        } else {
            p.setPen(outline);
            // The black inside hides the parts of earlier elements that an outlined one overlaps.
            p.setBrush(Qt::black);
        }
        p.drawEllipse(disk.translated(at));
    }
}

}  // namespace

void paintItems(QPainter& painter, QSizeF viewSize, const Array& items)
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), viewSize), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The items are in points from the bottom-left corner, y upwards.
    painter.translate(0.0, viewSize.height());
    painter.scale(1.0, -1.0);
    // The centre on a whole point, the top-left corner of the middle pixel: a view of any width
    // draws its lines on the same pixels about it.
    const double middleX = std::floor(viewSize.width() / 2.0);
    // The height is measured from the bottom: 201 gives 201 - 100 = 101, which is 100 points below
    // the top edge.
    const double middleY = viewSize.height() - std::floor(viewSize.height() / 2.0);
    const QPointF centre(middleX, middleY);
    for (qsizetype i = 0; i < items.count(); ++i) {
        const Value& value = items.at(i);
        if (!value.isDictionary())
            continue;
        const Dictionary item = value.toDictionary();
        switch (item.intValue(QStringLiteral("PreviewType"))) {
        case Zone:
            paintZone(painter, centre, item);
            break;
        case Grid:
            paintGrid(painter, centre, item);
            break;
        case Elements:
            paintElements(painter, centre, item);
            break;
        default:
            break;
        }
    }
    painter.restore();
}

}  // namespace preview

PreviewView::PreviewView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(60, 60);
}

void PreviewView::resetPreview()
{
    list = Array();
}

void PreviewView::addPreview(const Value& item)
{
    if (!item.isNull())
        list.append(item);
}

void PreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preview::paintItems(painter, size(), list);
}

void PreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    // The pointer is not owned, so whoever set the menu must keep it alive or set null, which
    // makes a right click do nothing here.
    if (contextMenu)
        contextMenu->exec(event->globalPos());
}

}  // namespace tp
