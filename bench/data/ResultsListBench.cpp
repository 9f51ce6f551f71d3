// A session's results into the result tree: 2 000 trials over a staircase, a forced choice, a
// constant-stimuli method and a trial design, with an events report of 10 000 entries. Measured: the
// events table made from the run's entries, the tree made from the records and that table, the
// events report file read and ordered, and sessions imported one after another (to see that the
// cost per session stays the same as the tree grows).
#include "data/results/EventsReport.h"
#include "data/results/PlotterDataSource.h"
#include "model/files/Log.h"
#include "model/values/OpenStepText.h"
#include "model/values/PropertyListIO.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

using tp::Array;
using tp::Dictionary;
using tp::Value;

// Builds an artificial session in memory, as method records and report entries, and times the
// steps that turn it into a result tree. sessionRecords and reportEntries feed the table and tree
// benchmarks directly, while SessionFiles writes the same data to a temporary folder for the two
// that read files. Input is made before the timed loop or with the clock paused, so that its cost
// stays out of the figures. The import benchmark repeats its work at three sizes and fits the
// times to a straight line.
constexpr int kTrials = 2000;
constexpr int kEntries = 10000;

Dictionary col(const Array& data) { return Dictionary{{"Data", data}}; }

// Calls f with 0 to n - 1 in order and collects the results; the space is reserved first, so the
// array need not grow on the way.
template <class F> Array series(int n, F f)
{
    Array out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(f(i));
    return out;
}

Array sessionRecords()
{
    // Trial numbers count from 1 while the series index counts from 0: index 0 gives trial 1 and
    // the last index, 1999, gives trial 2000.
    const auto numbers = [](int i) { return Value(qint64(i + 1)); };
    Dictionary threshold = col(series(kTrials, [](int i) { return Value(5.0 + std::sin(i * 0.3) * 2.0); }));
    // The summary values sit beside the column's Data and are fixed numbers, not computed from the
    // series, which swings between 3 and 7.
    threshold.setValue("Mean", 5.0);
    threshold.setValue("Std", 1.2);
    threshold.setValue("Variable Name", "contrast");
    const Dictionary staircase{{"MethodName", "Stairs"},
                               {"Variables", Dictionary{{"none", "none"}}},
                               {"Trial Index", col(series(kTrials, numbers))},
                               {"StartTime", col(series(kTrials, [](int i) { return Value(i * 1.5); }))},
                               {"Threshold", threshold},
                               {"Parameter Rate", col(series(kTrials, [](int) { return Value(1.0); }))},
                               {"Number of Reversals", col(series(kTrials, [](int i) { return Value(i / 7); }))}};
    // Three hits in every four trials: 2000 trials give 1500 hits and 500 misses. The RTs columns
    // of Hit and Miss below are sized to these counts by kTrials * 3 / 4 and kTrials / 4, so a
    // change to this pattern needs a change there too.
    const char* responses[] = {"Hit", "Miss", "Hit", "Hit"};
    const Dictionary procedure{
        {"MethodName", "Choice"},
        {"Measurements", Dictionary{{"Response", col(series(kTrials, [&](int i) { return Value(responses[i % 4]); }))},
                                    {"Input", col(series(kTrials, [](int i) { return Value(i % 2 ? "a" : "b"); }))},
                                    {"RT", col(series(kTrials, [](int i) { return Value(0.3 + (i % 50) / 100.0); }))},
                                    {"Trial Index", col(series(kTrials, numbers))}}},
        {"Hit", Dictionary{{"RTs", col(series(kTrials * 3 / 4, [](int i) { return Value(0.3 + (i % 40) / 100.0); }))}}},
        {"Miss", Dictionary{{"RTs", col(series(kTrials / 4, [](int i) { return Value(0.5 + (i % 30) / 100.0); }))}}}};
    // This record holds totals per level instead of a row per trial. The three columns run in
    // parallel, one place per level, and five levels of 400 samples make up the same 2000 trials
    // as the other records.
    const Dictionary constant{{"MethodName", "Constant"},
                              {"Type", "Constant"},
                              {"Variable Name", "contrast"},
                              {"Levels", col(Array{1, 2, 3, 4, 5})},
                              {"Scoring", col(Array{52, 60, 75, 88, 97})},
                              {"Nb Samples", col(Array{400, 400, 400, 400, 400})},
                              {"Fitting", Dictionary{{"Alpha", 3.0}, {"Beta", 3.0}, {"Chance Level", 0.5},
                                                     {"Miss Rate", 0.02}, {"Criterion", 0.75}, {"FittingFunction", 1},
                                                     {"Variable Name", "contrast"}}}};
    const Dictionary design{
        {"MethodName", "Design"},
        {"Variables", col(series(kTrials, [](int i) {
             // Here Variables is a column with one dictionary per trial, unlike the staircase's
             // plain dictionary. Index 4 gives trial 5, shade 1 and condition B.
             return Value(Dictionary{{"Trial Index", i + 1}, {"Shade", i % 3}, {"ConditionName", i % 2 ? "A" : "B"}});
         }))},
        {"StartTime", col(series(kTrials, [](int i) { return Value(i * 1.5); }))},
        {"Level", col(series(kTrials, [](int i) { return Value(i % 5); }))}};
    return Array{staircase, procedure, constant, design};
}

