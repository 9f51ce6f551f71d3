/*
 * Measures rectangles held as four doubles and rebases them to the origin, at their own size or
 * with each side rounded up to a power of two.
 */
#include "presentation/drawing/PsychRect_p.h"

namespace tp {
namespace {

enum { left, top, right, bottom };

// Doubles from 1 until the size fits: 5 gives 8, 8 stays 8, and zero or a negative size gives 1.
double enclosingPowerOfTwo(double size)
{
    double p = 1.0;
    while (size > p)
        p *= 2.0;
    return p;
}

}  // namespace

const double* PsychNormalizeRect(const PsychRectType in, PsychRectType out)
{
    const double width = PsychGetWidthFromRect(in);
    const double height = PsychGetHeightFromRect(in);
    // Both sizes are read before out is written, so in and out may be the same array.
    out[left] = 0.0;
    out[top] = 0.0;
    out[right] = width;
    out[bottom] = height;
    return in;
}

double PsychGetWidthFromRect(const PsychRectType r)
{
    return r[right] - r[left];
}

double PsychGetHeightFromRect(const PsychRectType r)
{
    return r[bottom] - r[top];
}

void PsychFindEnclosingTextureRect(const PsychRectType in, PsychRectType out)
{
    const double width = enclosingPowerOfTwo(PsychGetWidthFromRect(in));
    const double height = enclosingPowerOfTwo(PsychGetHeightFromRect(in));
    out[left] = 0.0;
    out[top] = 0.0;
    out[right] = width;
    out[bottom] = height;
}

}  // namespace tp
