/*
 * Fills the four coordinate planes of an element in one buffer, and again only when its width or
 * height changes.
 */
#include "stimuli/expression/ExpressionPlanes_p.h"

#include "stimuli/generators/CoordinatePlanes.h"

namespace tp {

bool ExpressionPlanes::prepare(int w, int h)
{
    if (planes && planes.width() == w && planes.height() == h)
        return true;
    // Frees the old planes first, so that two sets never take memory together.
    release();
    planes = ElementBuffer::allocate(w, h, PlaneCount);
    if (!planes)
        return false;
    fillXPlane(planes.plane(X), w, h);
    fillYPlane(planes.plane(Y), w, h);
    fillRadiusPlane(planes.plane(Radius), w, h);
    fillAnglePlane(planes.plane(Angle), w, h);
    ++made;
    return true;
}

}  // namespace tp
