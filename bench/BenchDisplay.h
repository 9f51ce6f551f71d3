#pragma once
// The display settings the benchmarks' runs open their stimulus window with: a 1920 x 1080 display at
// 60 Hz, 520 x 290 mm seen from 570 mm, mid-grey background, RGB, 2-D. Another resolution of the same
// shape (1366 x 768) keeps the size in millimetres and degrees.

#include "model/values/PropertyList.h"

namespace tp::bench {

inline Dictionary displaySettings(int width = 1920, int height = 1080)
{
    return Dictionary{
        {"DisplayWidth", QString::number(width)}, {"DisplayHeight", QString::number(height)},     {"DisplayBitsPerPixel", "32"},
        {"DisplayFrameRate", "60"},      {"DisplayViewingDistance", "570"}, {"DisplayWidthMM", "520"},
        {"DisplayHeightMM", "290"},      {"FOVWidthDeg", "49.0"},      {"FOVHeightDeg", "28.6"},
        {"DisplayBackgroundColor", "0.500000;0.500000;0.500000;1.000000"},
        {"DisplayChromaticMode", "RGB"}, {"DisplayRendering", "2D"},
    };
}

}  // namespace tp::bench
