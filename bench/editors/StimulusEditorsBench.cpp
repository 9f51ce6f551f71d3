// The stimulus editors: opening one as the designer does (built, filled for a typical event, shown
// with its live GLSL preview), and one step of a zoom-slider drag, which recomputes the 128-pixel
// software preview. A drag stays fluid while a step takes under one frame (16 ms). The GLSL program
// rebuilt at each step is measured in stimuli/GLSLShaderBench.cpp. The shape and plate editors,
// which have no GLSL preview, open with their software preview (the plate's at 256 pixels). A
// preview movie is written frame by frame: its time per frame, and the growth of the process's peak
// memory while it is written, which stays within a few frames whatever the movie's duration.
#include "GuiApplication.h"
#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/glsl/GLSLView.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/stimuli/IshiharaStimulus.h"
#include "editors/stimuli/ShapeStimulus.h"
#include "model/services/AppServices.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdlib>
#include <iterator>
#include <memory>

namespace {

tp::Dictionary contrastEvent(std::initializer_list<std::pair<QString, tp::Value>> entries)
{
    tp::Dictionary event(entries);
    event.addEntries(tp::Dictionary{{"ContrastLuminanceType", "Contrast"}, {"Contrast", "80"}, {"Duration", "1"}});
    return event;
}

tp::Dictionary gratingEvent()
{
    return contrastEvent({{"CarrierType", "Sinusoidal"}, {"CarrierSF", "2"}, {"CarrierOrientation", "30"},
                          {"EnvelopType", "Gaussian"}, {"EnvelopSigma", "1"}});
}

tp::Dictionary checkerEvent()
{
    return contrastEvent({{"CheckerType", "Polar"}, {"NbRowRings", "6"}, {"NbColumnWedges", "12"}});
}

tp::Dictionary expressionEvent()
{
    return contrastEvent(
        {{"Expression", "z = sin(x * f) * exp(-(r * r) / 400)"},
         {"ParamsList",
          tp::Array{tp::Dictionary{{"varName", "size"}, {"valueName", "3"}, {"unitName", "Spatial (deg)"}},
                    tp::Dictionary{{"varName", "f"}, {"valueName", "0.3"}, {"unitName", "Unitless"}}}}});
}

struct GLSLOn : tp::AppServices {
    bool isGLSLEnabled() const override { return true; }
};

int twoScreens()
{
    return 2;
}

// With the user default "GLSL" on and a second screen, the GLSL preview is switched on as well:
// the editor's own view is made, shown and draws the stimulus's first frame.
template <typename Editor> void openEditor(benchmark::State& state, tp::Dictionary (*event)())
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("the GLSL view needs a display");
        return;
    }
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    GLSLOn glsl;
    tp::setAppServices(&glsl);
    for (auto _ : state) {
        Editor editor(designer, twoScreens);
        tp::Dictionary shown = event();
        editor.loadEvent(shown);
        editor.show();
        editor.previewModeButton()->setChecked(true);
        editor.selectPreviewMode(editor.previewModeButton());
        // The view builds the program once it has drawn its first frame.
        tp::GLSLView* view = editor.ownGLSLView();
        for (int rounds = 0; rounds < 1000 && !view->getShader(); ++rounds)
            QApplication::processEvents();
        benchmark::DoNotOptimize(view->grabFramebuffer());
        editor.cleanUp();
    }
    tp::setAppServices(nullptr);
}

template <typename Editor> void dragZoom(benchmark::State& state, tp::Dictionary (*event)())
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    Editor editor(designer);
    tp::Dictionary shown = event();
    editor.loadEvent(shown);
    QSlider* zoom = editor.previewScale();
    // The positions a drag passes between magnifications 10^-0.5 and 10^0.5; each one differs from
    // the last, so every step recomputes.
    constexpr int kPositions[] = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4};
    std::size_t step = 0;
    for (auto _ : state) {
        zoom->setValue(kPositions[step]);
        step = (step + 1) % std::size(kPositions);
    }
}

