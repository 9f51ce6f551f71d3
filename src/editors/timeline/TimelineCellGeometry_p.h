#pragma once
// How a timeline row is drawn and dragged, as pure functions: a row spans the whole duration of the
// timeline, so a time t lies t x row width / whole duration from its left edge in every row. From
// left to right a row shows the link offset (black), the onset (red, labelled), the duration (green,
// labelled) and the rest, empty.

#include <QRectF>
#include <QString>

namespace tp {

struct TimelineRowParts {
    QRectF soaFrame;       // the link offset
    QRectF cellFrame;      // the row right of the link offset, where the onset is dragged
    QRectF onsetFrame;     // the onset
    QRectF durationFrame;  // the duration bar
    QRectF offsetFrame;    // the rest of the row
};

// The parts of a row for a whole duration, link offset, onset and duration (seconds). Widths are
// computed in double precision and kept as floats. A whole duration of 0 or below gives empty parts.
TimelineRowParts divideTimelineRow(const QRectF& row, double whole, double soa, double onset, double duration);

// The label of a part: the variable text when there is one, else the time in milliseconds ("%.0f ms").
QString timelineLabel(double seconds, const QString& variableText);

// Whether a label of that width is drawn in a part of that width: only when it is narrower.
inline bool timelineLabelFits(double labelWidth, double partWidth)
{
    return labelWidth < partWidth;
}

// The tick marks of a row: one a frame from 0 to the whole duration, both ends included.
int timelineTickCount(double whole, double frameDuration);
// The tick-mark value closest to a time, within [0, whole].
double closestTickMarkValue(double value, double whole, double frameDuration);

}  // namespace tp
