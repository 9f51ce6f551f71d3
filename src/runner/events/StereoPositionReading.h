#pragma once
// The horizontal position of a stimulus in its stereo forms: a plain value, "L=x" (left eye only),
// "R=x" (right eye only), "D=d" (a disparity about 0), or a value and a disparity ("x;D=d"). The
// single stimuli and the multimedia lists read it alike and differ only in what they do next.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class EventContext;

struct StereoHorizontalPosition {
    bool readable = false;    // false: the text is no position format, nothing was stored
    bool stereoForm = false;  // the text used "L", "R" or "D"
    long stereoMode = 0;      // 0 none, 1 left eye only, 2 right eye only, 3 both eyes
    Dictionary parts;         // the split texts by key ("PositionXR", "DisparityPositionXR", ...)
    bool positionVaries = false;   // the stored position varies within a presentation
    bool disparityVaries = false;  // the stored disparity varies within a presentation
};

// Splits the text and stores the position (into tagX and x) and the disparity (into tagD and d) as
// stored parameters of the event. stereoPrecomputable, when given, is the fixed-value flag of the
// stereo forms. A pair other than a value and a disparity stores nothing.
StereoHorizontalPosition storeStereoPosition(EventContext& event, const QString& text, std::optional<Dictionary>* tagX,
                                             float* x, std::optional<Dictionary>* tagD, float* d,
                                             bool* stereoPrecomputable);

}  // namespace tp
