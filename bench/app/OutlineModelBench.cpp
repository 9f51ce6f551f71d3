// The designer's outline asks the tree model for rows and parents on every paint and every key
// press: a look-up in a wide group must not grow with the group, and walking or sorting a large
// tree must stay far below what a person notices.
#include "app/common/DesignerLog.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/store/ExperimentsStore.h"
#include "data/database/SessionInformationDataSource.h"
#include "support/app/DesignerTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tp;

struct OutlineFixture {
    // A folder at the top holding width children, each with one leaf below it.
    explicit OutlineFixture(int width)
    {
        store.initWithExperimentsFileatPath(QString());
        folder = test::groupNode("Wide", "Undefined");
        TreeNode::List children;
        for (int i = 0; i < width; ++i)
            children.push_back(test::groupNode(QStringLiteral("Child %1").arg(width - i, 6, 10, QChar(u'0')),
                                               "Undefined", {}, {test::leafNode("Leaf", "Visual Stimulus")}));
        store.insertNodes(store.treeData(), {folder}, 0);
        store.insertNodes(folder, children, 0);
    }

    DesignerLog log;
    test::ScriptedDesignerDialogs dialogs;
    SessionInformationDataSource identifiers;
    ExperimentsStore store{log, dialogs, identifiers};
    ExperimentTreeModel model{store, dialogs};
    TreeNode::Ptr folder;
};

int walk(const ExperimentTreeModel& model, const QModelIndex& parent)
{
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        benchmark::DoNotOptimize(model.data(index));
        benchmark::DoNotOptimize(model.parent(index));
        count += 1 + walk(model, index);
    }
    return count;
}

}  // namespace

// The row of a child, and the parent of a leaf below it, in a group of range(0) children.
static void BM_OutlineLookupInWideGroup(benchmark::State& state)
{
    OutlineFixture fixture(int(state.range(0)));
    const int width = int(state.range(0));
    unsigned i = 0;
    for (auto _ : state) {
        const TreeNode::Ptr child = fixture.folder->childAtIndex(int((i * 7919u) % unsigned(width)));
        const QModelIndex index = fixture.model.indexForNode(child);
        benchmark::DoNotOptimize(fixture.model.parent(fixture.model.index(0, 0, index)));
        ++i;
    }
}
BENCHMARK(BM_OutlineLookupInWideGroup)->Arg(100)->Arg(10000);

// Every node of a tree of 20 000 nodes through the model, as a view that shows them all.
static void BM_OutlineWalk(benchmark::State& state)
{
    OutlineFixture fixture(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(fixture.model, {}));
}
BENCHMARK(BM_OutlineWalk)->Unit(benchmark::kMillisecond);

// Sorting that tree, its children in reverse order of name.
static void BM_OutlineSort(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<OutlineFixture>(10000);
        state.ResumeTiming();
        fixture->model.sortTree();
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OutlineSort)->Unit(benchmark::kMillisecond);
