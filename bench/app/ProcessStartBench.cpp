// The application started as its own process on the X display, in a fresh home with a completed
// first start: the time from the start of the process to its main window mapped, beside the same
// time of a program that only shows an empty Qt main window (the yardstick), started in turn with
// the application so that both see the same load on the machine. Reported: the application's time
// (the iteration time), the yardstick's median and the ratio of the two medians, and what the
// application holds when its window is mapped (its CPU time, resident memory and the shared objects
// it has loaded). Each process is stopped while it is read, then asked to quit. Needs an X server
// (DISPLAY); the in-process start is measured by ApplicationStartBench. Both programs find a D-Bus
// session bus, as on every desktop (ProgramProcess.h).
#include "app/common/AppVersion.h"
#include "ProgramProcess.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tp::bench;

struct Start {
    bool mapped = false;
    double seconds = 0.0;
    ProcessState process;
};

// Starts the program with the arguments, waits for its window of that title to be mapped, reads
// the stopped process and ends it. The clock runs from just before the process is made.
std::optional<Start> startToWindowMapped(Display* display, std::vector<std::string> arguments, const QByteArray& title)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = spawnOnDisplay(display, std::move(arguments));
    if (pid == 0)
        return std::nullopt;
    Start start;
    start.mapped = waitForMap(display, pid, title, 20000);
    start.seconds = double(clock.nsecsElapsed()) * 1e-9;
    kill(pid, SIGSTOP);
    start.process = readProcess(pid);
    stopProcess(pid);
    return start;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void BM_ProcessStartToWindowMapped(benchmark::State& state)
{
    const ProgramDesktop desktop;
    Display* display = desktop.display;
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    const QByteArray emptyTitle("Empty Qt window");
    const QByteArray mainTitle(tp::paths::applicationName);
    ProcessState total;
    std::vector<double> programSeconds, emptySeconds;
    bool emptyFirst = true;
    for (auto _ : state) {
        tp::test::StartedHome home;
        std::optional<Start> program, empty;
        // Each goes first every other time, so that neither always meets what the other left.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == emptyFirst)
                empty = startToWindowMapped(display, {TP_EMPTY_WINDOW_PATH, emptyTitle.toStdString()}, emptyTitle);
            else
                program = startToWindowMapped(display, {TP_APPLICATION_PATH}, mainTitle);
        }
        emptyFirst = !emptyFirst;
        if (!program || !empty) {
            state.SkipWithError("a program could not be started");
            break;
        }
        if (!program->mapped || !empty->mapped) {
            state.SkipWithError(program->mapped ? "the empty window was not mapped" : "the main window was not mapped");
            break;
        }
        state.SetIterationTime(program->seconds);
        programSeconds.push_back(program->seconds);
        emptySeconds.push_back(empty->seconds);
        total.cpuSeconds += program->process.cpuSeconds;
        total.residentMB += program->process.residentMB;
        total.sharedObjects += program->process.sharedObjects;
    }
    const double n = double(state.iterations());
    const double emptyMedian = median(emptySeconds);
    state.counters["program_median_ms"] = median(programSeconds) * 1000.0;
    state.counters["empty_window_median_ms"] = emptyMedian * 1000.0;
    state.counters["ratio_to_empty_window"] = emptyMedian > 0.0 ? median(programSeconds) / emptyMedian : 0.0;
    state.counters["cpu_ms"] = total.cpuSeconds * 1000.0 / n;
    state.counters["rss_MB"] = total.residentMB / n;
    state.counters["shared_objects"] = double(total.sharedObjects) / n;
}
BENCHMARK(BM_ProcessStartToWindowMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
