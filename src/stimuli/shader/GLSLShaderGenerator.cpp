/*
 * Builds GLSL 1.x program texts by joining fixed fragments of source around a translated stimulus
 * expression, then compiles them. createGLSLSources does the text work without touching OpenGL:
 * the expression goes through three translation passes, and the result is placed between
 * declarations, function library, pixel variables and colour steps. The order of the pieces
 * matters, because later pieces read names that earlier ones declare. Tables keyed by contrast
 * type and chromatic mode supply the parts that vary, with an empty text where a mode needs no
 * step. createGLSLShader adds the enable check, error reporting, compilation and the one uniform
 * that is filled here, so it needs a current OpenGL context.
 */
#include "stimuli/shader/GLSLShaderGenerator.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "platform/SimplexNoise.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "stimuli/shader/GLSLTranslation_p.h"
#include "stimuli/shader/Shader.h"

#include <epoxy/gl.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <iterator>

namespace tp {

namespace {

// ---- Vertex stage ----
constexpr const char* kVertexDeclarations =
    "uniform float time; uniform float scrollwheel; uniform vec2 center; varying vec2 coordVar;";
constexpr const char* kVertexLightingDeclarations =
    "uniform vec3  LightPosition;varying float LightIntensity; varying vec4 LightColor; varying vec3 Normal; "
    "varying vec3 EyeSpace;";
// Opens the brace that kVertexEnd closes; the optional lighting statements go between the two.
constexpr const char* kVertexMain = "void main(void){";
// Hands the fragment stage the vertex position and normal in eye space, where kLighting does its
// sums. The gl_Position written here is written again by kVertexEnd.
constexpr const char* kVertexLighting =
    "EyeSpace = vec3(gl_ModelViewMatrix * gl_Vertex); \t\t\t\tNormal = normalize(gl_NormalMatrix * gl_Normal); "
    "\t\t\t\tgl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; \t\t\t\tLightIntensity = 1.0;";
// coordVar is the position relative to the stimulus centre: with center (400,300), a vertex at
// (500,300) gives (100,0), and the fragments between vertices get interpolated values.
constexpr const char* kVertexEnd = "gl_Position = ftransform();coordVar = gl_Vertex.xy-center;}";

// ---- Fragment stage ----
constexpr const char* kFragmentDeclarations = "varying vec2 coordVar;const float pi = 3.141592654;";
constexpr const char* kFragmentLightingDeclarations =
    "varying float LightIntensity; varying vec4 LightColor; uniform sampler2D pattern; varying vec3 Normal; varying "
    "vec3 EyeSpace;";
// "size" is declared here, which is why fragmentDeclarations leaves it out of the per-parameter
// uniforms.
constexpr const char* kFragmentUniforms =
    "uniform float size; uniform float time; uniform float _cnt; uniform vec3 _rgb0; uniform vec3 _rgbInvGamma; "
    "uniform vec3 _rgbGainGamma; uniform vec3 _rgb1; uniform vec3 _rgb2; uniform float scrollwheel;";
// The varying is copied into coord because a fragment shader may not write to a varying, and
// kCoordinateSteps has to change the coordinate.
constexpr const char* kFragmentMain = "void main (void) {vec2 coord = coordVar;";
// The outputs start at 0 and za at 1, so an expression that assigns only z gives an opaque pixel.
constexpr const char* kPixelVariables =
    "float x = coord.x; float y = coord.y; float r = sqrt(dot(coord.xy,coord.xy));float theta = atan(y,x);"
    "float z = 0.;float zr = 0.;float zg = 0.;float zb = 0.;float za = 1.;";
// Must list the outputs that kPixelVariables declares: localDeclarations skips these names, since
// a second declaration in the same scope does not compile.
constexpr const char* kOutputNames[] = {"z", "za", "zr", "zg", "zb"};

// The leading semicolon ends the expression's last statement, which may come without one. Both
// color and, in kLitColour, _color are assigned but not declared, so a lit program depends on the
// function library to declare them. The grey level is centred on one half: with LightIntensity 1
// and _cnt 50, z = 1 gives 0.005*150 = 0.75, z = 0 gives 0.5 and z = -1 gives 0.25.
constexpr const char* kLighting =
    ";vec3 L = normalize(gl_LightSource[0].position.xyz - EyeSpace); \t\t\t\tvec3 E = normalize(-EyeSpace); "
    "\t\t\t\tvec3 R = normalize(-reflect(L,Normal)); \t\t\t\tvec4 Iamb = gl_FrontLightProduct[0].ambient; "
    "\t\t\t\tvec4 Idiff = gl_FrontLightProduct[0].diffuse * max(dot(Normal,L), 0.0); "
    "\t\t\t\tIdiff = clamp(Idiff, 0.0, 1.0); "
    "\t\t\t\tvec4 Ispec = gl_FrontLightProduct[0].specular * pow(max(dot(R,E),0.0),0.3*gl_FrontMaterial.shininess); "
    "\t\t\t\tIspec = clamp(Ispec, 0.0, 1.0); \t\t\t\tfloat lum = LightIntensity*0.005*(100.+z*_cnt); "
    "\t\t\t\tcolor = vec4(lum,lum,lum,1.);";
// The ending reads _color: the lit model shows the lit colour, not the library's black.
constexpr const char* kLitColour = "_color = vec3(color);";

// Declares the same three names as kColours, so the luminance texts work with either. A background
// of (0.2, 0.5, 0.8) becomes 0.5 in all three guns, which lets the encodings of modes 2, 4, 5 and
// 10 read the red component alone.
constexpr const char* kGreyColours =
    ";float _rgb0mono = (_rgb0.r+_rgb0.g+_rgb0.b)/3.; vec3 _rgb0color = vec3(_rgb0mono, _rgb0mono, _rgb0mono);"
    ";float _rgb1mono = (_rgb1.r+_rgb1.g+_rgb1.b)/3.; vec3 _rgb1color = vec3(_rgb1mono, _rgb1mono, _rgb1mono);"
    ";float _rgb2mono = (_rgb2.r+_rgb2.g+_rgb2.b)/3.; vec3 _rgb2color = vec3(_rgb2mono, _rgb2mono, _rgb2mono);";
constexpr const char* kColours = ";vec3 _rgb0color = vec3(_rgb0);;vec3 _rgb1color = vec3(_rgb1);;vec3 _rgb2color = vec3(_rgb2);";
// The modes whose colours are grey, the mean of the three guns.
constexpr long kGreyModes[] = {1, 2, 4, 5, 10};

constexpr const char* kColourLine = "vec3 _color = vec3(_lum);";
// The two statements that turn z, or zr, zg and zb, into _color for one contrast type; the
// luminance text comes first because kColourLine reads _lum.
struct TypeText {
    long type;
    const char* luminance;
    const char* colour;
};
// _cnt is a percentage, hence the factor 0.01. For GLSLContrast, a background of 0.5 with z = 1,
// _cnt = 50 and _rgb1color = 1 gives 0.5 + 0.01*0.5*50 = 0.75. In the light-dark types the minus
// sign cancels that of a negative z, so _rgb2color alone sets the direction: z = -0.5, _cnt = 40
// and _rgb2color = 1 give a luminance of 0.2.
constexpr TypeText kTypeTexts[] = {
    {GLSLContrast, "vec3 _lum = _rgb0color+0.01*_rgb0color*z*_cnt*_rgb1color;", kColourLine},
    {GLSLLuminance, "vec3 _lum = 0.01*z*_cnt*_rgb1color;", kColourLine},
    {GLSLLightDarkLuminance,
     "vec3 _lum; if(z>0.) _lum = 0.01*z*_cnt*_rgb1color; else _lum = -0.01*z*_cnt*_rgb2color;", kColourLine},
    {GLSLLightDarkContrast,
     "vec3 _lum; if(z>0.) _lum = _rgb0color+0.01*_rgb0color*z*_cnt*_rgb1color; else _lum = "
     "_rgb0color-0.01*_rgb0color*z*_cnt*_rgb2color;",
     kColourLine},
    {GLSLCustomColour, "", "vec3 _color = vec3(zr,zg,zb);"},
};
// Any other type has no _lum of its own: it reads the library's.
constexpr TypeText kOtherType = {0, "", kColourLine};

// One statement text for a chromatic mode. A mode without a row gets an empty text from modeText,
// so a table lists only the modes that need the step.
struct ModeText {
    long mode;
    const char* text;
};

// The coordinate of a pixel pair (Color Bits++ and Bits#) or of a dithering block.
constexpr ModeText kCoordinateSteps[] = {
    {3, "coord.s = (coord.s - mod(coord.s, 2.0));"},
    {11, "coord.s = (coord.s - mod(coord.s, 2.0));"},
    {6, "vec2 dither = mod(coord, 2.0); coord = (coord - dither);"},
    {7, "vec2 dither = mod(coord, 4.0); coord = (coord - dither);"},
    {8, "vec2 dither = mod(coord, 8.0); coord = (coord - dither);"},
};

// The 16-bit level is rounded before it is split, so that a fraction above 255.5 in the low byte
// never saturates at 255 and loses its carry: the bytes are those of the processor's encoding.
constexpr const char* kMonoBits =
    "_color.r = _rgbGainGamma.r*pow(_color.r, _rgbInvGamma.r); "
    "\t\t\t\t\t\t\t\t\tfloat _index = floor(_color.r * 65535.0 + 0.5) + 0.01; "
    "\t\t\t\t\t\t\t\t\t_color.r = floor(_index / 256.0) / 255.0; "
    "\t\t\t\t\t\t\t\t\t_color.g = mod(_index, 256.0) / 255.0; "
    "\t\t\t\t\t\t\t\t\t_color.b = 0.; "
    "\t\t\t\t\t\t\t\t\tza = 1.0;";
// Spreads each 16-bit gun over two neighbouring pixels: gl_FragCoord.x lies on half-integers, so
// 0.5 takes the high bytes and 1.5 the low ones. The two halves belong together only if both
// pixels compute the same colour, which is why modes 3 and 11 also have a row in kCoordinateSteps.
// Level 1000 is split into 3 and 232, as 3*256 + 232.
constexpr const char* kColourBits =
    "_color = _rgbGainGamma*pow(_color, _rgbInvGamma); "
    "\t\t\t\t\t\t\t\t\tvec3 _index = floor(_color * 65535.0 + 0.5) + 0.01; "
    "\t\t\t\t\t\t\t\t\tvec3 _hibytes = floor(_index / 256.0) / 255.0; "
    "\t\t\t\t\t\t\t\t\tvec3 _lobytes = mod(_index, 256.0) / 255.0; "
    "\t\t\t\t\t\t\t\t\tif (mod(gl_FragCoord.x, 2.0) < 1.0) \t\t\t\t\t\t\t\t\t{ "
    "\t\t\t\t\t\t\t\t\t\t_color.r = _hibytes.r; "
    "\t\t\t\t\t\t\t\t\t\t_color.g = _hibytes.g; "
    "\t\t\t\t\t\t\t\t\t\t_color.b = _hibytes.b; "
    "\t\t\t\t\t\t\t\t\t} \t\t\t\t\t\t\t\t\telse \t\t\t\t\t\t\t\t\t{ "
    "\t\t\t\t\t\t\t\t\t\t_color.r = _lobytes.r; "
    "\t\t\t\t\t\t\t\t\t\t_color.g = _lobytes.g; "
    "\t\t\t\t\t\t\t\t\t\t_color.b = _lobytes.b; "
    "\t\t\t\t\t\t\t\t\t} \t\t\t\t\t\t\t\t\tza = 1.0;";
// Modes 4 and 5 split a grey level into a base byte and a remainder that raises single guns by
// one. In mode 4 there are 255*7 = 1785 steps: _i = 900 gives base 128 and remainder 4, hence
// (128,129,128); full white gives base 255 and remainder 0, so no gun passes 255. Modes 6, 7 and 8
// compare the low byte, scaled per mode, with a threshold for the pixel's place in its block. They
// read dither, which only their rows in kCoordinateSteps declare, so the two tables must change
// together.
constexpr ModeText kEncodings[] = {
    {2, kMonoBits},
    {10, kMonoBits},
    {3, kColourBits},
    {11, kColourBits},
    {4, "int _i = int(round(_color.x*1785.)); "
        "\t\t\t\t\t\t\t\t\tint _base = _i/7; "
        "\t\t\t\t\t\t\t\t\tint _left = _i-7*_base; "
        "\t\t\t\t\t\t\t\t\tfloat _red = float(_base); "
        "\t\t\t\t\t\t\t\t\tfloat _green = float(_base); "
        "\t\t\t\t\t\t\t\t\tfloat _blue = float(_base); "
        "\t\t\t\t\t\t\t\t\tif(_left==1) _blue = _blue+1.; "
        "\t\t\t\t\t\t\t\t\telse if(_left==2) _red = _red+1.; "
        "\t\t\t\t\t\t\t\t\telse if(_left==3) {_red = _red+1.; _blue = _blue+1.;} "
        "\t\t\t\t\t\t\t\t\telse if(_left==4) _green = _green+1.; "
        "\t\t\t\t\t\t\t\t\telse if(_left==5) {_green = _green+1.; _blue = _blue+1.;} "
        "\t\t\t\t\t\t\t\t\telse if(_left==6) {_red = _red+1.; _green = _green+1.;} "
        "\t\t\t\t\t\t\t\t\t_color = vec3(_red,_green,_blue)/255.;"},
    {5, "int _i = int(round(_color.x*765.)); "
        "\t\t\t\t\t\t\t\t\tint _base = _i/3; "
        "\t\t\t\t\t\t\t\t\tint _left = _i-3*_base; "
        "\t\t\t\t\t\t\t\t\tfloat _red = float(_base); "
        "\t\t\t\t\t\t\t\t\tfloat _green = float(_base); "
        "\t\t\t\t\t\t\t\t\tfloat _blue = float(_base); "
        "\t\t\t\t\t\t\t\t\tif(_left==1) {_red = _red+1.; _blue = _blue+1.;} "
        "\t\t\t\t\t\t\t\t\telse if(_left==2) _green = _green+1.; "
        "\t\t\t\t\t\t\t\t\t_color = vec3(_red,_green,_blue)/255.;"},
    {6, "vec3 _index = _color * 65535.0; "
        "\t\t\t\t\t\t\t\t\tvec3 _basebyte = floor(_index / 256.0); "
        "\t\t\t\t\t\t\t\t\tvec3 _incbyte = mod(_index, 256.0); "
        "\t\t\t\t\t\t\t\t\tfloat _limit = Bayerdithering2(dither); "
        "\t\t\t\t\t\t\t\t\t_color = (_basebyte + step(_limit, _incbyte)) / 255.0;"},
    {7, "vec3 _index = _color * 65535.0; "
        "\t\t\t\t\t\t\t\t\tvec3 _basebyte = floor(_index / 256.0); "
        "\t\t\t\t\t\t\t\t\tvec3 _incbyte = mod(_index, 256.0) / 16.0; "
        "\t\t\t\t\t\t\t\t\tfloat _limit = Bayerdithering4(dither); "
        "\t\t\t\t\t\t\t\t\t_color = (_basebyte + step(_limit, _incbyte)) / 255.0;"},
    {8, "vec3 _index = _color * 65535.0; "
        "\t\t\t\t\t\t\t\t\tvec3 _basebyte = floor(_index / 256.0); "
        "\t\t\t\t\t\t\t\t\tvec3 _incbyte = mod(_index, 256.0) / 64.0; "
        "\t\t\t\t\t\t\t\t\tfloat _limit = Bayerdithering8(dither); "
        "\t\t\t\t\t\t\t\t\t_color = (_basebyte + step(_limit, _incbyte)) / 255.0;"},
};

// The video-processor modes write their encoding as it is: its gamma is already in it.
constexpr long kEncodedModes[] = {2, 3, 10, 11};
// Both endings close the brace opened by kFragmentMain, so a fragment text takes exactly one of
// them, as its last piece.
constexpr const char* kEncodedEnding = "gl_FragColor = vec4(_color,za);}";
constexpr const char* kGammaEnding =
    "vec3 _gammacorrected = _rgbGainGamma*pow(_color, _rgbInvGamma); gl_FragColor = vec4(_gammacorrected,za);}";

// The library's pnoise reads the noise's lattice shuffle from this uniform; unused, the compiler
// removes it.
constexpr const char* kSimplexShuffleUniform = "_simplexShuffleTable";

// Needs the context that owns the program to be current. The values stay with the linked program,
// so one call after building is enough.
void fillSimplexShuffle(const Shader& shader)
{
    const long location = shader.getUniformLocation(kSimplexShuffleUniform);
    // -1 means that the linked program has no such active uniform; returning here leaves the
    // current program untouched.
    if (location == -1)
        return;
    // The copy has no bound of its own: the permutation must hold no more than 256 entries.
    std::array<GLfloat, 256> table{};
    std::copy(simplexPermutation().begin(), simplexPermutation().end(), table.begin());
    GLint previous = 0;
    // glUniform4fv writes to the program in use, so the shader's program is made current for the
    // upload and the caller's is put back afterwards.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(shader.programObject());
    // The 256 values travel as 64 vec4 elements, four entries in each.
    glUniform4fv(GLint(location), 64, table.data());
    glUseProgram(GLuint(previous));
}

template <typename Range> bool holds(const Range& modes, long mode)
{
    return std::find(std::begin(modes), std::end(modes), mode) != std::end(modes);
}

// Takes the table as auto so that arrays of different lengths fit. The fallback is an empty string
// and not null, so callers can append the result unchecked.
const char* modeText(const auto& table, long mode)
{
    for (const ModeText& row : table)
        if (row.mode == mode)
            return row.text;
    return "";
}

// The reference points to a constant with static lifetime, so callers may keep it.
const TypeText& typeText(long type)
{
    for (const TypeText& row : kTypeTexts)
        if (row.type == type)
            return row;
    return kOtherType;
}

QString parameterName(const Value& entry) { return entry.toDictionary().stringValue(QStringLiteral("varName")); }

QString vertexSource(bool lighting)
{
    QString text = QLatin1String(kVertexDeclarations);
    if (lighting)
        text += QLatin1String(kVertexLightingDeclarations);
    text += QLatin1String(kVertexMain);
    if (lighting)
        text += QLatin1String(kVertexLighting);
    return text + QLatin1String(kVertexEnd);
}

// Steps up to the library: the declarations, and one uniform per parameter but "size", the last
// parameter first.
QString fragmentDeclarations(const Array& params, bool lighting)
{
    QString text = QLatin1String(kFragmentDeclarations);
    if (lighting)
        text += QLatin1String(kFragmentLightingDeclarations);
    text += QLatin1String(kFragmentUniforms);
    // The index is signed so that an empty list starts at -1 and the loop does not run.
    for (qsizetype k = params.count() - 1; k >= 0; --k) {
        const QString name = parameterName(params[k]);
        if (name != QLatin1String("size"))
            text += QStringLiteral("uniform float %1;").arg(name);
    }
    return text;
}

QString localDeclarations(const QStringList& localVariables)
{
    QString text;
    for (const QString& name : localVariables)
        if (std::none_of(std::begin(kOutputNames), std::end(kOutputNames),
                         [&](const char* output) { return name == QLatin1String(output); }))
            text += QStringLiteral("float %1;").arg(name);
    return text;
}

// From the pixel's colour to gl_FragColor.
QString colourSteps(bool lighting, long contrastType, long chromaticMode)
{
    // The lit model returns early: contrast type and chromatic mode have no effect on its colour,
    // which gets the gamma ending without any mode encoding.
    if (lighting)
        return QLatin1String(kLighting) + QLatin1String(kLitColour) + QLatin1String(kGammaEnding);
    QString text = QLatin1String(holds(kGreyModes, chromaticMode) ? kGreyColours : kColours);
    const TypeText& type = typeText(contrastType);
    text += QLatin1String(type.luminance);
    text += QLatin1String(type.colour);
    text += QLatin1String(modeText(kEncodings, chromaticMode));
    // Modes outside kEncodedModes, bit stealing and dithering included, pass through the gamma
    // correction after their encoding step.
    return text + QLatin1String(holds(kEncodedModes, chromaticMode) ? kEncodedEnding : kGammaEnding);
}

// The value of "size" over the parameters; 0 when it has none (a grating or checkerboard list) or it
// does not evaluate.
float stimulusSize(const Array& params)
{
    const bool listed = std::any_of(params.begin(), params.end(),
                                    [](const Value& entry) { return parameterName(entry) == QLatin1String("size"); });
    float size = 0.0f;
    // The listed test comes first so that a list without "size" is never handed to
    // checkExpression. A failed evaluation returns 0 whatever was left in size.
    if (!listed || !checkExpression(QStringLiteral("size"), params, &size, 0))
        return 0.0f;
    return size;
}

}  // namespace

std::optional<QString> shaderLibrary(const QString& name)
{
    QFile file(paths::resource(QStringLiteral("Shaders/%1.frag").arg(name)));
    // A file that cannot be opened gives no value, while an empty file still gives a present,
    // empty text.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

GLSLSources createGLSLSources(const QString& expression, const Array& params, const QStringList& localVariables,
                              const QString& functions, int lighting, long contrastType, long chromaticMode)
{
    // The order of the passes matters. Numbers become float literals first, so 2 turns into
    // 2.000000. Then comparisons are cast and operators become calls, and last the calls are
    // renamed to the library's versions: x%y becomes mod(x,y) and then _fmod(x,y).
    const LibraryCalls statements = callLibraryFunctions(castBooleanToFloat(convertIntToFloatString(expression)));
    if (!statements.error.isEmpty())
        return {QString(), QString(), statements.error};
    // Only the value 1 turns lighting on; any other number gives the flat texts.
    const bool lit = lighting == 1;
    QString fragment = fragmentDeclarations(params, lit);
    // Null and empty differ here: a null text loads the resource, whereas an empty one is used as
    // it is. The library comes after the uniforms and before main, so that its functions can read
    // the former and be called from the latter.
    fragment += functions.isNull() ? shaderLibrary(QStringLiteral("functions")).value_or(QString()) : functions;
    fragment += QLatin1String(kFragmentMain);
    // Has to precede kPixelVariables, because x, y, r and theta are computed from coord and must
    // see the snapped value. In mode 3 a coord.s of 7.3 becomes 6 before x is set.
    fragment += QLatin1String(modeText(kCoordinateSteps, chromaticMode));
    fragment += QLatin1String(kPixelVariables);
    fragment += localDeclarations(localVariables);
    fragment += statements.text;
    fragment += colourSteps(lit, contrastType, chromaticMode);
    return {vertexSource(lit), fragment, QString()};
}

std::unique_ptr<Shader> createGLSLShader(const QString& expression, const Array& params,
                                         const QStringList& localVariables, const QString& functions, int lighting,
                                         long contrastType, long chromaticMode)
{
    // This null sets no GLSL error, so a caller cannot take every null result to mean that a new
    // error text is waiting.
    if (!appServices().isGLSLEnabled())
        return nullptr;
    const GLSLSources sources =
        createGLSLSources(expression, params, localVariables, functions, lighting, contrastType, chromaticMode);
    // A translation error is recorded and logged before any shader is built, so no OpenGL call is
    // made for it here.
    if (!sources.error.isEmpty()) {
        setGLSLError(sources.error);
        logError(QStringLiteral("createGLSLShader"), sources.error);
        return nullptr;
    }
    std::unique_ptr<Shader> shader = Shader::initWithVertexShader(sources.vertex, sources.fragment, stimulusSize(params));
    // Done here, once the program exists, because the shuffle table is not among the uniforms the
    // caller is expected to set.
    if (shader)
        fillSimplexShuffle(*shader);
    return shader;
}

}  // namespace tp
