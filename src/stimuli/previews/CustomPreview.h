#pragma once
// An expression stimulus described by its property dictionary and parameter list, computed on the
// processor at the scale of an editor preview.

#include "model/values/PropertyList.h"
#include "stimuli/generators/ElementBuffer.h"

#include <QString>

namespace tp {

// What a preview shows: the image itself, or the magnitude or phase of its spectrum, for which the
// stimulus is scaled to fill the preview.
enum CustomPreviewMode : long { PreviewImage = -1, PreviewMagnitudeSpectrum = 0, PreviewPhaseSpectrum = 1 };

// The image of the stimulus's "Expression" over a square preview of size pixels, at scale preview
// pixels per display pixel, its parameters converted with CreateScaledParamsList; the layout is
// CustomElementVect's. lightColour, darkColour, colourKind and flags as for
// createGratingStimulusPreview (GratingPreview.h); sizeOut receives the stimulus's edge in preview
// pixels. errorText (when given) receives a null text when the image was made without error, and
// otherwise the message for the editor's error field, the image's flags then holding
// PreviewNotGenerated. The image may come with an error.
ElementBuffer createCustomStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                          float* lightColour, float* darkColour, long* colourKind, float* sizeOut,
                                          const Array& params, long previewMode, QString* errorText);

}  // namespace tp
