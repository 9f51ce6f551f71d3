#pragma once
// The application's entry function run in the test's process: `whenLaunched` runs once the
// launching chain has ended (and must end the session, directly or through the set-up assistant).
// Standard error, which the entry function reopens on the application log, is given back after.

#include "app/common/AppVersion.h"
#include "app/shell/App.h"
#include "app/shell/start/ProgramStart.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QDirIterator>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace tp::test {

// Records in the current home's user defaults that this version's first start is done, so that the
// application opens without its set-up assistant.
inline void completeFirstStart()
{
    UserDefaults prefs;
    prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
    prefs.synchronize();
}

// The experiments' store file of the current home, spelled out here so a test sees where it lands.
inline QString experimentsStoreFile()
{
    return paths::applicationSupport() + QStringLiteral("DefaultExperiments.etspx");
}

// The first file of that name under the current home's Desktop, where runs write their session
// files; empty when there is none.
inline QString sessionFileNamed(const QString& name)
{
    QDirIterator files(paths::desktop(), {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// A temporary home for the test's lifetime in which the first start is done.
struct StartedHome {
    StartedHome() { completeFirstStart(); }
    TemporaryHome home;
};

inline int runApplication(const std::function<void(App&)>& whenLaunched, int boundMs = 30000)
{
    const int savedStandardError = ::dup(2);
    bool called = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        App* app = App::instance();
        if (!called && app && app->isLaunched()) {
            called = true;
            whenLaunched(*app);
        }
    });
    poll.start();
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
        if (App* app = App::instance())
            app->terminate();
    });
    bound.start(boundMs);
    char name[] = "tessaphorine";
    char* arguments[] = {name, nullptr};
    int count = 1;
    const int status = startProgram(count, arguments, &runLoadedApplication);
    // Closing the windows on the way out may have posted a second quit, which would end the next
    // test's first event loop.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    std::fflush(stderr);
    ::dup2(savedStandardError, 2);
    ::close(savedStandardError);
    return called ? status : -1;
}

}  // namespace tp::test
