// Opening an editor must feel immediate (well under 100 ms): each case builds a pane as the
// designer's sheet does, fills it for a typical event and shows it offscreen. Every editor adds its
// pane here.
#include "GuiApplication.h"
#include "editors/base/SavePreviewPanel.h"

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

}  // namespace
