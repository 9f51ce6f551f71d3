#pragma once
// What every stimulus preview starts from: its colours, resolved by createColorPreview at one time
// (0 for a still preview, the frame's for a movie), and its numeric properties, evaluated at that
// time with the stimulus's duration as DURATION.

#include "model/values/PropertyList.h"

namespace tp {

// The warnings a preview ORs into its caller's flags, beside createColorPreview's bits 1 (a
// contrast was limited to the displayable maximum) and 8 (a colour could not be converted).
enum PreviewFlag : long {
    PreviewAliased = 2,       // a spatial period is below 2 display pixels
    PreviewNotGenerated = 4,  // the image could not be made
};

class PreviewInputs {
public:
    // Resolves the colours into lightColour and darkColour (four floats each) and the colour kind
    // into colourKind (when given); createColorPreview ORs its bits into flags (when given).
    PreviewInputs(const Dictionary& properties, long* flags, float* lightColour, float* darkColour,
                  long* colourKind, float time = 0.0f);
    PreviewInputs(const PreviewInputs&) = delete;
    PreviewInputs& operator=(const PreviewInputs&) = delete;

    // The value of a numeric property.
    float value(const char* key) const;
    // The values of the reserved variables in the properties' expressions (DURATION).
    const Dictionary& variableValues() const { return variables; }
    long colourKind() const { return kind; }
    // The code of the last colour space converted (ColourSpaces.h).
    long colourSpace() const { return space; }
    // The bits createColorPreview raised for these properties.
    long colourFlags() const { return colourBits; }
    // Adds a warning bit to the caller's flags; bits are never cleared.
    void flag(long bit) { *flags |= bit; }

private:
    const Dictionary& properties;
    Dictionary variables;
    float time;
    long ignoredFlags = 0;
    long* flags;
    long kind = 0;
    long space = 0;
    long colourBits = 0;
};

}  // namespace tp
