// Every template variant compiles and links on this machine: each chromatic mode with each
// contrast type, without and with lighting, and each function library with its editor's calls.
#include "support/stimuli/ShaderFixture.h"

#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/shader/GLSLShaderGenerator.h"

namespace tp::test {
namespace {

constexpr long kChromaticModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
constexpr long kContrastTypes[] = {1, 2, 3, 4, 5, 9};

using ShaderCompileMatrix = ShaderTest;

TEST_F(ShaderCompileMatrix, EveryModeTypeAndLightingCompilesAndLinks)
{
    const QString expression = QStringLiteral("w=sin(x/8)*cos(y/8);z=w;za=1-w^2/2;zr=w;zg=-w;zb=w/2");
    const Array params{Dictionary{{QStringLiteral("varName"), QStringLiteral("size")},
                                  {QStringLiteral("valueName"), 64.0}},
                       Dictionary{{QStringLiteral("varName"), QStringLiteral("gain")},
                                  {QStringLiteral("valueName"), 0.5}}};
    for (const int lighting : {0, 1})
        for (const long mode : kChromaticModes)
            for (const long type : kContrastTypes) {
                const std::unique_ptr<Shader> shader = createGLSLShader(
                    expression, params, {QStringLiteral("w"), QStringLiteral("z")}, QString(), lighting, type, mode);
                ASSERT_TRUE(shader) << "lighting " << lighting << " mode " << mode << " type " << type << ": "
                                    << GLSLError().toStdString();
                EXPECT_NE(shader->programObject(), 0u);
                EXPECT_EQ(shader->shaderSize(), 64.0f);
            }
}

// The grating and checkerboard programs, with their editors' parameter lists and calls, in every
// mode and lighting; the noise's "color" parameter must live beside the lit colour.
TEST_F(ShaderCompileMatrix, EveryEditorsProgramCompilesWithItsLibrary)
{
    struct Stimulus {
        const char* library;
        Dictionary properties;
    };
    const Stimulus stimuli[] = {
        {"gratingstimulus", Dictionary{{QStringLiteral("CarrierShape"), QStringLiteral("Grating")}}},
        {"gratingstimulus", Dictionary{{QStringLiteral("CarrierShape"), QStringLiteral("Angular")}}},
        {"gratingstimulus", Dictionary{{QStringLiteral("CarrierShape"), QStringLiteral("Noise")},
                                       {QStringLiteral("NoiseType"), QStringLiteral("Uniform")},
                                       {QStringLiteral("NoiseColor"), QStringLiteral("White")}}},
        {"checkerstimulus", Dictionary{{QStringLiteral("CheckerType"), QStringLiteral("Cartesian")}}},
        {"checkerstimulus", Dictionary{{QStringLiteral("CheckerType"), QStringLiteral("Polar")}}},
    };
    for (const Stimulus& stimulus : stimuli) {
        const QString library = shaderLibrary(QString::fromLatin1(stimulus.library)).value_or(QString());
        ASSERT_FALSE(library.isEmpty()) << stimulus.library;
        Array params;
        const QString code = QLatin1String(stimulus.library) == QLatin1String("checkerstimulus")
                                 ? createGLSLCheckerStimulusParamsList(params, stimulus.properties)
                                 : createGLSLGratingStimulusParamsList(params, stimulus.properties).value_or(QString());
        ASSERT_FALSE(code.isEmpty());
        for (const int lighting : {0, 1})
            for (const long mode : kChromaticModes) {
                const std::unique_ptr<Shader> shader =
                    createGLSLShader(code, params, {}, library, lighting, GLSLContrast, mode);
                ASSERT_TRUE(shader) << code.toStdString() << " lighting " << lighting << " mode " << mode << ": "
                                    << GLSLError().toStdString();
            }
    }
}

// Every form of number the language reads becomes a literal the compiler takes: fractions without
// a whole part or without decimals, exponents, a second dot, values below and beyond single
// precision.
TEST_F(ShaderCompileMatrix, EveryNumberFormCompiles)
{
    const char* const numbers[] = {"1e-7", "2E+3", "1.5e3", ".5e-2", "5.", ".5", ".", "1.2.3", "1.2.3e1",
                                   "16777217", "0.0000001", "1e-50", "1e39", "340282356779733661637539395458142568448",
                                   "0.12345678901234567890"};
    for (const char* number : numbers)
        for (const char* form : {"z=%1+x", "z=x*%1", "z=(%1-x)^2", "z=x<%1"}) {
            const QString expression = QString::fromLatin1(form).arg(QLatin1String(number));
            EXPECT_TRUE(createGLSLShader(expression, Array(), {}, QString(), 0, GLSLContrast, 0))
                << expression.toStdString() << ": " << GLSLError().toStdString();
        }
}

}  // namespace
}  // namespace tp::test
