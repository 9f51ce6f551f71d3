// The benchmarks' entry point: the runs, then the kept objects and the shared application released
// before the process's static objects go.
#include "GuiApplication.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace tp::bench {
namespace {

std::unique_ptr<QGuiApplication>& sharedApplication()
{
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

std::vector<std::shared_ptr<void>>& keptObjects()
{
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}

}  // namespace

void keepUntilEndOfRuns(std::shared_ptr<void> object) { keptObjects().push_back(std::move(object)); }

void releaseKeptObjects()
{
    // The last kept first, as statics would go.
    while (!keptObjects().empty())
        keptObjects().pop_back();
}

QGuiApplication* sharedGuiApplication()
{
    if (!sharedApplication() && !QGuiApplication::instance())
        sharedApplication() = makeGuiApplication();
    return qGuiApp;
}

void releaseSharedGuiApplication() { sharedApplication().reset(); }

}  // namespace tp::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tp::bench::releaseKeptObjects();
    tp::bench::releaseSharedGuiApplication();
    return 0;
}
