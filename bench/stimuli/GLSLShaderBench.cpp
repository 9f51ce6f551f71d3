// Building a grating's preview program on the graphics side: the shader parameter list, its
// conversion to preview units, the translation into GLSL, compiling and linking. The editors rebuild
// it at every step of a slider drag.
//
// "Cached": the same text every time, as in a drag (the values are uniforms), which Mesa's shader
// cache answers without compiling. "Uncached": a new comment in the library every time, so that
// every build compiles. "AndDraw" adds the first draw of a 256 x 256 preview, where llvmpipe
// translates the program into machine code.
#include "GLSLEnabledServices.h"
#include "GuiApplication.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/previews/ScaledParameters.h"
#include "stimuli/shader/GLSLShaderGenerator.h"
#include "stimuli/shader/Shader.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <QUuid>

#include <memory>

namespace {

constexpr int kPreviewSide = 256;

class PreviewContext {
public:
    PreviewContext()
    {
        tp::setAppServices(&services);
        tp::thePsychDisplay = tp::InitPsychDisplay(0, 1024, 768, 0.3f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!context.isCurrent())
            return;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kPreviewSide, kPreviewSide);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, kPreviewSide, kPreviewSide);
        ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        library = tp::shaderLibrary(QStringLiteral("gratingstimulus")).value_or(QString());
        ready = ready && !library.isEmpty();
    }

    bool ready = false;
    QString library;

private:
    std::unique_ptr<QGuiApplication> application = tp::bench::makeGuiApplication();
    GLSLEnabledServices services;
    tp::OffscreenGLContext context;
    GLuint frameBuffer = 0;
    GLuint colour = 0;
};

PreviewContext& previewContext()
{
    static PreviewContext context;
    return context;
}

const tp::Dictionary& gratingProperties()
{
    static const tp::Dictionary properties{
        {QStringLiteral("CarrierShape"), QStringLiteral("Grating")},
        {QStringLiteral("CarrierSF"), QStringLiteral("2")},
        {QStringLiteral("CarrierType"), QStringLiteral("Sinusoidal")},
        {QStringLiteral("CarrierOrientation"), QStringLiteral("30")},
        {QStringLiteral("CarrierPhase"), QStringLiteral("90")},
        {QStringLiteral("EnvelopType"), QStringLiteral("Gaussian")},
        {QStringLiteral("EnvelopShape"), QStringLiteral("Circular")},
        {QStringLiteral("EnvelopRadius"), QStringLiteral("1")},
        {QStringLiteral("EnvelopSigma"), QStringLiteral("0.5")},
        {QStringLiteral("EnvelopOrientation"), QStringLiteral("0")},
        {QStringLiteral("EnvelopAspectRatio"), QStringLiteral("1")},
    };
    return properties;
}

// One build of the preview program; the library text is given, so that a caller can make it new.
std::unique_ptr<tp::Shader> buildGratingProgram(const QString& library)
{
    tp::Array params;
    const std::optional<QString> code = tp::createGLSLGratingStimulusParamsList(params, gratingProperties());
    const tp::Array scaled = tp::CreateScaledParamsList(kPreviewSide, 1.0f, nullptr, params, tp::Dictionary());
    return tp::createGLSLShader(*code, scaled, {}, library, 0, tp::GLSLContrast, 0);
}

void drawPreview(const tp::Shader& shader)
{
    glUseProgram(shader.programObject());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kPreviewSide / 2.0, kPreviewSide / 2.0, -kPreviewSide / 2.0, kPreviewSide / 2.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRectf(-kPreviewSide / 2.0f, -kPreviewSide / 2.0f, kPreviewSide / 2.0f, kPreviewSide / 2.0f);
    glUseProgram(0);
    glFinish();
}

enum class Build { Cached, Uncached, UncachedAndDraw };

void BM_BuildGratingPreviewProgram(benchmark::State& state, Build build)
{
    PreviewContext& context = previewContext();
    if (!context.ready) {
        state.SkipWithError("no OpenGL context or library");
        return;
    }
    // A tag no earlier run has used, so that the cache on disk cannot answer either.
    static const QString run = QUuid::createUuid().toString(QUuid::Id128);
    static long serial = 0;
    for (auto _ : state) {
        const QString library = build == Build::Cached
                                    ? context.library
                                    : context.library + QStringLiteral("// build %1 %2\n").arg(run).arg(++serial);
        const std::unique_ptr<tp::Shader> shader = buildGratingProgram(library);
        if (!shader) {
            state.SkipWithError("the program did not build");
            return;
        }
        if (build == Build::UncachedAndDraw)
            drawPreview(*shader);
        benchmark::DoNotOptimize(shader->programObject());
    }
}
BENCHMARK_CAPTURE(BM_BuildGratingPreviewProgram, Cached, Build::Cached)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildGratingPreviewProgram, Uncached, Build::Uncached)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildGratingPreviewProgram, UncachedAndDraw, Build::UncachedAndDraw)
    ->Unit(benchmark::kMillisecond);

}  // namespace
