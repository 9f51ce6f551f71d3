#pragma once
// Randomly placed element records.

#include <QRectF>
#include <QtGlobal>

#include <vector>

namespace tp {

struct MicroElement {
    float x = 0.0f;
    float y = 0.0f;
    quint32 unsignedValue = 0;  // copied unchanged from InitMicroElement's call
    qint32 signedValue = 0;     // likewise
};

// count records placed at random in area. With cells of width cw = width / count and height
// ch = height / count, x = (random() mod (int)(width - cw)) + left + cw/2 and likewise y, x drawn
// before y, record by record. A range that truncates to 0 or less (count 1, or a narrow area)
// places without a draw, at left + cw/2 (top + ch/2). Empty for a count that is not positive, or
// (logged) when memory cannot be had.
std::vector<MicroElement> InitMicroElement(int count, quint32 unsignedValue, qint32 signedValue, const QRectF& area);

}  // namespace tp
