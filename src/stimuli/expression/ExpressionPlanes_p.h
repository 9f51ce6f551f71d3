#pragma once
// The pixel inputs of an expression stimulus: the x, y, r and theta planes of a w x h element
// (CoordinatePlanes.h), made together and kept while the element size stays the same, because a
// trial computes many elements of one size. The language reserves their names: a program reads
// them and never assigns them.

#include "stimuli/generators/ElementBuffer.h"

namespace tp {

class ExpressionPlanes {
public:
    enum Plane : int { X, Y, Radius, Angle, PlaneCount };
    // The program's names of the planes, in plane order.
    static constexpr const char* names[PlaneCount] = {"x", "y", "r", "theta"};

    // Makes the planes for a w x h element unless they are already there; false when the memory
    // cannot be had (nothing is kept then).
    bool prepare(int w, int h);
    float* plane(Plane which) { return planes.plane(which); }
    void release() { planes = ElementBuffer(); }

    bool isEmpty() const { return !planes; }
    // Sets of planes made since this object was created, for tests and benchmarks of the reuse.
    int planesMade() const { return made; }

private:
    ElementBuffer planes;
    int made = 0;
};

}  // namespace tp
