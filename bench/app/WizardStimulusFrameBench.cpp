// The frames of the stimuli the new-experiment wizard makes, on a run's stimulus window of 1366 x 768
// or 1920 x 1080 pixels, through the frame loop with the standard services. Each iteration shows one
// whole presentation, set up beforehand ("Start", outside the timing); "per_frame" is the time of one
// frame, "main_cpu_us" the presenting thread's CPU time per frame (ours and the driver's work done on
// that thread), "start_ms" what the presentation's set-up took. With a software renderer the rest of
// a frame is the renderer's own threads. The frame loop's count of late frames is not shown: the
// benchmark's trial gives no tolerance, so every frame a little over the period would count.
// The first argument is the stimulus:
//   0 the wizard's Static, 1 its Dynamic, 2 its Timeline (each two gratings of the sheet's defaults);
//   3 the wizard's Grating, the stimulus its n-Forced Choice and Adjustment experiments present.
// The second is the window's width (its height keeps the display's shape).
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
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WizardChoicesOfTests.h"
#include "support/runs/TrialStandIns.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QWidget>

#include <chrono>
#include <cstdint>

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
    if (!window.isOpen() || !window.run.getGLWindow()->makeCurrent() || !currentFrameClock()) {
        state.SkipWithError("no stimulus window");
        return;
    }
    window.run.initGL();
    test::ScopedEventCreators restoreCreators;
    startUpRunner();
    startUpStimuli();
    const auto root = SimpleTreeNode::treeFromDictionary(Dictionary{
        {"Group", "Trial"}, {"Kind", "Experiment"}, {"Properties", Dictionary()}, {"Entries", Array{stimulus}}});
    std::optional<EventList> events = window.run.processGroupEvent(root);
    if (!events || events->size() != 1) {
        state.SkipWithError("no stimulus event");
        return;
    }
    RunEvent& event = *events->front();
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
        event.Start(&trial);
        startSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        window.log.clear();
        const TimingResult result = bench::presentTimed(state, trial, event, background, cpuSeconds);
        if (result.error != 0 || result.nbframes <= 0) {
            state.SkipWithError("the presentation failed");
            break;
        }
        frames += result.nbframes;
    }
    trial.ResetGenEventsList(1);
    const double presentations = double(state.iterations());
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = presentations > 0.0 ? frames / presentations : 0.0;
    state.counters["main_cpu_us"] = frames > 0.0 ? cpuSeconds * 1e6 / frames : 0.0;
    state.counters["start_ms"] = presentations > 0.0 ? startSeconds * 1e3 / presentations : 0.0;
}
BENCHMARK(BM_WizardStimulusFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1366, 1920}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
