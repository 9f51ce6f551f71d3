// One check of the preference lock's password: slow enough that guessing through a stolen record
// costs a guesser about a sixth of a second a try, quick enough that the person who knows the
// password barely waits (0.1 to 0.5 s on the CI machine).
#include "app/preferences/PasswordRecord.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tp;

void BM_PasswordCheck(benchmark::State& state)
{
    const PasswordRecord record = *PasswordRecord::make(QStringLiteral("lab"));
    for (auto _ : state)
        benchmark::DoNotOptimize(record.matches(QStringLiteral("lap")));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
