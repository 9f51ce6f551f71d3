// A start of the application in the benchmark's process, offscreen, in a fresh home with a
// completed first start: the time to the main window shown (the splash over it) and to the end of
// launching (the toolbar's Busy stopped, the Help panel shown). A workstation without a sound card
// lists no sound device; the last case gives the home ALSA's null device as its default, so that the
// start finds a device, as on a workstation with one.
#include "app/common/AppVersion.h"
#include "app/shell/App.h"
#include "GuiApplication.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdlib>

namespace {

enum class Sound { None, NullDevice };

void startTo(benchmark::State& state, bool toLaunched, Sound sound = Sound::None)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tp::bench::sharedGuiApplication();
    tp::LogCapture log;
    for (auto _ : state) {
        tp::test::StartedHome home;
        if (sound == Sound::NullDevice)
            home.home.writeFile(QStringLiteral(".asoundrc"), "pcm.!default {\n  type null\n}\n");
        QElapsedTimer clock;
        clock.start();
        tp::App app;
        app.start();
        if (toLaunched)
            while (!app.isLaunched())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        benchmark::DoNotOptimize(app.mainWindow().isVisible());
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        log.clear();
    }
}

void BM_ApplicationStartToWindowShown(benchmark::State& state)
{
    startTo(state, false);
}
BENCHMARK(BM_ApplicationStartToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ApplicationStartToLaunched(benchmark::State& state)
{
    startTo(state, true);
}
BENCHMARK(BM_ApplicationStartToLaunched)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ApplicationStartToLaunchedWithASoundDevice(benchmark::State& state)
{
    startTo(state, true, Sound::NullDevice);
}
BENCHMARK(BM_ApplicationStartToLaunchedWithASoundDevice)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
