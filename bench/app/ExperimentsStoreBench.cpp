// The experiments store is read when the designer starts and written before every run: a lab's
// store of a hundred experiments must load and save well inside a second.
#include "app/common/DesignerLog.h"
#include "app/store/ExperimentsStore.h"
#include "data/database/SessionInformationDataSource.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using namespace tp;

// Mixes numbers, expressions and plain strings, so the store meets several kinds of value. Only
// Duration and Orientation depend on i: 2 gives 2.5 and 30.
Dictionary nodeProperties(int i)
{
    return Dictionary{{"Duration", 0.5 + i},         {"Contrast", "0.25*[LEVEL]"},
                      {"Colour", "0.5;0.5;0.5;1"},   {"Size", 3.0},
                      {"Orientation", i * 15},       {"ClearScreen", "YES"},
                      {"Frequency", 4.0},            {"Phase", "random()"},
                      {"Position", "0.000;0.000"},   {"Notes", "a stimulus of the benchmark"}};
}

// An experiment of 30 nodes: the experiment, three blocks of a method group and eight stimuli,
// and one trailing leaf.
Dictionary benchmarkExperiment(int index)
{
    // Each block wraps one method group that holds the eight stimuli, so it adds 1 + 1 + 8 = 10
    // entries; with the experiment and the Feedback leaf that makes 32.
    Array blocks;
    for (int b = 0; b < 3; ++b) {
        Array stimuli;
        for (int s = 0; s < 8; ++s) {
            Dictionary leaf = test::leafEntry(QStringLiteral("Stimulus %1").arg(s), "Visual");
            leaf.setValue("Properties", nodeProperties(s));
            stimuli.append(leaf);
        }
        Dictionary method = test::groupEntry("Method", "Method", stimuli);
        method.setValue("Properties", nodeProperties(b));
        blocks.append(test::groupEntry(QStringLiteral("Block %1").arg(b), "Undefined", {method}));
    }
    blocks.append(test::leafEntry("Feedback", "Multimedia"));
    // The second argument is the index padded with zeros to five digits, 7 giving "00007", so it
    // differs between the experiments of a store.
    Dictionary experiment =
        test::experimentEntry(QStringLiteral("Experiment %1").arg(index),
                              QStringLiteral("%1").arg(index, 5, 10, QChar(u'0')), blocks);
    experiment.setValue("Properties", nodeProperties(index));
    return experiment;
}

// Writes the store's file once, before any timing. The constructor's body runs after all members
// are built, so the folder exists by then; QTemporaryDir deletes it with the fixture.
struct StoreFixture {
    StoreFixture()
    {
        Array experiments;
        for (int i = 0; i < 100; ++i)
            experiments.append(benchmarkExperiment(i));
        plist::writeFile(path(), test::setOf(experiments));
    }
    QString path() const { return folder.filePath("DefaultExperiments.etspx"); }

    QTemporaryDir folder;
    DesignerLog log;
    test::ScriptedDesignerDialogs dialogs;
    SessionInformationDataSource identifiers;
};

}  // namespace

static void BM_ExperimentsStoreLoad(benchmark::State& state)
{
    StoreFixture fixture;
    for (auto _ : state) {
        // A new store for each iteration, so no load finds experiments left by the one before;
        // building and destroying the store is part of the time.
        ExperimentsStore store(fixture.log, fixture.dialogs, fixture.identifiers);
        benchmark::DoNotOptimize(store.initWithExperimentsFileatPath(fixture.path()));
    }
}
BENCHMARK(BM_ExperimentsStoreLoad)->Unit(benchmark::kMillisecond);

static void BM_ExperimentsStoreSave(benchmark::State& state)
{
    StoreFixture fixture;
    // Declared after the fixture and so destroyed before it, while the log, dialogs and
    // identifiers it was given still exist.
    ExperimentsStore store(fixture.log, fixture.dialogs, fixture.identifiers);
    // Loaded once outside the loop, so that only saving is timed; each save then goes to the path
    // that was read.
    store.initWithExperimentsFileatPath(fixture.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.SaveExperiments(fixture.path()));
}
BENCHMARK(BM_ExperimentsStoreSave)->Unit(benchmark::kMillisecond);
