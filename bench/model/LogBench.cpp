// A line of the application log, written to the bounded log file as the program writes it.
#include "model/files/Log.h"

#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <unistd.h>

namespace {

// Standard error on a bounded log in a temporary home for the benchmark's life, then back.
class LogOnFile {
public:
    LogOnFile()
    {
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        tp::redirectStandardErrorTo(home.file(QStringLiteral("state/Tessaphorine.log")));
    }
    ~LogOnFile()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    LogOnFile(const LogOnFile&) = delete;
    LogOnFile& operator=(const LogOnFile&) = delete;

private:
    tp::test::TemporaryHome home;
    int saved = -1;
};

void BM_AppLogLine(benchmark::State& state)
{
    LogOnFile log;
    const QString line = QStringLiteral("Warning in SomeOperation: a line of the length the program writes, %1")
                             .arg(QString(40, QLatin1Char('x')));
    for (auto _ : state)
        tp::appLog(line);
}
BENCHMARK(BM_AppLogLine);

void BM_AppLogfLine(benchmark::State& state)
{
    LogOnFile log;
    int n = 0;
    for (auto _ : state) {
        ++n;
        tp::appLogf("Trial %d: response %d at %.4f s", n, n % 4, 0.5 + n * 1e-4);
    }
}
BENCHMARK(BM_AppLogfLine);

}  // namespace
