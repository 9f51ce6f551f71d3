#pragma once
// The image of an expression stimulus: a program of the expression language evaluated at every
// pixel of an element, over the pixel's centred coordinates x, y, r and theta (CoordinatePlanes.h)
// and the stimulus's parameters (ProgramText_p.h). The program assigns the pixel's value to z and may
// assign its transparency za; in colour kind 5 it assigns the colour planes zr, zg and zb instead
// (ExpressionChecks.h).

#include "model/values/PropertyList.h"
#include "stimuli/expression/ExpressionPlanes_p.h"
#include "stimuli/generators/ElementBuffer.h"

#include <QString>

namespace tp {

// An evaluated element and the evaluation's error: 0, or the language's error code (16 when an
// image file parameter could not be loaded). An image can come with an error, which the caller
// must look at.
struct CustomElementResult {
    ElementBuffer image;
    int error = 0;
};

// Evaluates the program over a w x h element with the per-pixel evaluator. Parameters are
// assigned their "valueName"; an "Image File" parameter is loaded as per-pixel variables
// (ImageParameter_p.h) drawn at the size of the "size" parameter, made even (w without one).
// With check set the language's variables are cleared and the program must pass checkExpression
// first (no image otherwise); without it the variables of the previous call remain.
// The image has two planes, z and za, or in colour kind 5 four, zr, zg, zb and za, the colour
// planes then converted from colourSpace to display RGB; za starts at 1 everywhere.
// The x, y, r and theta planes are kept on the calling thread while the size stays the same.
// Called with every argument empty (CustomElementVect()), it releases the calling thread's planes
// and answers no image.
[[nodiscard]] CustomElementResult CustomElementVect(int w = 0, int h = 0, const QString& text = QString(),
                                                    const Array& params = Array(), int check = 0, long mode = 0,
                                                    long colourSpace = 0);

// The same program evaluated pixel by pixel with the scalar evaluator into one plane of z, the
// parameters taking their own values; no image when the check fails or z is never assigned.
// Slower than the per-pixel form, and used by no stimulus.
ElementBuffer CustomElement(int w, int h, const QString& text, const Array& params);

namespace detail {
// The calling thread's planes of CustomElementVect, for tests of their reuse and release.
const ExpressionPlanes& customElementPlanes();
}  // namespace detail

}  // namespace tp
