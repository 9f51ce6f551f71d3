#pragma once
// A grating stimulus (linear, radial or angular grating, noise field or mask, each windowed by an
// envelope) described by its property dictionary: its element image at the scale of an editor
// preview, and its description to the shader generator.

#include "model/values/PropertyList.h"
#include "stimuli/generators/ElementBuffer.h"

#include <QString>

#include <optional>

namespace tp {

// The element image of a square preview of size pixels, scale preview pixels per display pixel,
// computed on the processor from the properties evaluated at time (seconds; 0 for a still preview,
// a frame's time for a movie). lightColour and darkColour
// (four floats each) receive the stimulus's colours and colourKind the colour kind, both from
// createColorPreview; flags receives its bits 1 and 8, and PreviewAliased when the carrier period
// is below 2 display pixels (the element is still drawn) or PreviewNotGenerated with a null
// result. Bits are only ever added to flags.
ElementBuffer createGratingStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind, float time);
// The same at time 0, the still preview.
ElementBuffer createGratingStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                           float* lightColour, float* darkColour, long* colourKind);

// Appends to params one entry per uniform of the stimulus's shader (ShaderParameters_p.h) and answers
// the line of shader code that computes it; none when the stimulus has no shader form (a mask, an
// unknown shape, Gaussian or pink noise), in which case it is computed on the processor. Entries
// appended before that answer stay in params; a seed of noise is drawn anew at every call.
std::optional<QString> createGLSLGratingStimulusParamsList(Array& params, const Dictionary& properties);

}  // namespace tp
