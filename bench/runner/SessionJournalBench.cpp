// What the session journal costs. "JournalTrialEnd" is one trial's end on a local disk: a
// forced-choice entry and a staircase entry appended while the trial ran, then written in the
// report's text form with the trial mark and made durable (fdatasync). "JournalRecovery" reads a
// journal of the argument's number of such trials and writes the session's events report and data
// file from it, as the next start does.
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/SessionRecovery.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/SessionJournal.h"
#include "support/runs/ExperimentSettings.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace tp;

Dictionary session(const QString& folder)
{
    return Dictionary{{"Path", folder}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Session", 1}};
}

Dictionary choiceEntry(int trial)
{
    return Dictionary{{"Kind", "Procedure"},
                      {"Name", "Choice"},
                      {"StartTime", 12.5 + trial},
                      {"EndTime", 13.25 + trial},
                      {"Response", trial % 3 ? "Hit" : "Miss"},
                      {"Input", "k"},
                      {"stimulusRT", 0.4125},
                      {"preRTduration", 0.0},
                      {"Variables", Dictionary{{"Contrast", 10 - trial % 4}}},
                      {"StimuliVariables", Dictionary{{"[LEVEL]", 10 - trial % 4}}}};
}

Dictionary stairsEntry(int trial)
{
    return Dictionary{{"Kind", "Method"},
                      {"Name", "Stairs"},
                      {"Instance Index", 0},
                      {"Trial Info", Dictionary{{"Index Trial", trial}, {"Threshold", 10 - trial % 4},
                                                {"Parameter Rate", 1.0}, {"Number of Reversals", 2.0}}}};
}

void JournalTrialEnd(benchmark::State& state)
{
    const LogCapture quiet;  // the recovery's log lines stay off standard error
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/journal-bench-XXXXXX"));
    ExperimentLog log;
    SessionJournal journal(log);
    journal.open(session(folder.path()), Dictionary(), test::experimentNode({}), false);
    int trial = 0;
    for (auto _ : state) {
        ++trial;
        journal.append(choiceEntry(trial));
        journal.append(stairsEntry(trial));
        journal.endTrial(trial, 0);
    }
    journal.close(true);
}
BENCHMARK(JournalTrialEnd)->Unit(benchmark::kMicrosecond);

void JournalRecovery(benchmark::State& state)
{
    const LogCapture quiet;  // the recovery's log lines stay off standard error
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/journal-bench-XXXXXX"));
    ExperimentLog log;
    QByteArray bytes;
    QString path;
    {
        SessionJournal journal(log);
        journal.open(session(folder.path()), Dictionary(), test::experimentNode({}), false);
        for (int trial = 1; trial <= state.range(0); ++trial) {
            journal.append(choiceEntry(trial));
            journal.append(stairsEntry(trial));
            journal.endTrial(trial, 0);
        }
        path = journal.path();
        journal.close(false);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        state.ResumeTiming();
        const RecoveredSession outcome = recoverSessionJournal(path);
        benchmark::DoNotOptimize(outcome.trials);
    }
}
BENCHMARK(JournalRecovery)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
