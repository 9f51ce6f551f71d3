#pragma once
// The one application that the OpenGL benchmarks need before any window or context: a
// QApplication, so that the benchmarks of widgets share it.

#include <QApplication>

#include <memory>

namespace tp::bench {

// A new application, or null when one exists already.
inline std::unique_ptr<QGuiApplication> makeGuiApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return nullptr;
    return std::make_unique<QApplication>(argc, argv);
}

// One application for the benchmarks that keep theirs across runs; the benchmarks' main destroys it
// after the runs, while Qt's own process-wide objects still exist (a function-local static one
// would be destroyed after them, and the process would crash on its way out).
QGuiApplication* sharedGuiApplication();
void releaseSharedGuiApplication();

// An object kept across runs that holds Qt's resources (a database connection, say): the
// benchmarks' main destroys it after the runs, before the shared application, for the same reason.
void keepUntilEndOfRuns(std::shared_ptr<void> object);
void releaseKeptObjects();

}  // namespace tp::bench
