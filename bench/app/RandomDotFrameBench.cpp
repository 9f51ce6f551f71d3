// One frame of the random dots a user meets first, on the run's 1920 x 1080 stimulus window through
// the frame loop with the standard services: the dots drawn, the buffers swapped, the renderer
// waited for by the window's own frame clock, and the dots moved for the next frame. Each iteration
// shows one whole presentation (the wizard's lasts 1 s, the demo's 0.5 s, at 60 Hz) computed
// beforehand ("Start", outside the frame timing); "per_frame" is the time of one frame, "start_ms"
// what the presentation's set-up took (its element textures made), "main_cpu_us" the presenting
// thread's CPU time per frame: the rest of a frame is the renderer's. The argument is the stimulus:
//   0 the random-dot stimulus the new-experiment wizard makes (its one dot set as made);
//   1 the random-dot demo's (150 dots at a coherence of 50 %);
//   2 the wizard's set with a grating of its sheet's defaults as its dot: a full-field grating, the
//     display's size rounded up to 2048 x 2048 pixels, drawn once per dot.
#include "EntryFrames.h"
#include "RunWindow.h"
#include "app/designer/AppController.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/wizard/WizardBuilder.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/app/DemoExperimentSet.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WizardChoicesOfTests.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QWidget>

#include <memory>

namespace {

using namespace tp;

// The random-dot group the wizard makes, with the keyboard as the experiment's device; with
// defaultGrating, its dot replaced by what the wizard makes of a "Grating".
Dictionary wizardDots(bool defaultGrating)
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
    const TreeNode::Ptr experiment = wizard.build(test::wizardChoices("None", "None", "RDK"));
    Dictionary group = arrayFromItems({experiment->childAtIndex(1)}).at(0).toDictionary().deepMutableCopy();
    if (defaultGrating) {
        const TreeNode::Ptr grating = wizard.build(test::wizardChoices("None", "None", "Grating"));
        Dictionary dot = group.arrayValue("Entries").at(0).toDictionary();
        dot.setValue("Properties", propertiesOf(grating->childAtIndex(1)).deepMutableCopy());
    }
    return group;
}

Dictionary dotsOf(int stimulus)
{
    return stimulus == 1 ? demos::signedDots("Coherence") : wizardDots(stimulus == 2);
}

void BM_RandomDotFrame(benchmark::State& state)
{
    // The designer that makes the wizard's stimulus comes and goes before the run's window opens.
    const auto application = bench::makeGuiApplication();
    const Dictionary group = dotsOf(int(state.range(0)));
    bench::RunWindow window;
    bench::presentEntryEachIteration(state, window, group, true, [](Experiment& run) {
        run.setVariableWithFloatValue(QStringLiteral("[Coherence]"), 50.0f);
    });
}
BENCHMARK(BM_RandomDotFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
