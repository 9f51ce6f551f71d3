#pragma once
// Path helpers of the shape editors and previews.

#include <QPointF>

class QPainter;
class QPainterPath;

namespace tp {

// Appends a regular polygon of numberOfPoints vertices on the circle of radius around center, then
// transforms the whole path (what was there before included) about center: rotated by rotation
// degrees, stretched along x by aspectratio, and closes it. Answers the path, or null (and appends
// nothing) for fewer than 3 points.
QPainterPath* appendBezierPathWithPolygonWithCenter(QPainterPath& path, QPointF center,
                                                     float radius, unsigned numberOfPoints,
                                                     float rotation, float aspectratio);

// Fills a disc on the first point of every element of the path (moves, lines, and the first
// control point of curves) in the pen's colour, its diameter the pen's width; the path itself is
// not drawn.
void dot(QPainter& painter, const QPainterPath& path);

}  // namespace tp
