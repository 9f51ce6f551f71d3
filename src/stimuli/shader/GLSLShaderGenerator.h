#pragma once
// The GLSL program of a stimulus stated in the expression language: the expression's statements
// (assigning z and za, or zr, zg and zb for a colour stimulus) translated into GLSL
// (GLSLTranslation_p.h) and wrapped in fixed vertex and fragment texts chosen by the contrast or
// luminance type, the display's chromatic mode and the lighting of the 3-D preview.
//
// The program's uniforms, all set by the caller: "time" and "scrollwheel" (both stages), "center"
// (vertex: subtracted from the vertex position to give the stimulus coordinate), "size" (stimulus
// size in pixels), "_cnt" (contrast or luminance in percent), "_rgb0", "_rgb1", "_rgb2"
// (background, first and second colour), "_rgbInvGamma" and "_rgbGainGamma" (gamma correction per
// channel), one float per parameter other than "size" named by its "varName"; with lighting also
// "LightPosition" and the sampler "pattern".

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tp {

class Shader;

// Contrast/luminance types of the template.
enum GLSLContrastType : long {
    GLSLContrast = 1,
    GLSLLuminance = 2,
    GLSLLightDarkLuminance = 3,
    GLSLLightDarkContrast = 4,
    GLSLCustomColour = 5,
};

// The vertex and fragment texts of a stimulus program.
struct GLSLSources {
    QString vertex;
    QString fragment;
    // Set, and the texts empty, when the expression calls a function no fragment can compute.
    QString error;
};

// The texts of the program. params are the stimulus's parameter entries {"varName", "unitName",
// "valueName"} in the preview's units; localVariables the names the expression assigns; functions
// the function library (null: the resource "Shaders/functions.frag", empty when missing); lighting
// 1 for the lit 3-D model; chromaticMode 0 RGB, 1 Achromatic, 2 Mono Bits++, 3 Color Bits++, 4 and
// 5 bit stealing, 6, 7, 8 dithering over 2x2, 4x4, 8x8 pixels, 10 Mono Bits#, 11 Color Bits#.
GLSLSources createGLSLSources(const QString& expression, const Array& params, const QStringList& localVariables,
                              const QString& functions, int lighting, long contrastType, long chromaticMode);

// The compiled program of those texts, made for the stimulus size the "size" parameter evaluates to
// (0 when it does not). Nothing is built, and null returned, unless the user default "GLSL" is on.
// Null when a function has no GLSL form or the program fails to compile or link; GLSLError
// (Shader.h) then says why.
std::unique_ptr<Shader> createGLSLShader(const QString& expression, const Array& params,
                                         const QStringList& localVariables, const QString& functions, int lighting,
                                         long contrastType, long chromaticMode);

// The text of the function library named name ("functions", "gratingstimulus",
// "checkerstimulus"): the resource "Shaders/<name>.frag"; none when it is missing.
std::optional<QString> shaderLibrary(const QString& name);

}  // namespace tp
