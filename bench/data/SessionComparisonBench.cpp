// The session data text of an experiment whose "Trials" table holds 10 000 rows of 20 columns and
// whose "Events" table 10 000 entries; and the comparison of 500 listed sessions of an experiment
// of 300 nodes (each session's method properties changed), each tree walked once per comparison.
#include "data/compare/ResultsDataSource.h"
#include "data/results/SessionDataText.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

using tp::Array;
using tp::Dictionary;
using tp::Value;

// Times two pieces of work on generated data: writing one experiment's tables as text, and
// comparing many listed sessions. tableOf fills columns with r * 0.25 + c, so row 4 of column 2
// holds 3.0, and gives them numbered names. experimentTree builds one session's tree, whose shape
// is the same for every session while a few values depend on the session number. Both benchmarks
// build their input once and reuse it in every pass.
Dictionary tableOf(int rows, int columns, const char* prefix)
{
    Dictionary table;
    for (int c = 0; c < columns; ++c) {
        Array values;
        values.reserve(rows);
        for (int r = 0; r < rows; ++r)
            values.append(r * 0.25 + c);
        // The number is padded to two digits, as in "Column 03", so that up to 100 columns sort by
        // name in their numeric order.
        table.setValue(QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(c, 2, 10, QLatin1Char('0')),
                       Dictionary{{"Data", values}});
    }
    return table;
}

void BM_SessionDataText(benchmark::State& state)
{
    const Dictionary experiment{{"ObjectType", "Experiment"},
                                {"TitleName", "E1 - Contrast"},
                                {"SubjectName", "Ann (group #1)"},
                                {"SessionName", "#3 (02/05/12, 10:11:12)"},
                                {"Data", Array{Dictionary{{"Name", "Trials"}, {"Data", tableOf(10000, 20, "Column")}},
                                               Dictionary{{"Name", "Events"}, {"Data", tableOf(10000, 6, "Event")}}}},
                                {"DataSets", Array{}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::sessionDataText(experiment));
}
BENCHMARK(BM_SessionDataText)->Unit(benchmark::kMillisecond);

// An experiment of 1 + 20 methods x (1 + 14 stimuli) = 301 nodes.
Dictionary experimentTree(int session)
{
    Array methods;
    for (int m = 0; m < 20; ++m) {
        Array stimuli;
        for (int s = 0; s < 14; ++s)
            stimuli.append(Dictionary{{"Name", QStringLiteral("S%1").arg(s)}, {"Kind", "Gabor"},
                                      {"Properties", Dictionary{{"Contrast", 0.5}, {"Size", 2}}}});
        // StepSize is the value that varies between sessions: method 3 has 3 in session 0 and 4 in
        // session 1. It repeats every 7 sessions, so session 7 has the same step sizes as session
        // 0, while the stimuli are alike in all of them.
        methods.append(Dictionary{{"Group", QStringLiteral("M%1").arg(m)}, {"Name", QStringLiteral("M%1").arg(m)},
                                  {"Kind", "Method"},
                                  {"Properties", Dictionary{{"StepSize", (session + m) % 7}, {"Trials", 40}}},
                                  {"Entries", stimuli}});
    }
    // The date moves on by one day per session, so no two sessions share one.
    const Dictionary sessionInfo{{"Session", QString::number(session)}, {"Subject", Dictionary{{"Name", "Ann"}}},
                                 {"Group", "Controls"}, {"Date", QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addDays(session)}};
    return Dictionary{{"Group", "E"}, {"Name", "E"}, {"Kind", "Experiment"},
                      {"Properties", Dictionary{{"ExpID", "E1"}, {"ExpTitle", "Contrast"}, {"Session", sessionInfo}}},
                      {"Entries", methods}};
}

void BM_CompareSessions(benchmark::State& state)
{
    // Filled before the loop and kept, so each pass compares the same 500 sessions and the
    // building of their trees is not timed.
    tp::ResultsDataSource source;
    for (int s = 0; s < 500; ++s)
        source.sessionsList().append(Dictionary{{"Experiment", experimentTree(s)}, {"IsSelectedColumn", false}});
    for (auto _ : state) {
        source.compareSessions({0});
        benchmark::DoNotOptimize(source.resultColumns().size());
    }
}
BENCHMARK(BM_CompareSessions)->Unit(benchmark::kMillisecond);

}  // namespace