tp::Dictionary shapeEvent()
{
    return contrastEvent({{"NbSides", "6"}, {"Radius", "1.5"}, {"ShapeMode", "Stippled Lines"},
                          {"ShapeModeSize", "3"}, {"StippledPattern", "1111000011110000"}});
}

tp::Dictionary plateEvent()
{
    tp::Dictionary event{{"ContrastLuminanceType", "Light Luminance"},
                         {"LightLuminance", "20"},
                         {"DarkLuminance", "15"},
                         {"GroundSize", "6"},
                         {"TargetSize", "3"},
                         {"Target", "Single Digit"},
                         {"Duration", "1"}};
    return event;
}

// The editors without a GLSL preview: built, filled for a typical event and shown.
template <typename Editor> void openStillEditor(benchmark::State& state, tp::Dictionary (*event)())
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    for (auto _ : state) {
        Editor editor(designer);
        tp::Dictionary shown = event();
        editor.loadEvent(shown);
        editor.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.previewImageView()->pixmap().cacheKey());
    }
}

// A figure of /proc/self/status, in kilobytes.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A drifting grating of state.range(0) seconds at 60 Hz, 512 x 512 pixels, written in MPEG-4 at
// normal quality.
void BM_GratingMovie(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    tp::GratingStimulus editor(designer);
    tp::Dictionary shown = gratingEvent();
    shown.setValue("CarrierPhase", "360*[TIME]");
    shown.setValue("Duration", QString::number(state.range(0)));
    editor.loadEvent(shown);
    QTemporaryDir folder;
    const QString path = folder.filePath("grating.mov");
    constexpr int kMovieSize = 512;
    const double frames = double(state.range(0)) * 60.0;
    double seconds = 0.0;
    long growth = 0;
    for (auto _ : state) {
        // Writing "5" resets the peak resident size to the current one.
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const long before = statusKilobytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        if (!editor.createMoviePreview(kMovieSize, 60.0f, QStringLiteral("mp4v"), 512, path))
            state.SkipWithError("the movie was not written");
        seconds += double(timer.nsecsElapsed()) * 1e-9;
        growth = std::max(growth, statusKilobytes("VmHWM:") - before);
        QFile::remove(path);
    }
    state.counters["ms_per_frame"] = 1000.0 * seconds / (frames * double(state.iterations()));
    state.counters["peak_growth_MB"] = double(growth) / 1024.0;
    state.counters["frame_MB"] = double(kMovieSize * kMovieSize * 4) / (1024.0 * 1024.0);
}

void BM_OpenShapeStimulus(benchmark::State& state) { openStillEditor<tp::ShapeStimulus>(state, shapeEvent); }
void BM_OpenPlateStimulus(benchmark::State& state) { openStillEditor<tp::IshiharaStimulus>(state, plateEvent); }

void BM_OpenGratingStimulus(benchmark::State& state) { openEditor<tp::GratingStimulus>(state, gratingEvent); }
void BM_OpenCheckerboardStimulus(benchmark::State& state) { openEditor<tp::CheckerboardStimulus>(state, checkerEvent); }
void BM_OpenCustomStimulus(benchmark::State& state) { openEditor<tp::CustomStimulus>(state, expressionEvent); }
void BM_GratingPreviewStep(benchmark::State& state) { dragZoom<tp::GratingStimulus>(state, gratingEvent); }
void BM_CheckerboardPreviewStep(benchmark::State& state) { dragZoom<tp::CheckerboardStimulus>(state, checkerEvent); }
void BM_CustomPreviewStep(benchmark::State& state) { dragZoom<tp::CustomStimulus>(state, expressionEvent); }

BENCHMARK(BM_OpenGratingStimulus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCheckerboardStimulus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCustomStimulus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GratingPreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckerboardPreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomPreviewStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenShapeStimulus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlateStimulus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GratingMovie)->Arg(2)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
