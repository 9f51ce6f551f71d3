#pragma once
// A paint device that keeps what is drawn on it instead of rasterising it: each path, polygon,
// polyline, line, rectangle, ellipse and text item with the pen, brush and font it was drawn with,
// in device coordinates (y down). Its resolution is 72 dots per inch, one plot unit per dot, so a
// plot drawn on it reads back in the plot's own units; plotY() turns a device y into the plot's
// (y up). The plot view's callers check their plots through it.

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSizeF>
#include <QTextItem>

#include <vector>

namespace tp::test {

struct DrawnItem {
    enum class Kind { Path, Polygon, Polyline, Line, Rect, Ellipse, Text };
    Kind kind;
    std::vector<QPointF> points;  // polygons, polylines and lines (two points)
    QRectF rect;                  // rectangles and ellipses: their box
    QPainterPath path;
    QString text;
    QPointF baseline;  // text: the start of its baseline
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;  // text: the painter's transform when drawn

    bool stroked() const { return pen.style() != Qt::NoPen; }
    bool filled() const { return brush.style() != Qt::NoBrush; }
    // The pen's dash pattern in device units (Qt keeps it in line widths).
    std::vector<double> dashLengths() const
    {
        const double unit = pen.widthF() > 0 ? pen.widthF() : 1.0;
        std::vector<double> lengths;
        if (pen.style() == Qt::CustomDashLine)
            for (qreal length : pen.dashPattern())
                lengths.push_back(length * unit);
        return lengths;
    }
};

class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<DrawnItem> items;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override
    {
        DrawnItem item = current(DrawnItem::Kind::Path);
        item.path = transform().map(path);
        items.push_back(item);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        DrawnItem item = current(mode == PolylineMode ? DrawnItem::Kind::Polyline : DrawnItem::Kind::Polygon);
        for (int i = 0; i < count; ++i)
            item.points.push_back(transform().map(points[i]));
        items.push_back(item);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> converted(points, points + count);
        drawPolygon(converted.data(), count, mode);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            DrawnItem item = current(DrawnItem::Kind::Line);
            item.points = {transform().map(lines[i].p1()), transform().map(lines[i].p2())};
            items.push_back(item);
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            DrawnItem item = current(DrawnItem::Kind::Rect);
            item.rect = transform().mapRect(rects[i]);
            items.push_back(item);
        }
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        DrawnItem item = current(DrawnItem::Kind::Ellipse);
        item.rect = transform().mapRect(rect);
        items.push_back(item);
    }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override
    {
        DrawnItem item = current(DrawnItem::Kind::Text);
        item.text = textItem.text();
        item.font = textItem.font();
        item.baseline = transform().map(p);
        items.push_back(item);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

private:
    QTransform transform() const { return painter()->combinedTransform(); }
    DrawnItem current(DrawnItem::Kind kind) const
    {
        DrawnItem item{kind, {}, {}, {}, {}, {}, painter()->pen(), painter()->brush(), painter()->font(),
                       painter()->combinedTransform()};
        return item;
    }
};

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(QSizeF size) : extent(size) {}
    ~RecordingPaintDevice() override = default;

    QPaintEngine* paintEngine() const override { return &engine; }
    const std::vector<DrawnItem>& items() const { return engine.items; }
    void clear() { engine.items.clear(); }

    // A device y (down from the top) as the plot's y (up from the bottom).
    double plotY(double deviceY) const { return extent.height() - deviceY; }
    // The lower-left corner of a one-line text item's box in plot coordinates.
    QPointF textOrigin(const DrawnItem& item) const
    {
        const QFontMetricsF metrics(item.font, this);
        return QPointF(item.baseline.x(),
                       plotY(item.baseline.y()) - (metrics.lineSpacing() - metrics.ascent()));
    }

    std::vector<DrawnItem> ofKind(DrawnItem::Kind kind) const
    {
        std::vector<DrawnItem> found;
        for (const DrawnItem& item : engine.items)
            if (item.kind == kind)
                found.push_back(item);
        return found;
    }
    std::vector<DrawnItem> texts() const { return ofKind(DrawnItem::Kind::Text); }
    // The first text item that reads exactly so, or null.
    const DrawnItem* text(const QString& content) const
    {
        for (const DrawnItem& item : engine.items)
            if (item.kind == DrawnItem::Kind::Text && item.text == content)
                return &item;
        return nullptr;
    }

protected:
    int metric(PaintDeviceMetric which) const override
    {
        switch (which) {
        case PdmWidth:
            return int(extent.width());
        case PdmHeight:
            return int(extent.height());
        case PdmWidthMM:
            return int(extent.width() * 25.4 / 72);
        case PdmHeightMM:
            return int(extent.height() * 25.4 / 72);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSizeF extent;
    mutable RecordingPaintEngine engine;
};

}  // namespace tp::test
