// The application left alone after its start, as its own process on the X display in a fresh home
// with a completed first start: the CPU time it takes in the 10 s after its launching has ended
// (the log's calibration reminder line), with nothing to do. An idle program should take next to
// nothing: the goal is under 1 % of a core, 100 ms in those 10 s. Reported per iteration: that
// CPU time (the iteration time is the 10 s watched), and the share of one core it is. Needs an X
// server (DISPLAY).
#include "ProgramProcess.h"
#include "model/files/Paths.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace {

using namespace tp::bench;

constexpr int kWatchedSeconds = 10;
constexpr int kLaunchLimitMs = 60000;

// Waits until the application log holds the launching chain's last line; false after the limit.
bool waitForLaunched(pid_t pid, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QFile log(tp::paths::applicationLog());
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("Calibration reminder: "))
            return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        QThread::msleep(50);
    }
    return false;
}

void BM_IdleProgramCpuOverTenSecondsAfterLaunch(benchmark::State& state)
{
    const ProgramDesktop desktop;
    Display* display = desktop.display;
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    double cpuMs = 0.0;
    for (auto _ : state) {
        tp::test::StartedHome home;
        const pid_t pid = spawnOnDisplay(display, {TP_APPLICATION_PATH});
        if (pid == 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        const bool mapped = waitForMap(display, pid, QByteArray(tp::paths::applicationName), 20000);
        if (!mapped || !waitForLaunched(pid, kLaunchLimitMs)) {
            stopProcess(pid);
            state.SkipWithError(mapped ? "the launching did not end" : "the main window was not mapped");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        const double before = processCpuSeconds(pid);
        QThread::sleep(kWatchedSeconds);
        const double after = processCpuSeconds(pid);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        stopProcess(pid);
        cpuMs += (after - before) * 1000.0;
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms_in_10s"] = cpuMs / n;
    state.counters["core_percent"] = cpuMs / n / (kWatchedSeconds * 10.0);
}
BENCHMARK(BM_IdleProgramCpuOverTenSecondsAfterLaunch)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
