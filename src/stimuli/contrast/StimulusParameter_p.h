#pragma once
// A named parameter of a contrast stimulus, as its shader form takes it: the grating and the
// checkerboard make one per uniform of their shader, the expression stimulus one per user
// parameter. The value is kept in the user's unit and converted by the parameter's unit into what
// the image is computed with (pixels, cycles per pixel, radians ...).

#include "model/values/PropertyList.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tp {

// Unit codes, from the "unitName" of a parameter entry.
enum ParameterUnit : std::int32_t {
    UnitlessUnit = 0,          // any other name: the value as it is
    SpatialUnit = 1,           // "Spatial", "Spatial (deg)": degrees to pixels
    SpatialFrequencyUnit = 2,  // "1/Spatial", "1/Spatial (cpd)": cycles per degree to cycles per pixel
    AngleUnit = 3,             // "Angle (deg)": degrees to radians
    FourierUnit = 4,           // "Fourier": scaled by the visual angle of one display pixel, degrees
    ArcMinUnit = 5,            // "ArcMin", "Spatial (arcmin)": minutes of arc to pixels
    IntegerUnit = 6,           // "Integer": truncated toward zero
    ImageFileUnit = 7,         // "Image File": the value is a file, nothing to convert
    PixelScaledUnit = 8,       // "Pixel Scaled": a phase shift per degree to radians per pixel
};

struct StimulusParameter {
    QString name;                    // the parameter's variable name
    std::optional<Dictionary> tag;   // its format when not a plain number (an image file: {"Value": path})
    float value = 0.0f;              // at set-up, in the user's unit
    std::int32_t unit = UnitlessUnit;
    float pixelValue = 0.0f;         // value converted by the unit
    int timeVaryingIndex = -1;       // its per-frame array, -1 when it does not vary within a presentation
    float trialValue = 0.0f;         // the current trial's value, converted by the unit
    float baseValue = 0.0f;          // Fourier parameters of the expression stimulus
};

std::int32_t parameterUnitCode(const QString& unitName);

// A value in the user's unit converted by the unit code, on the current display.
float convertParameterValue(std::int32_t unit, float value);

// An angle as the grating and the checkerboard take it at set-up, before conversion: the remainder
// of its division by 360 (with its sign), less 360 when above 180. A phase shift in "Pixel Scaled"
// units is brought into the same range whenever it is converted.
float setUpAngle(float degrees);

}  // namespace tp
