// A property sheet opens and writes back on a large tree without a pause a person notices: the
// experiment sheet filled for an experiment of a 2 000-node tree (defaults, display check, every
// tab), the sheet's window shown over it, and the write-back reaching the outline through
// nodeChanged.
#include "app/designer/AppController.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/method/MethodSheetWidget.h"
#include "app/sheets/procedure/ProcedureSheetWidget.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "GuiApplication.h"
#include "support/app/DesignerTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace tp;

struct SheetFixture {
    // One experiment holding 20 groups of 99 leaves: 2 001 nodes with the experiment.
    SheetFixture()
    {
        designer.loadExperimentsAtSetUp();
        TreeNode::List groups;
        for (int g = 0; g < 20; ++g) {
            std::vector<TreeNode::Ptr> leaves;
            for (int l = 0; l < 99; ++l)
                leaves.push_back(test::leafNode(QStringLiteral("Stimulus %1").arg(l), "Visual Stimulus"));
            TreeNode::Ptr group = test::groupNode(QStringLiteral("Block %1").arg(g), "Composed Stimuli");
            for (const TreeNode::Ptr& leaf : leaves)
                group->insertChild(leaf, group->numberOfChildren());
            groups.push_back(group);
        }
        experiment = test::groupNode("Study", "Experiment");
        designer.experimentsStore().insertNodes(designer.treeData(), {experiment}, 0);
        designer.experimentsStore().insertNodes(experiment, groups, 0);
        workstation.current = workstation.addCalibration("Lab", 0, "1024 x 768  32 bits  60 Hz");
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
        designer.propertySheets().setSelection([this] { return TreeNode::List{experiment}; });
    }

    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    test::FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    ExperimentTreeModel model{designer.experimentsStore(), dialogs};
    TreeNode::Ptr experiment;
};

}  // namespace

// The framework's set-up of the experiment sheet: variables of the tree, display description,
// defaults and the fill of the four tabs.
static void BM_ExperimentSheetFill(benchmark::State& state)
{
    const auto application = bench::makeGuiApplication();
    SheetFixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.designer.propertySheets().setupProperties(fixture.experiment));
        fixture.designer.propertySheets().theSheetCancel();
    }
}
BENCHMARK(BM_ExperimentSheetFill)->Unit(benchmark::kMillisecond);

// The same with the sheet's window shown and closed again.
static void BM_ExperimentSheetShown(benchmark::State& state)
{
    const auto application = bench::makeGuiApplication();
    SheetFixture fixture;
    ExperimentSheetWidget sheet(fixture.designer, nullptr);
    for (auto _ : state) {
        fixture.designer.propertySheets().openPropertiesSheet();
        sheet.refresh();
        sheet.show();
        QCoreApplication::processEvents();
        sheet.reject();
    }
}
BENCHMARK(BM_ExperimentSheetShown)->Unit(benchmark::kMillisecond);

// OK on the sheet: the write-back into the node and the outline's row drawn again.
static void BM_ExperimentSheetWriteBack(benchmark::State& state)
{
    const auto application = bench::makeGuiApplication();
    SheetFixture fixture;
    QObject::connect(&fixture.designer.propertySheets(), &PropertySheets::nodeWritten, &fixture.model,
                     [&fixture](const TreeNode::Ptr& node) { fixture.model.nodeChanged(node); });
    for (auto _ : state) {
        state.PauseTiming();
        fixture.designer.propertySheets().openPropertiesSheet();
        state.ResumeTiming();
        fixture.designer.propertySheets().theSheetOK();
    }
}
BENCHMARK(BM_ExperimentSheetWriteBack)->Unit(benchmark::kMicrosecond);

// The method and procedure sheets of a staircase and its forced choice inside that experiment,
// filled (variables of the tree, defaults, every control) and shown, then closed.
template <typename Sheet> static void sheetShown(benchmark::State& state, const char* kind, const char* subKind,
                                                 const char* key)
{
    const auto application = bench::makeGuiApplication();
    SheetFixture fixture;
    TreeNode::Ptr node = test::groupNode(QStringLiteral("Edited"), kind);
    fixture.designer.experimentsStore().insertNodes(fixture.experiment, {node}, 0);
    simpleNodeData(node)->setProperties(Dictionary{{QString::fromLatin1(key), Value(subKind)}});
    fixture.designer.propertySheets().setSelection([node] { return TreeNode::List{node}; });
    Sheet sheet(fixture.designer);
    for (auto _ : state) {
        fixture.designer.propertySheets().openPropertiesSheet();
        sheet.refresh();
        sheet.show();
        QCoreApplication::processEvents();
        sheet.reject();
    }
}

static void BM_MethodSheetShown(benchmark::State& state)
{
    sheetShown<MethodSheetWidget>(state, "Method", "Staircase", "MethodName");
}
BENCHMARK(BM_MethodSheetShown)->Unit(benchmark::kMillisecond);

static void BM_ProcedureSheetShown(benchmark::State& state)
{
    sheetShown<ProcedureSheetWidget>(state, "Procedure", "nAFC", "ProcedureName");
}
BENCHMARK(BM_ProcedureSheetShown)->Unit(benchmark::kMillisecond);
