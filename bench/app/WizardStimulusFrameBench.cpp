// The frames of the stimuli the new-experiment wizard makes, on a run's stimulus window of 1366 x 768
// or 1920 x 1080 pixels, through the frame loop with the standard services. Each iteration shows one
// whole presentation, set up beforehand ("Start", outside the timing); "per_frame" is the time of one
// frame, "main_cpu_us" the presenting thread's CPU time per frame (ours and the driver's work done on
// that thread), "renderer_cpu_us" that of a software renderer's own threads, "start_ms" what the
// presentation's set-up took. The frame loop's count of late frames is not shown: the
// benchmark's trial gives no tolerance, so every frame a little over the period would count.
// The first argument is the stimulus:
//   0 the wizard's Static, 1 its Dynamic, 2 its Timeline (each two gratings of the sheet's defaults);
//   3 the wizard's Grating, the stimulus its n-Forced Choice and Adjustment experiments present.
// The second is the window's width (its height keeps the display's shape).
#include "EntryFrames.h"
#include "RunWindow.h"
#include "app/designer/AppController.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/wizard/WizardBuilder.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WizardChoicesOfTests.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QWidget>

namespace {

using namespace tp;

constexpr const char* kWizardStimuli[] = {"Static", "Dynamic", "Timeline", "Grating"};

// The stimulus the wizard makes of a choice of its stimulus menu, with no method and no procedure.
Dictionary wizardStimulus(const char* choice)
{
    test::TemporaryHome home;
    test::WorkstationInputDevices devices{{"Keyboard"}};
    test::ScriptedDesignerDialogs dialogs;
    test::FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    designer.loadExperimentsAtSetUp();
    workstation.addCalibration("Default", 0, test::kMode1024);
    designer.setDisplayEnvironment(&workstation);
    designer.setCalibrationController(&workstation);
    QWidget page;
    StimulusSheetWindows editors{designer, page};
    WizardBuilder wizard(designer);
    const TreeNode::Ptr experiment = wizard.build(test::wizardChoices("None", "None", choice));
    return arrayFromItems({experiment->childAtIndex(1)}).at(0).toDictionary().deepMutableCopy();
}

void BM_WizardStimulusFrame(benchmark::State& state)
{
    const auto application = bench::makeGuiApplication();
    const Dictionary stimulus = wizardStimulus(kWizardStimuli[state.range(0)]);
    const int width = int(state.range(1));
    bench::RunWindow window(width, width * 9 / 16);
    const bench::EntryFrames done = bench::presentEntryEachIteration(state, window, stimulus, false);
    state.counters["frames"] = done.presentations > 0.0 ? done.frames / done.presentations : 0.0;
}
BENCHMARK(BM_WizardStimulusFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1366, 1920}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
