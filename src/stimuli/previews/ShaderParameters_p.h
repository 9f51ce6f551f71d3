#pragma once
// The entries with which a stimulus describes its uniforms to the shader generator: one
// {"varName", "unitName", "valueName"} dictionary per uniform, where the unit label tells the
// uniform scaler how to convert the value (lengths to pixels, frequencies to cycles per pixel,
// angles to radians) before it reaches the shader.

#include "model/values/PropertyList.h"

#include <span>

namespace tp {

inline constexpr const char* kSpatialFrequencyUnit = "1/Spatial (cpd)";
inline constexpr const char* kSpatialUnit = "Spatial (deg)";
inline constexpr const char* kAngleUnit = "Angle (deg)";
inline constexpr const char* kUnitlessUnit = "Unitless";
inline constexpr const char* kIntegerUnit = "Integer";
// An angle per pixel: radians per preview pixel after scaling.
inline constexpr const char* kPixelScaledUnit = "Pixel Scaled";

void appendShaderParameter(Array& params, const char* varName, const char* unitName, const Value& value);

// One entry of a fixed list: its value is the text of a property, or one of the stimulus's codes
// as a number.
template <typename Codes> struct ShaderRow {
    const char* varName;
    const char* unitName;
    const char* propertyKey;
    int Codes::*code = nullptr;
};

template <typename Codes>
void appendShaderRows(Array& params, const Dictionary& properties, std::span<const ShaderRow<Codes>> rows,
                      const Codes& codes)
{
    for (const ShaderRow<Codes>& row : rows)
        appendShaderParameter(params, row.varName, row.unitName,
                              row.code ? Value(codes.*row.code)
                                       : Value(properties.stringValue(QString::fromLatin1(row.propertyKey))));
}

}  // namespace tp
