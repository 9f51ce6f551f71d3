/*
 * Turns times into row rectangles, labels and frame ticks by plain arithmetic, keeping no state
 * between calls.
 */
#include "editors/timeline/TimelineCellGeometry_p.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Cuts a slice of the width from the left of a rectangle: the slice, and the rest in place.
QRectF cutLeft(QRectF& from, double width)
{
    // A slice never exceeds what is left, and a negative width gives an empty one, so the parts
    // stay inside the row.
    const float w = float(std::clamp(width, 0.0, from.width()));
    const QRectF slice(from.x(), from.y(), double(w), from.height());
    from.setLeft(from.x() + double(w));
    return slice;
}

}  // namespace

TimelineRowParts divideTimelineRow(const QRectF& row, double whole, double soa, double onset, double duration)
{
    TimelineRowParts parts;
    parts.cellFrame = row;
    const double W = row.width();
    // For a row 200 wide and a whole of 2 s the scale is 100, so a link offset of 0.5 s takes 50.
    const double scale = whole > 0.0 ? W / whole : 0.0;
    parts.soaFrame = cutLeft(parts.cellFrame, scale * soa);
    QRectF rest = parts.cellFrame;
    parts.onsetFrame = cutLeft(rest, scale * onset);
    parts.durationFrame = cutLeft(rest, scale * duration);
    parts.offsetFrame = rest;
    return parts;
}

QString timelineLabel(double seconds, const QString& variableText)
{
    if (!variableText.isNull())
        return variableText;
    return QString::asprintf("%.0f ms", seconds * 1000.0);
}

int timelineTickCount(double whole, double frameDuration)
{
    if (!(frameDuration > 0.0))
        return 1;
    // A whole of 1 s at 0.1 s a frame has 10 intervals and so 11 ticks.
    return int(std::round(whole / frameDuration) + 1.0);
}

double closestTickMarkValue(double value, double whole, double frameDuration)
{
    const int ticks = timelineTickCount(whole, frameDuration);
    const double clamped = std::clamp(value, 0.0, std::max(whole, 0.0));
    if (ticks < 2)
        return clamped;
    // With those 11 ticks the spacing is 0.1, and a value of 0.26 goes to 0.3.
    const double spacing = whole / double(ticks - 1);
    return std::round(clamped / spacing) * spacing;
}

}  // namespace tp
