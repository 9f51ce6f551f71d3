// The application started as its own process on the X display, in a fresh home with a completed
// first start: the time from the start of the process to its main window mapped, beside the same
// time of a program that only shows an empty Qt main window (the yardstick), started in turn with
// the application so that both see the same load on the machine. Reported: the application's time
// (the iteration time), the yardstick's median and the ratio of the two medians, and what the
// application holds when its window is mapped (its CPU time, resident memory and the shared objects
// it has loaded). Each process is stopped while it is read, then asked to quit. Needs an X server
// (DISPLAY); the in-process start is measured by ApplicationStartBench. Both programs find a D-Bus
// session bus, as on every desktop: without one, the application's menu bar would wait for the
// bus library to start a daemon of its own, which no user's start pays.
#include "app/common/AppVersion.h"
#include "GuiApplication.h"
#include "model/files/Paths.h"
#include "model/files/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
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

// The window's pid and title, as the program set them before mapping it.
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

QByteArray windowTitle(Display* display, Window window)
{
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", True);
    if (nameAtom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray title;
    if (XGetWindowProperty(display, window, nameAtom, 0, 256, False, AnyPropertyType, &type, &format, &items, &after,
                           &data)
            == Success
        && data && format == 8)
        title = QByteArray(reinterpret_cast<const char*>(data), int(items));
    if (data)
        XFree(data);
    return title;
}

// Waits up to the limit for the process's window of that title to be mapped; its other windows
// (a splash, say) do not count.
bool waitForMap(Display* display, pid_t pid, const QByteArray& title, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (clock.elapsed() < limitMs) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && windowProcess(display, event.xmap.window) == pid
                && windowTitle(display, event.xmap.window) == title)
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

// The environment of this process for a child on the X display.
std::vector<std::string> xcbEnvironment()
{
    std::vector<std::string> variables{"QT_QPA_PLATFORM=xcb"};
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("QT_QPA_PLATFORM=", 0) != 0)
            variables.emplace_back(*v);
    return variables;
}

struct Start {
    bool mapped = false;
    double seconds = 0.0;
    ProcessState process;
};

// Starts the program with the arguments, waits for its window of that title to be mapped, reads
// the stopped process and ends it. The clock runs from just before the process is made.
std::optional<Start> startToWindowMapped(Display* display, std::vector<std::string> arguments, const QByteArray& title)
{
    std::vector<std::string> variables = xcbEnvironment();
    std::vector<char*> childEnvironment;
    for (std::string& v : variables)
        childEnvironment.push_back(v.data());
    childEnvironment.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    XSync(display, True);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), childEnvironment.data()) != 0)
        return std::nullopt;
    Start start;
    start.mapped = waitForMap(display, pid, title, 20000);
    start.seconds = double(clock.nsecsElapsed()) * 1e-9;
    kill(pid, SIGSTOP);
    start.process = readProcess(pid);
    stopProcess(pid);
    return start;
}

// A session bus of its own for the children while none is set, ended with the benchmark.
class SessionBus {
public:
    SessionBus()
    {
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            return;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForReadyRead(5000))
            return;
        const QByteArray address = daemon.readLine().trimmed();
        if (!address.isEmpty() && setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1) == 0)
            owned = true;
    }
    ~SessionBus()
    {
        if (owned)
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        daemon.terminate();
        daemon.waitForFinished(2000);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

private:
    QProcess daemon;
    bool owned = false;
};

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
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    tp::bench::sharedGuiApplication();
    const SessionBus bus;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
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
    XCloseDisplay(display);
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