// The run's report entries: five events per trial, start times with many equal ones.
Array reportEntries()
{
    const char* names[] = {"Stairs", "Choice", "Fixation", "Target", "Mask"};
    // i / 5 is the trial, so 10 000 entries cover 2000 trials. The start time is worked out in
    // integers from left to right: trials 0, 1, 2 and 3 start at 0, 1, 3 and 4, and the five
    // entries of one trial share their start.
    return series(kEntries, [&](int i) {
        return Value(Dictionary{{"Name", names[i % 5]},
                                {"Kind", i % 5 == 0 ? "Method" : "Multimedia"},
                                {"StartTime", double((i / 5) * 3 / 2)},
                                {"EndTime", double((i / 5) * 3 / 2) + 0.25},
                                {"Duration", 0.25},
                                {"Instance Index", i / 5}});
    });
}

Dictionary header(int session)
{
    return Dictionary{{"Subject", "Ann"}, {"Group", "Controls"}, {"Session", QString::number(session)},
                      {"Date", QDateTime(QDate(2024, 5, 6), QTime(10, 30))}, {"ExpID", "E7"}, {"ExpTitle", "Bench"}};
}

void eventsTableFromEntries(benchmark::State& state)
{
    // Made once, so that only generateReport is timed.
    const Array entries = reportEntries();
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::generateReport(entries));
}

void treeOfASession(benchmark::State& state)
{
    tp::LogCapture quiet;
    const Array records = sessionRecords();
    const Dictionary events = tp::generateReport(reportEntries());
    for (auto _ : state) {
        // The copy and the empty source are prepared with the clock stopped. A new source for each
        // pass means that the session is added to an empty tree every time. Both are destroyed at
        // the end of the pass, when the clock is running again.
        state.PauseTiming();
        const Array copy = records.deepMutableCopy();  // the records are changed as they are read
        tp::PlotterDataSource source;
        state.ResumeTiming();
        source.setResultsListWith(copy, header(1), events);
        benchmark::DoNotOptimize(source.experimentsList().count());
    }
}

// Writes a session's two files under one base path without an extension, which is what the readers
// are given. folder must stay declared before base, whose initialiser uses it, and the temporary
// folder is deleted with this object, so it has to outlive the reading.
struct SessionFiles {
    QTemporaryDir folder;
    QString base = folder.filePath("Ann_1");
    SessionFiles()
    {
        QFile report(base + ".rtspx");
        report.open(QIODevice::WriteOnly);
        // One entry per line, each as OpenStep text in UTF-8.
        for (const Value& entry : reportEntries())
            report.write((tp::openStepText(entry) + "\n").toUtf8());
        // Closing flushes the buffered text, so the whole report is on disk before a benchmark
        // reads it.
        report.close();
        const Dictionary properties{{"ExpID", "E7"}, {"ExpTitle", "Bench"}};
        tp::plist::writeFile(base + ".dtspx", Dictionary{{"Experiment", Dictionary{{"Properties", properties}}},
                                                         {"Data", sessionRecords()}});
    }
};

void readEventsReport(benchmark::State& state)
{
    SessionFiles files;
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::reloadReport(files.base));
}

// Imports of the one session file, each as a new session: the tree holds n sessions at the end.
void importSessionsOneAfterAnother(benchmark::State& state)
{
    tp::LogCapture quiet;
    SessionFiles files;
    // The file's first content is kept as the pattern for every session, since the file itself is
    // overwritten below.
    const auto content = tp::plist::readFile(files.base + ".dtspx");
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Starting from an empty source lets each pass use the identifiers 0 to n - 1 again.
        tp::PlotterDataSource source;
        for (int i = 0; i < n; ++i) {
            // Each session its own identifier, so none is refused as listed already.
            state.PauseTiming();
            // A deep copy, so that the edit does not reach the pattern in content.
            Dictionary changed = content->toDictionary().deepMutableCopy();
            changed.dictionaryValue("Experiment").setValue(
                "Properties", Dictionary{{"ExpID", QString::number(i)}, {"ExpTitle", "Bench"}});
            // Each session replaces the last one at the same path, with the clock stopped; the
            // .rtspx report beside it is not rewritten.
            tp::plist::writeFile(files.base + ".dtspx", changed);
            state.ResumeTiming();
            source.importDataFile(files.base);
        }
        benchmark::DoNotOptimize(source.experimentsList().count());
    }
    // A pass makes n imports, so a steady cost per session gives a time proportional to n. The fit
    // over 25, 50 and 100 sessions shows a rising cost as a larger deviation from the line.
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(eventsTableFromEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(treeOfASession)->Unit(benchmark::kMillisecond);
BENCHMARK(readEventsReport)->Unit(benchmark::kMillisecond);
BENCHMARK(importSessionsOneAfterAnother)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
