#pragma once
// The pixel grid of an element: pixel (i, j) of a w x h element sits at the centred coordinates
// x = i - floor(w/2), y = j - floor(h/2), so the middle pixel of an odd size is exactly (0, 0) and
// an even size runs from -w/2 to w/2 - 1. The x and y planes hold those coordinates, the radius
// and angle planes r = sqrt(x^2 + y^2) and atan2(y, x) in (-pi, pi], for every pixel row by row.

#include "stimuli/generators/ElementBuffer.h"

#include <memory>

namespace tp {

// floor(size / 2) for a positive size: the column or row at coordinate 0.
inline int centreIndex(int size) { return size / 2; }

void fillXPlane(float* plane, int w, int h);
void fillYPlane(float* plane, int w, int h);
void fillRadiusPlane(float* plane, int w, int h);
void fillAnglePlane(float* plane, int w, int h);

// A radius plane for one call; null when the memory cannot be had.
std::unique_ptr<float[]> makeRadiusPlane(int w, int h);

// Radius and angle planes kept while the element size stays the same, because a trial computes
// many elements of one size. Each generator family keeps its own cache on the calling thread.
class CoordinatePlaneCache {
public:
    // The plane for a w x h element, made again only when the size changed; null when the memory
    // cannot be had.
    const float* radius(int w, int h);
    const float* angle(int w, int h);
    void releaseAngle();
    // Planes made since this cache was created, for tests and benchmarks of the reuse.
    int planesMade() const { return made; }

private:
    struct Plane {
        std::unique_ptr<float[]> values;
        int w = 0;
        int h = 0;
    };
    const float* planeFor(Plane& plane, int w, int h, void (*fill)(float*, int, int));

    Plane radiusPlane;
    Plane anglePlane;
    int made = 0;
};

// A zeroed two-plane element; null after logging "invalid element size" or "cannot allocate image
// memory" under the operation's name.
ElementBuffer newElement(const char* operation, int w, int h);

// True for a usable element size; otherwise logs "Error in <operation>: invalid element size
// <w> x <h>" and answers false.
bool checkElementSize(const char* operation, int w, int h);
// Logs "Error in <operation>: cannot allocate image memory".
void logAllocationFailure(const char* operation);

}  // namespace tp
