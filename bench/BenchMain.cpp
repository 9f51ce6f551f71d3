// The benchmarks' entry point: the runs, then the shared application released before the process's
// static objects go.
#include "GuiApplication.h"

#include <benchmark/benchmark.h>

namespace tp::bench {
namespace {

std::unique_ptr<QGuiApplication>& sharedApplication()
{
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

}  // namespace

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
    tp::bench::releaseSharedGuiApplication();
    return 0;
}
