// The application started as its own process on the X display, in a fresh home with a completed
// first start: the time from the start of the process to its first window mapped, with what the
// process holds at that moment (its CPU time, resident memory and the shared objects it has
// loaded). The process is stopped while it is read, then asked to quit. Needs an X server
// (DISPLAY); the in-process start is measured by ApplicationStartBench.
#include "app/shell/AppVersion.h"
#include "GuiApplication.h"
#include "model/files/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "support/app/ApplicationRun.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSet>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// What the stopped process holds.
struct ProcessState {
    double cpuSeconds = 0.0;
    double residentMB = 0.0;
    int sharedObjects = 0;
};

ProcessState readProcess(pid_t pid)
{
    ProcessState state;
    // Nanoseconds on a CPU of every thread, the first field of each thread's schedstat.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            state.cpuSeconds += double(schedstat.readAll().split(' ').value(0).toLongLong()) * 1e-9;
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                state.residentMB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QByteArray> objects;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash >= 0 && line.indexOf(".so", slash) >= 0)
                objects.insert(line.mid(slash));
        }
    state.sharedObjects = int(objects.size());
    return state;
}

pid_t windowProcess(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data && items == 1 && format == 32)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Waits up to the limit for a window of the process to be mapped.
bool waitForMap(Display* display, pid_t pid, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (clock.elapsed() < limitMs) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            const pid_t owner = windowProcess(display, event.xmap.window);
            if (owner == 0 || owner == pid)
                return true;
        }
        poll(&connection, 1, 10);
    }
    return false;
}

void stopProcess(pid_t pid)
{
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void BM_ProcessStartToWindowMapped(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    tp::bench::sharedGuiApplication();
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    ProcessState total;
    for (auto _ : state) {
        tp::test::StartedHome home;
        std::vector<std::string> variables{"QT_QPA_PLATFORM=xcb"};
        for (char** v = environ; *v; ++v)
            if (std::string(*v).rfind("QT_QPA_PLATFORM=", 0) != 0)
                variables.emplace_back(*v);
        std::vector<char*> childEnvironment;
        for (std::string& v : variables)
            childEnvironment.push_back(v.data());
        childEnvironment.push_back(nullptr);
        char program[] = TP_APPLICATION_PATH;
        char* arguments[] = {program, nullptr};
        XSync(display, True);
        QElapsedTimer clock;
        clock.start();
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, arguments, childEnvironment.data()) != 0) {
            state.SkipWithError("the application could not be started");
            break;
        }
        const bool mapped = waitForMap(display, pid, 20000);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        kill(pid, SIGSTOP);
        const ProcessState process = readProcess(pid);
        stopProcess(pid);
        if (!mapped) {
            state.SkipWithError("no window was mapped");
            break;
        }
        state.SetIterationTime(seconds);
        total.cpuSeconds += process.cpuSeconds;
        total.residentMB += process.residentMB;
        total.sharedObjects += process.sharedObjects;
    }
    XCloseDisplay(display);
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = total.cpuSeconds * 1000.0 / n;
    state.counters["rss_MB"] = total.residentMB / n;
    state.counters["shared_objects"] = double(total.sharedObjects) / n;
}
BENCHMARK(BM_ProcessStartToWindowMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
