#pragma once
// The application as a process of its own on the X display, as the desktop starts it: started with
// the environment of this process, its windows watched until one is mapped, what it holds read from
// /proc (CPU time, resident memory, shared objects), and asked to quit. Needs an X server
// (DISPLAY). The children find a D-Bus session bus, as on every desktop: SessionBus gives them one
// while none is set (without one, the application's menu bar would wait for the bus library to
// start a daemon of its own, which no user's start pays).
#include "GuiApplication.h"

#include <QDir>
#include <QElapsedTimer>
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

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace tp::bench {

// What the stopped process holds.
struct ProcessState {
    double cpuSeconds = 0.0;
    double residentMB = 0.0;
    int sharedObjects = 0;
};

inline ProcessState readProcess(pid_t pid)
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

// The user and system time of the whole process, its ended threads included (clock ticks of
// 10 ms); 0 when it cannot be read.
inline double processCpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // After the command's name in parentheses: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The window's pid and title, as the program set them before mapping it.
inline pid_t windowProcess(Display* display, Window window)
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

inline QByteArray windowTitle(Display* display, Window window)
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
inline bool waitForMap(Display* display, pid_t pid, const QByteArray& title, int limitMs)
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

inline void stopProcess(pid_t pid)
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
inline std::vector<std::string> xcbEnvironment()
{
    std::vector<std::string> variables{"QT_QPA_PLATFORM=xcb"};
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("QT_QPA_PLATFORM=", 0) != 0)
            variables.emplace_back(*v);
    return variables;
}

// Starts the program with the arguments on the X display, with the environment of this process;
// 0 when it could not be started. The X server is synchronised first, so that what the caller
// watches next is the new program's.
inline pid_t spawnOnDisplay(Display* display, std::vector<std::string> arguments)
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
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), childEnvironment.data()) != 0)
        return 0;
    return pid;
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

// What a benchmark of started programs needs: the X display, its top-level windows watched being
// mapped, and a session bus for the programs. Without an X server, display is null.
class ProgramDesktop {
public:
    ProgramDesktop() : display(XOpenDisplay(nullptr))
    {
        sharedGuiApplication();
        if (!display)
            return;
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, True);
    }
    ~ProgramDesktop()
    {
        if (display)
            XCloseDisplay(display);
    }
    ProgramDesktop(const ProgramDesktop&) = delete;
    ProgramDesktop& operator=(const ProgramDesktop&) = delete;

    Display* const display;

private:
    const SessionBus bus;
};

}  // namespace tp::bench
