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
#include "RunWindow.h"
#include "TimedPresentation.h"
#include "app/designer/AppController.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/wizard/WizardBuilder.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/window/GLWindow.h"
#include "runner/startup/RunnerStartUp.h"
#include "runner/trial/stimulusTrial.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/app/DemoExperimentSet.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WizardChoicesOfTests.h"
#include "support/runs/TrialStandIns.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QWidget>

#include <chrono>
#include <cstdint>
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
    if (!window.isOpen() || !window.run.getGLWindow()->makeCurrent() || !currentFrameClock()) {
        state.SkipWithError("no stimulus window");
        return;
    }
    window.run.initGL();
    test::ScopedEventCreators restoreCreators;
    startUpRunner();
    startUpStimuli();
    window.run.setVariableWithFloatValue(QStringLiteral("[Coherence]"), 50.0f);
    const auto root = SimpleTreeNode::treeFromDictionary(Dictionary{
        {"Group", "Trial"}, {"Kind", "Experiment"}, {"Properties", Dictionary()}, {"Entries", Array{group}}});
    std::optional<EventList> events = window.run.processGroupEvent(root);
    if (!events || events->size() != 1) {
        state.SkipWithError("no random-dot interval");
        return;
    }
    RunEvent& dots = *events->front();
    stimulusTrial trial;
    trial.setFrameDuration(1.0f / 60.0f);
    float background[4];
    window.run.getBackColor(background);
    double frames = 0.0;
    double cpuSeconds = 0.0;
    double startSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        trial.ResetGenEventsList(1);
        trial.setOnset(0.0f);
        const auto started = std::chrono::steady_clock::now();
        dots.Start(&trial);
        startSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        window.log.clear();
        const std::uint32_t lastFrame = trial.getGenEventsListNumber() > 0 ? trial.getGenEventsList()->lastframe : 0;
        const TimingResult result = bench::presentTimed(state, trial, dots, background, cpuSeconds);
        if (result.error != 0 || result.nbframes <= int(lastFrame)) {
            state.SkipWithError("the presentation failed or lost frames");
            break;
        }
        frames += result.nbframes;
    }
    trial.ResetGenEventsList(1);
    const double presentations = double(state.iterations());
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["main_cpu_us"] = frames > 0.0 ? cpuSeconds * 1e6 / frames : 0.0;
    state.counters["start_ms"] = presentations > 0.0 ? startSeconds * 1e3 / presentations : 0.0;
}
BENCHMARK(BM_RandomDotFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
