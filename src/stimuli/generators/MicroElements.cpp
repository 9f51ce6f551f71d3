/*
 * Scatters records over a rectangle. Positions are drawn independently from the process-wide
 * random(), so records may overlap, and a seed set beforehand reproduces the layout.
 */
#include "stimuli/generators/MicroElements_p.h"

#include "model/files/Log.h"

#include <cstdlib>
#include <new>

namespace tp {

namespace {

// An offset in [0, range) drawn with random(); 0, without a draw, for an empty range.
float randomOffset(int range) { return range > 0 ? float(random() % range) : 0.0f; }

}  // namespace

std::vector<MicroElement> InitMicroElement(int count, quint32 unsignedValue, qint32 signedValue, const QRectF& area)
{
    std::vector<MicroElement> elements;
    if (count <= 0)
        return elements;
    try {
        elements.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        logError(QStringLiteral("InitMicroElement"), QStringLiteral("cannot allocate memory"));
        return {};
    }
    const float width = float(area.width());
    const float height = float(area.height());
    const float cellWidth = width / float(count);
    const float cellHeight = height / float(count);
    // Half a cell is held back at either side: width 100 and count 4 give cells of 25, a range of
    // 75 and centres from left + 12.5 to left + 86.5 in whole steps.
    const int xRange = int(width - cellWidth);
    const int yRange = int(height - cellHeight);
    for (MicroElement& element : elements) {
        element.x = randomOffset(xRange) + float(area.x()) + cellWidth / 2.0f;
        element.y = randomOffset(yRange) + float(area.y()) + cellHeight / 2.0f;
        element.unsignedValue = unsignedValue;
        element.signedValue = signedValue;
    }
    return elements;
}

}  // namespace tp
