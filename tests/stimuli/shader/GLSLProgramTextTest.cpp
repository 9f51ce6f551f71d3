/*
 * Compares the vertex and fragment program texts made from a stimulus expression as strings, so no
 * OpenGL context is needed. Most tests go through one helper that puts a short marker in place of
 * the function library, then look for exact pieces of the result, down to spaces and tabs. A
 * change in the generator's layout therefore shows up here even if the program means the same. The
 * last tests cover the shared error text and how a compiler's message is cut down to its first
 * error.
 */
#include "model/files/Log.h"
#include "stimuli/shader/GLSLShaderGenerator.h"
#include "stimuli/shader/Shader.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A parameter as the generator takes it: a name, a unit and a value. The unit is the same for all
// of them here.
Dictionary parameter(const char* name, const Value& value)
{
    return Dictionary{{QStringLiteral("varName"), QString::fromLatin1(name)},
                      {QStringLiteral("unitName"), QStringLiteral("Unitless")},
                      {QStringLiteral("valueName"), value}};
}

// The marker keeps the texts short and shows where the library goes. The order of arguments
// changes on the way: lighting comes last here, but before type and mode in the generator.
GLSLSources sources(const QString& expression, long type, long mode, int lighting = 0,
                    const Array& params = Array(), const QStringList& locals = {})
{
    return createGLSLSources(expression, params, locals, QStringLiteral("/*library*/\n"), lighting, type, mode);
}

TEST(GLSLProgramText, DeclaresEachParameterOnceAndSizeOnlyByTheTemplate)
{
    const Array params{parameter("size", 128.0), parameter("freq", 0.1), parameter("phase", 0.5)};
    const GLSLSources program = sources(QStringLiteral("z=sin(freq*x+phase)"), GLSLContrast, 0, 0, params,
                                        {QStringLiteral("z"), QStringLiteral("w"), QStringLiteral("za")});
    // "size" is also passed as a parameter, so a count of 1 shows that the two sources do not both
    // declare it.
    EXPECT_EQ(program.fragment.count(QStringLiteral("uniform float size;")), 1);
    // The last parameter first, then the library, then the locals other than the outputs.
    EXPECT_TRUE(program.fragment.contains(
        QStringLiteral("uniform float scrollwheel;uniform float phase;uniform float freq;/*library*/\nvoid main (void) {")));
    EXPECT_TRUE(program.fragment.contains(QStringLiteral("float za = 1.;float w;z=sin(freq*x+phase);")));
    // "z" is in the list of locals but is an output, so the list must not declare it. "za" is an
    // output too, and is declared with the value 1.
    EXPECT_EQ(program.fragment.count(QStringLiteral("float z;")), 0);
    EXPECT_EQ(program.vertex, QStringLiteral("uniform float time; uniform float scrollwheel; uniform vec2 center; varying "
                                             "vec2 coordVar;void main(void){gl_Position = ftransform();coordVar = "
                                             "gl_Vertex.xy-center;}"));
}

// The same expression is built in three modes, which differ in how the colour is written out at
// the end and in how the coordinates are prepared.
TEST(GLSLProgramText, EndsAsTheChromaticModeWrites)
{
    const GLSLSources rgb = sources(QStringLiteral("z=x"), GLSLLuminance, 0);
    EXPECT_TRUE(rgb.fragment.endsWith(QStringLiteral(
        "vec3 _lum = 0.01*z*_cnt*_rgb1color;vec3 _color = vec3(_lum);vec3 _gammacorrected = "
        "_rgbGainGamma*pow(_color, _rgbInvGamma); gl_FragColor = vec4(_gammacorrected,za);}")));
    EXPECT_TRUE(rgb.fragment.contains(QStringLiteral(";vec3 _rgb0color = vec3(_rgb0);")));

    // Mode 10 writes the colour without the gamma step, and its background is a single float where
    // mode 0 has a vec3.
    const GLSLSources monoBits = sources(QStringLiteral("z=x"), GLSLLuminance, 10);
    EXPECT_TRUE(monoBits.fragment.endsWith(QStringLiteral("_color.b = 0.; \t\t\t\t\t\t\t\t\tza = 1.0;"
                                                          "gl_FragColor = vec4(_color,za);}")));
    EXPECT_TRUE(monoBits.fragment.contains(QStringLiteral("float _rgb0mono")));

    const GLSLSources dithered = sources(QStringLiteral("z=x"), GLSLContrast, 7);
    // Coordinates are snapped to blocks of 4 and the remainder picks the dither value: 13 gives a
    // remainder of 1 and a coordinate of 12.
    EXPECT_TRUE(dithered.fragment.contains(
        QStringLiteral("vec2 coord = coordVar;vec2 dither = mod(coord, 4.0); coord = (coord - dither);float x")));
    EXPECT_TRUE(dithered.fragment.contains(QStringLiteral("Bayerdithering4(dither)")));
}

