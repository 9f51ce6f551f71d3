// A whole-experiment report of 500 events with figures on, from the tree to the document shown in
// the report view, with the machine's own facts (read once per report).
#include "GuiApplication.h"

#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "data/reports/ReportView.h"
#include "model/files/Log.h"
#include "support/data/ReportFixtures.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>

namespace {

using namespace tp;

class CountingEnvironment : public ReportEnvironment {
public:
    int machineReads = 0;

    MachineFacts machineFacts() override
    {
        ++machineReads;
        return system.machineFacts();
    }
    DisplayFacts displayFacts(int index) override { return system.displayFacts(index); }
    QImage previewPicture() override { return system.previewPicture(); }
    bool soundIsFound(const QString& name) override { return system.soundIsFound(name); }

private:
    SystemReportEnvironment system;
};

// The experiment, its instructions, a staircase and its procedure: 4 events, and the stimuli.
TreeNode::Ptr experimentOf(int stimuli)
{
    static const char* const kinds[] = {"Basic", "Advanced", "Checkerboard", "Custom", "Ishihara"};
    Array more;
    for (int i = 1; i < stimuli; ++i)
        more.append(test::stimulusEntry(QStringLiteral("Stimulus %1").arg(i), QLatin1String(kinds[i % 5])));
    return SimpleTreeNode::treeFromDictionary(test::experimentTreeEntry(more));
}

void BM_WholeExperimentReport(benchmark::State& state)
{
    const auto application = bench::makeGuiApplication();
    QImage preview(256, 256, QImage::Format_RGB32);
    preview.fill(Qt::gray);
    QGuiApplication::clipboard()->setImage(preview);

    const TreeNode::Ptr tree = experimentOf(int(state.range(0)) - 4);
    test::ReportCalibrations calibrations;
    calibrations.calibrations[QStringLiteral("Lab")] = test::labCalibration();
    test::FakeReportDesigner designer;
    designer.calibrations = &calibrations;
    designer.selected = test::findNode(tree, QStringLiteral("Target grating"));
    auto environment = std::make_unique<CountingEnvironment>();
    CountingEnvironment* counts = environment.get();
    ReportController controller(designer, std::move(environment));
    ReportPane pane(controller);
    pane.reportTypePopUp()->setCurrentIndex(pane.reportTypePopUp()->findData(int(ReportController::WholeExperiment)));
    pane.stimuliPreviewCheckBox()->setChecked(true);

    // Each event's properties are logged; the log is kept in memory rather than on a terminal.
    LogCapture log;
    for (auto _ : state) {
        log.clear();
        pane.generateButton()->click();
        benchmark::DoNotOptimize(pane.view()->document()->characterCount());
    }
    state.counters["figures"] = controller.figureNumber();
    state.counters["machine reads per report"] = double(counts->machineReads) / double(state.iterations());
}
BENCHMARK(BM_WholeExperimentReport)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
