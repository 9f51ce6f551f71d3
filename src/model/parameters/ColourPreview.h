#pragma once
// Resolves the colour settings of an event's properties into the two colours of its preview.

#include "model/values/PropertyList.h"

namespace tp {

// Bits OR-ed into createColorPreview's flags.
enum ColourPreviewFlag : long {
    ColourPreviewClipped = 1,       // a colour was beyond the display and was converted at the maximum
    ColourPreviewUnconvertible = 8, // a colour could not be converted
};

// Reads "ContrastLuminanceType" and its colour spaces from properties, evaluated at time with the
// defaults, into colour1 and colour2 (RGB, then the requested contrast or luminance as a fraction).
// Returns the contrast/luminance type code (0 for an unknown type); spaceCode, when given, receives
// the code of the last colour space converted.
int createColorPreview(const Dictionary& properties, long* flags, float* colour1, float* colour2,
                       const Dictionary* defaults, float time, long* spaceCode);

}  // namespace tp
