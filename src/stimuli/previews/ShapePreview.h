#pragma once
// A shape stimulus (a regular polygon drawn filled, as an outline, as dots at its corners or as a
// stippled outline) described by its property dictionary, drawn for an editor preview.

#include "model/values/PropertyList.h"

#include <QImage>

namespace tp {

struct RGBAColor;

// The shape drawn over the display's background colour into a new size x size RGBA8888 picture,
// at scale preview pixels per display pixel, the properties evaluated at time (seconds; 0 for a
// still preview, a frame's time for a movie); y runs up, as on the display. The line width and point
// diameter are "ShapeModeSize" x scale / lineWidthDivisor (a movie draws them 25 times thinner than
// the still preview). lightColour, darkColour, colourKind and flags as for createGratingStimulusPreview
// (GratingPreview.h); flags receives PreviewNotGenerated with a null picture. The shape is white
// when its colour cannot be converted or its colour kind is neither contrast nor luminance. An
// unknown shape type or drawing mode shows the background only.
QImage createShapeStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                  float* lightColour, float* darkColour, long* colourKind,
                                  const RGBAColor& background, float time = 0.0f,
                                  float lineWidthDivisor = 1.0f);

}  // namespace tp
