/*
 * Fills w x h float planes with centred coordinates, radii or angles, and keeps the last two for
 * reuse while the element size holds. The cache goes through planeFor, which answers the stored
 * plane on a size match and otherwise drops it, allocates and refills. newElement joins the size
 * check, the zeroed buffer and the logging, so a generator only has to test its result.
 */
#include "stimuli/generators/CoordinatePlanes.h"

#include "model/files/Log.h"
#include "stimuli/generators/PlaneMath_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace tp {

void fillXPlane(float* plane, int w, int h)
{
    for (int j = 0; j < h; ++j) {
        float* row = plane + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i)
            row[i] = float(i - centreIndex(w));
    }
}

void fillYPlane(float* plane, int w, int h)
{
    for (int j = 0; j < h; ++j) {
        float* row = plane + std::size_t(j) * std::size_t(w);
        std::fill_n(row, w, float(j - centreIndex(h)));
    }
}

void fillRadiusPlane(float* plane, int w, int h)
{
    for (int j = 0; j < h; ++j) {
        const float y = float(j - centreIndex(h));
        float* row = plane + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i) {
            const float x = float(i - centreIndex(w));
            row[i] = std::sqrt(x * x + y * y);
        }
    }
}

// y grows down the rows, so positive angles lie below the centre: with h = 3 the top row has y =
// -1 and negative angles.
void fillAnglePlane(float* plane, int w, int h)
{
    for (int j = 0; j < h; ++j) {
        const float y = float(j - centreIndex(h));
        float* row = plane + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i)
            row[i] = planemath::vatan2(y, float(i - centreIndex(w)));
    }
}

std::unique_ptr<float[]> makeRadiusPlane(int w, int h)
{
    // The caller must have checked the sizes, since a negative one would turn into a huge
    // std::size_t.
    std::unique_ptr<float[]> plane(new (std::nothrow) float[std::size_t(w) * std::size_t(h)]);
    if (plane)
        fillRadiusPlane(plane.get(), w, h);
    return plane;
}

const float* CoordinatePlaneCache::planeFor(Plane& plane, int w, int h, void (*fill)(float*, int, int))
{
    if (plane.values && plane.w == w && plane.h == h)
        return plane.values.get();
    // The old plane is freed before the new one is requested, so a failed allocation leaves an
    // empty plane and the next call tries again. Pointers answered earlier for this plane dangle
    // from here on.
    plane = Plane{};
    plane.values.reset(new (std::nothrow) float[std::size_t(w) * std::size_t(h)]);
    if (!plane.values)
        return nullptr;
    fill(plane.values.get(), w, h);
    plane.w = w;
    plane.h = h;
    ++made;
    return plane.values.get();
}

const float* CoordinatePlaneCache::radius(int w, int h) { return planeFor(radiusPlane, w, h, fillRadiusPlane); }

const float* CoordinatePlaneCache::angle(int w, int h) { return planeFor(anglePlane, w, h, fillAnglePlane); }

// The next angle() call makes the plane again, even for an unchanged size.
void CoordinatePlaneCache::releaseAngle() { anglePlane = Plane{}; }

bool checkElementSize(const char* operation, int w, int h)
{
    if (w > 0 && h > 0)
        return true;
    logError(QString::fromLatin1(operation), QStringLiteral("invalid element size %1 x %2").arg(w).arg(h));
    return false;
}

ElementBuffer newElement(const char* operation, int w, int h)
{
    if (!checkElementSize(operation, w, h))
        return {};
    ElementBuffer element = ElementBuffer::allocate(w, h);
    if (!element)
        logAllocationFailure(operation);
    return element;
}

void logAllocationFailure(const char* operation)
{
    logError(QString::fromLatin1(operation), QStringLiteral("cannot allocate image memory"));
}

}  // namespace tp
