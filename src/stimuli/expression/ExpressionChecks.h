#pragma once
// Checks of an expression stimulus's program before it is evaluated per pixel: its syntax while it
// is typed, and a trial evaluation at one point with the parameters assigned, which also tells
// whether the program computes the outputs its colour kind needs.
//
// The colour kind ("mode") is the stimulus's contrast/luminance kind: 5 (Custom) means the program
// computes the colour planes zr, zg and zb; 0 means the outputs are not checked; any other kind
// means it computes z (and may compute the transparency za).

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// The program for the scalar evaluator: x, y, r and theta set to 0, the parameters assigned (their
// own values with withValues, random values in [0, 1) without), then the program's statements,
// comments and empty lines dropped.
QString createExpression(const QString& text, const Array& params, bool withValues);

// 0 for no text; otherwise 1 when every statement of createExpression's program is well formed,
// 0 when one is not.
int checkSyntax(const QString& text, const Array& params, bool withValues);

// Evaluates the program once at a random point (random x, y, r, theta in [0, 1)) with the scalar
// evaluator, its variables cleared first. The parameters take their own values when valueOut is
// given, random ones otherwise; an image file parameter v gives random v, va, vr, vg and vb.
// A program lacking the outputs of its colour kind fails with the language's error 15 (nothing is
// logged). A possible division by zero is logged as a warning and passes; any other error is
// logged and fails. valueOut receives the value of the last statement when it is not an
// assignment.
bool checkExpression(const QString& text, const Array& params, float* valueOut, long mode);

// 1 when the program evaluates with the per-pixel evaluator on an empty grid, x, y, r and theta
// empty planes and the parameters assigned their own values (an image file parameter then fails);
// 0 otherwise.
int checkExpressionVect(const QString& text, const Array& params);

}  // namespace tp
