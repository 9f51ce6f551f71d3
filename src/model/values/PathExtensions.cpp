/*
 * Builds regular polygons and marks the points of a path, both working directly on QPainterPath
 * elements. The polygon helper adds its vertices unrotated and unstretched, then maps the path
 * through one transform about the centre. That mapping covers all the path holds, so calling it
 * again on the same path turns and stretches the earlier polygons once more. The dot helper reads
 * a path only and leaves the painter's state as it found it.
 */
#include "model/values/PathExtensions.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace tp {

QPainterPath* appendBezierPathWithPolygonWithCenter(QPainterPath& path, QPointF center,
                                                     float radius, unsigned numberOfPoints,
                                                     float rotation, float aspectratio)
{
    if (numberOfPoints < 3)
        return nullptr;
    // The angle between neighbouring vertices in radians: 4 points give a quarter turn, so radius
    // 10 around the origin puts the corners at about (10,0), (0,10), (-10,0) and (0,-10).
    const float step = 2.0f * std::numbers::pi_v<float> / float(numberOfPoints);
    for (unsigned i = 0; i < numberOfPoints; ++i) {
        const float angle = float(i) * step;
        const QPointF vertex(center.x() + radius * std::cos(angle),
                             center.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(vertex);
        else
            path.lineTo(vertex);
    }
    // QTransform applies the last operation to a point first: to the origin, rotate, stretch, back.
    QTransform transform;
    transform.translate(center.x(), center.y());
    transform.scale(aspectratio, 1.0);
    // QTransform::rotate() takes degrees, unlike the radians used for the vertices above.
    transform.rotate(rotation);
    transform.translate(-center.x(), -center.y());
    path = transform.map(path);
    path.closeSubpath();
    return &path;
}

void dot(QPainter& painter, const QPainterPath& path)
{
    const qreal width = painter.pen().widthF();
    // A pen width of 0 would give a disc of no size, so it counts as 1 and the radius is 0.5.
    const qreal radius = (width > 0.0 ? width : 1.0) / 2.0;
    const QColor colour = painter.pen().color();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPointF subpathStart;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // A cubic curve takes three elements, and only its first answers isCurveTo(); the two data
        // elements after it get no dot.
        if (element.isCurveTo() || element.isLineTo() || element.isMoveTo()) {
            const QPointF point(element.x, element.y);
            if (element.isMoveTo())
                subpathStart = point;
            // Closing a subpath adds a line back to its start, which already has its dot.
            else if (element.isLineTo() && point == subpathStart)
                continue;
            painter.drawEllipse(point, radius, radius);
        }
    }
    painter.restore();
}

}  // namespace tp
