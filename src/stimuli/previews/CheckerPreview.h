#pragma once
// A checkerboard stimulus described by its property dictionary: its element image at the scale of
// an editor preview, and its description to the shader generator.

#include "model/values/PropertyList.h"
#include "stimuli/generators/ElementBuffer.h"

#include <QString>

namespace tp {

// As createGratingStimulusPreview (GratingPreview.h): the board of a square preview of size pixels
// at scale preview pixels per display pixel, with the colours and colour kind of
// createColorPreview; flags receives bits 1 and 8 from it and PreviewNotGenerated with a null
// result. The properties are evaluated at time (seconds), as for the grating.
ElementBuffer createCheckerStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind, float time);
// The same at time 0, the still preview.
ElementBuffer createCheckerStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind);

// Appends to params one entry per uniform of the board's shader and answers the line of shader
// code that computes it: a Cartesian board takes 12 entries, any other a polar one with 14.
QString createGLSLCheckerStimulusParamsList(Array& params, const Dictionary& properties);

}  // namespace tp
