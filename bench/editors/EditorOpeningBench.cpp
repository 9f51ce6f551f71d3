// Opening an editor must feel immediate (well under 100 ms): each case builds a pane as the
// designer's sheet does, fills it for a typical event and shows it offscreen. Every editor adds its
// pane here.
#include "GuiApplication.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/visual/VisualProperties.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace {

// The preview save panel as the designer's frame export opens it: movie mode at the frames' size.
void BM_OpenSavePreviewPanel(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    for (auto _ : state) {
        tp::SavePreviewPanel panel;
        panel.setMovieModeWithSize(QSizeF(800, 600), false, 60, false);
        panel.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(panel.grab());
    }
}
BENCHMARK(BM_OpenSavePreviewPanel)->Unit(benchmark::kMillisecond);

tp::Dictionary greyLuminanceEvent()
{
    return tp::Dictionary{{"ContrastLuminanceType", "Luminance"},
                          {"Luminance", "50"},
                          {"LuminanceColorSpace", tp::Dictionary{{"Name", "RGB"}, {"Val1", "0.5"}, {"Val2", "0.5"}, {"Val3", "0.5"}}},
                          {"Duration", "1.5"}};
}

// The visual properties pane as a stimulus editor opens it: filled from a luminance event and shown.
void BM_OpenVisualProperties(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    for (auto _ : state) {
        tp::VisualProperties pane(designer);
        tp::Dictionary event = greyLuminanceEvent();
        pane.model().setDefaultProperties(event);
        pane.setViewWithProperties(event, QStringList{"Contrast", "Luminance"}, nullptr);
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenVisualProperties)->Unit(benchmark::kMillisecond);

// A switch of colour space in luminance mode, with its two conversions and the luminance readout.
void BM_SwitchColorSpace(benchmark::State& state)
{
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    tp::VisualPropertiesModel pane(designer);
    tp::Dictionary event = greyLuminanceEvent();
    pane.setDefaultProperties(event);
    pane.setViewWithProperties(event, std::nullopt, nullptr);
    const QString spaces[] = {QStringLiteral("xyY"), QStringLiteral("L*a*b*"), QStringLiteral("RGB")};
    int next = 0;
    for (auto _ : state) {
        pane.colorspaceView().selectSpace(spaces[next]);
        pane.colorspaceView().selectColorSpace(true);
        next = (next + 1) % 3;
    }
}
BENCHMARK(BM_SwitchColorSpace)->Unit(benchmark::kMicrosecond);

}  // namespace
