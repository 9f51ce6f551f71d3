#pragma once
// Checkerboards: the product of two periodic modulations along two axes, cut to a window of whole
// checks. In Cartesian form the RX axis is x (columns) and the ThetaY axis y (rows); in polar form
// (a dartboard) the RX axis is the radius (rings) and the ThetaY axis the angle (wedges).

#include "stimuli/generators/ElementBuffer.h"

namespace tp {

class CoordinatePlaneCache;

// Checker type codes; every code but Cartesian draws a polar board.
enum CheckerType : long {
    CartesianChecker = 1,
    PolarChecker = 2,
};

// Axis modulation codes; any code but the square wave is sinusoidal.
enum AxisModulation : long {
    SquareWaveModulation = 1,  // 1 where the sine is positive, -1 elsewhere
    SinusoidalModulation = 2,
};

// ringRowPosition: inner radius of the first ring (pixels, polar only); columnWedgePosition:
// direction of the middle of the wedges (degrees, polar only); ringRowSize: row height or ring
// width (pixels); columnWedgeSize: column width (pixels) or wedge angle (degrees). Phases and
// shifts are in degrees of phase; a discrete shift moves by whole checks of the other axis, a
// continuous one by pixel (or, for the polar RX shift, by radian of angle). Plane 0 is the board,
// plane 1 the window (1 inside, 0 outside). Null (logged) for an invalid size or when memory
// cannot be had.
ElementBuffer CheckerElement(int w, int h, float ringRowPosition, float columnWedgePosition, int nbRowRings,
                             int nbColumnWedges, float ringRowSize, float columnWedgeSize, float rxPhase,
                             float thetaYPhase, float rxShift, float thetaYShift, int rxShiftDiscrete,
                             int thetaYShiftDiscrete, long checkerType, long rxModulation, long thetaYModulation);

namespace detail {
// The calling thread's coordinate planes of CheckerElement, for tests and benchmarks.
const CoordinatePlaneCache& checkerElementPlanes();
}

}  // namespace tp
