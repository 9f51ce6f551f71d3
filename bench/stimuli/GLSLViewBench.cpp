// Frames of the live GLSL preview as the user sees them: one tick of the view's timer, the frame
// drawn and the window composed, in a shown view of 640 x 480. Flat: the default plasma program over
// the whole view. 3-D: the plasma, or a lit grating program of the stimulus editors, on the
// sphere's display list and on the cortex mesh, which is drawn twice per frame (124416 vertices
// each). The rate is also in the view's own "Frame Rate" overlay, given as the label.
#include "GLSLEnabledServices.h"
#include "GuiApplication.h"
#include "editors/glsl/GLSLView.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/previews/ScaledParameters.h"
#include "stimuli/shader/GLSLShaderGenerator.h"
#include "stimuli/shader/Shader.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

class PreviewWindow {
public:
    PreviewWindow()
    {
        tp::setAppServices(&services);
        view = std::make_unique<tp::GLSLView>();
        view->resize(640, 480);
        view->show();
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        ready = view->context() != nullptr;
    }

    // One tick and the frame it brings; false when no frame came within a second.
    bool frame()
    {
        QEventLoop loop;
        bool swapped = false;
        const QMetaObject::Connection done = QObject::connect(view.get(), &QOpenGLWidget::frameSwapped, &loop, [&] {
            swapped = true;
            loop.quit();
        });
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        view->heartbeat();
        loop.exec();
        QObject::disconnect(done);
        return swapped;
    }

    std::unique_ptr<tp::Shader> litGrating()
    {
        tp::thePsychDisplay = tp::InitPsychDisplay(0, 1024, 768, 0.3f, 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
        const tp::Dictionary properties{
            {QStringLiteral("CarrierShape"), QStringLiteral("Grating")},
            {QStringLiteral("CarrierSF"), QStringLiteral("2")},
            {QStringLiteral("CarrierType"), QStringLiteral("Sinusoidal")},
            {QStringLiteral("CarrierOrientation"), QStringLiteral("30")},
            {QStringLiteral("CarrierPhase"), QStringLiteral("90")},
            {QStringLiteral("EnvelopType"), QStringLiteral("Full Field")},
            {QStringLiteral("EnvelopShape"), QStringLiteral("Circular")},
            {QStringLiteral("EnvelopRadius"), QStringLiteral("1")},
            {QStringLiteral("EnvelopSigma"), QStringLiteral("0.5")},
            {QStringLiteral("EnvelopOrientation"), QStringLiteral("0")},
            {QStringLiteral("EnvelopAspectRatio"), QStringLiteral("1")},
        };
        tp::Array params;
        const std::optional<QString> code = tp::createGLSLGratingStimulusParamsList(params, properties);
        const tp::Array scaled = tp::CreateScaledParamsList(256, 1.0f, nullptr, params, tp::Dictionary());
        view->makeCurrent();
        return tp::createGLSLShader(*code, scaled, {}, tp::shaderLibrary(QStringLiteral("gratingstimulus")).value_or(QString()),
                                    1, tp::GLSLContrast, 0);
    }

    std::unique_ptr<QGuiApplication> application = tp::bench::makeGuiApplication();
    GLSLEnabledServices services;
    std::unique_ptr<tp::GLSLView> view;
    bool ready = false;
};

PreviewWindow& previewWindow()
{
    static PreviewWindow window;
    return window;
}

enum class Program { Plasma, LitGrating };

void BM_GLSLPreviewFrame(benchmark::State& state, int mode, const char* model, Program program)
{
    PreviewWindow& window = previewWindow();
    if (!window.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    if (program == Program::LitGrating) {
        std::unique_ptr<tp::Shader> shader = window.litGrating();
        if (!shader) {
            state.SkipWithError("the lit program did not build");
            return;
        }
        window.view->initGLSLWithShader(std::move(shader));
    } else {
        window.view->makeCurrent();
        window.view->initGLSLWithShader(tp::Shader::initWithShadersInAppBundle(QStringLiteral("Plasma")));
    }
    window.view->setRenderingMode(mode, model ? QLatin1String(model) : QString());
    for (int warm = 0; warm < 5; ++warm)
        window.frame();
    for (auto _ : state)
        if (!window.frame()) {
            state.SkipWithError("no frame within a second");
            return;
        }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(window.view->overlayText().toStdString());
}
BENCHMARK_CAPTURE(BM_GLSLPreviewFrame, FlatPlasma, 0, nullptr, Program::Plasma)
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_GLSLPreviewFrame, SpherePlasma, 1, "Sphere", Program::Plasma)
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_GLSLPreviewFrame, CortexPlasma, 1, "Cortex", Program::Plasma)
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_GLSLPreviewFrame, CortexLitGrating, 1, "Cortex", Program::LitGrating)
    ->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