TEST(GLSLProgramText, LightingDrawsTheLitColour)
{
    // The final 1 switches the lighting on. The lit colour then replaces the usual ending, but the
    // gamma step still follows it.
    const GLSLSources lit = sources(QStringLiteral("z=x"), GLSLContrast, 2, 1);
    EXPECT_TRUE(lit.vertex.contains(QStringLiteral("uniform vec3  LightPosition;")));
    EXPECT_TRUE(lit.fragment.contains(QStringLiteral("uniform sampler2D pattern;")));
    EXPECT_TRUE(lit.fragment.endsWith(QStringLiteral(
        "color = vec4(lum,lum,lum,1.);_color = vec3(color);vec3 _gammacorrected = _rgbGainGamma*pow(_color, "
        "_rgbInvGamma); gl_FragColor = vec4(_gammacorrected,za);}")));
    EXPECT_FALSE(lit.fragment.contains(QStringLiteral("_rgb0mono")));
}

TEST(GLSLProgramText, ReadsTheDefaultLibraryWhenNoneIsGiven)
{
    // An empty library text asks for the default one, recognised below by two of its functions.
    const GLSLSources program =
        createGLSLSources(QStringLiteral("z=x"), Array(), {}, QString(), 0, GLSLContrast, 0);
    EXPECT_TRUE(program.fragment.contains(QStringLiteral("float Bayerdithering8(vec2 offset)")));
    EXPECT_TRUE(program.fragment.contains(QStringLiteral("float pnoise(float x, float y)")));
}

TEST(GLSLProgramText, AFunctionWithoutGLSLFormGivesNoTexts)
{
    // The expression uses "mean", which cannot be written in GLSL. Both texts stay empty, so no
    // half-made program is handed on, and the error names the function.
    const GLSLSources program = sources(QStringLiteral("z=x-mean(x)"), GLSLContrast, 0);
    EXPECT_TRUE(program.vertex.isEmpty());
    EXPECT_TRUE(program.fragment.isEmpty());
    EXPECT_TRUE(program.error.contains(QLatin1String("'mean'")));
}

// Without the user default "GLSL" nothing is built: no OpenGL context is even needed.
TEST(GLSLProgramText, BuildsNothingWithoutTheGLSLDefault)
{
    // Set beforehand to show that neither call touches the shared error text, not even the one
    // whose expression has no GLSL form.
    setGLSLError(QStringLiteral("earlier"));
    EXPECT_EQ(createGLSLShader(QStringLiteral("z=x"), Array(), {}, QString(), 0, GLSLContrast, 0), nullptr);
    EXPECT_EQ(createGLSLShader(QStringLiteral("z=mean(x)"), Array(), {}, QString(), 0, GLSLContrast, 0), nullptr);
    EXPECT_EQ(GLSLError(), QStringLiteral("earlier"));
    // The error text outlives the test, so it is emptied for those that follow.
    setGLSLError(QString());
}

TEST(GLSLError, ReducesACompilerMessageToItsFirstError)
{
    // Covers two message styles, with "ERROR:" at the start of a line or "error:" after the
    // position. Warnings ahead of the first error are skipped and later errors dropped. A message
    // without an error comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"ERROR: 0:12: 'foo' : undeclared identifier\nERROR: 0:13: 'bar' : syntax error",
         " 'foo' : undeclared identifier\n"},
        {"WARNING: 0:3: implicit cast\nERROR: 0:7:missing", "7:missing"},
        {"0:1(47): warning: `w' unused\n0:1(52): error: `foo' undeclared\n0:1(60): error: type mismatch",
         " `foo' undeclared"},
        {"0:1(2): warning: extension not supported", "0:1(2): warning: extension not supported"},
        {"the shader source holds characters that are not ASCII", "the shader source holds characters that are not ASCII"},
    };
    for (const auto& [message, error] : cases)
        EXPECT_EQ(GLSLErrorOf(QString::fromLatin1(message)), QString::fromLatin1(error)) << message;
    EXPECT_TRUE(GLSLErrorOf(QString()).isNull());
}

}  // namespace
}  // namespace tp
