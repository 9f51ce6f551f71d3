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

}  // namespace tp::bench
