#pragma once
// The parameters of a stimulus's program converted to the units of a preview: lengths to preview
// pixels, spatial frequencies to cycles per preview pixel, angles to radians. The expression
// preview, the shader preview and the editors all convert through CreateScaledParamsList.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

inline constexpr const char* kArcMinUnit = "Spatial (arcmin)";
inline constexpr const char* kFourierUnit = "Fourier";

// A new list of new entries {"varName", "unitName", "valueName"}, the values evaluated at time 0
// with variables (DURATION and the like) and converted by their unit on the current display, at
// scale preview pixels per display pixel in a preview of size pixels. "size" is the stimulus's
// size in degrees whatever its unit; it stays text when it is not a plain value. Numbers are
// stored as numbers, image file paths as text. flags (when given) receives PreviewAliased when a
// period is below 2 display pixels; the value is still converted.
Array CreateScaledParamsList(int size, float scale, long* flags, const Array& params, const Dictionary& variables);

// The parameters of one frame of an expression stimulus's movie, of size pixels at scale, at time
// (seconds) with variables: a new list in the order of params, each entry's name and unit copied.
// This conversion is the movie's own and differs from CreateScaledParamsList: angles in degrees
// become radians without being reduced first, a "Fourier" value is size x v x the angle of one
// display pixel in degrees (not divided by scale, not checked), and units it does not name
// ("Unitless", "Angle (rad)" and the rest) pass unconverted. aliased (when given) receives, for the
// last spatial-frequency parameter, whether its period is below 2 display pixels; it is left alone
// when there is none.
Array CreateMovieParamsList(int size, float scale, float time, const Array& params, const Dictionary& variables,
                            std::optional<bool>* aliased);

// Evaluates value as the program name = value; name. 1 with the value in out, 0 when it is not a
// plain value (an expression of other variables, a list, a range).
int isScalar(const QString& name, const QString& value, float* out);

}  // namespace tp
