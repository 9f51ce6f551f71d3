#pragma once
// The position of a single stimulus, its horizontal part in one of its stereo forms: a plain value,
// "L=x" (left eye only), "R=x" (right eye only), "D=d" (a disparity about 0), or a value and a
// disparity ("x;D=d"). The single stimuli and the multimedia lists read the horizontal part alike
// and differ only in what they do next.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class EventContext;
class RunEvent;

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

// The position of one stimulus: its properties as read and, in pixels, as placed on the display.
// initPositionWithStereoSupport fills what it reaches and leaves the rest as the caller set it.
struct StimulusPosition {
    long PositionCoordinates = 1;  // 1 Cartesian, 2 polar (the horizontal value a radius, the vertical an angle)
    long StereoMode = 0;           // 0 none, 1 left eye only, 2 right eye only, 3 both eyes
    std::optional<Dictionary> tagPositionXR_DEG;
    std::optional<Dictionary> tagPositionYTheta_DEG;
    std::optional<Dictionary> tagDisparityPositionXR_ARCMIN;
    float PositionXR_DEG = 0.0f;
    float PositionYTheta_DEG = 0.0f;
    float DisparityPositionXR_ARCMIN = 0.0f;  // stays in minutes of arc: the callers convert it
    float PositionX_PIX = 0.0f;
    float PositionY_PIX = 0.0f;
};

// Reads "PositionXR" (a plain value, "L=x", "R=x", "D=d" or two of these joined by ";"),
// "PositionYTheta" and "PositionCoordinates" of a stimulus and converts the position to pixels on
// the current display. A format it cannot read, or a stereo form in a run drawn in 2-D, is a run
// error that ends the reading where it stands.
void initPositionWithStereoSupport(RunEvent& event, const Dictionary& properties, StimulusPosition& position);

}  // namespace tp
