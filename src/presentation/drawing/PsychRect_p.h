#pragma once
// Rectangles of four doubles: left, top, right, bottom.

namespace tp {

using PsychRectType = double[4];

// out = (0, 0, width, height) of in; returns in.
const double* PsychNormalizeRect(const PsychRectType in, PsychRectType out);
double PsychGetWidthFromRect(const PsychRectType r);
double PsychGetHeightFromRect(const PsychRectType r);
// out = (0, 0, pw, ph): the smallest powers of two, from 1, that hold the width and the height.
void PsychFindEnclosingTextureRect(const PsychRectType in, PsychRectType out);

}  // namespace tp
