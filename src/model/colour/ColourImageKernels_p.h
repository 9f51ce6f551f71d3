#pragma once
// The per-pixel loops of the image colour conversions that have a vector form, compiled once per
// instruction set and chosen at run time. They compute in double precision with the operations of
// the point conversions in the same order, so every pixel gets the same bits as the point
// conversion gives it; pixels on the formulas' other branches go through the point conversion.

#include <cstddef>

namespace tp::colourkernels {

// L*a*b* pixels of three planes (n floats each, from the given pixel on) to display RGB, in place:
// LabtoXYZ against white, then the XYZ-to-RGB matrix.
void labToRGB(float* planes[3], std::size_t n, const double white[3], const double matrix[9]);

}  // namespace tp::colourkernels
