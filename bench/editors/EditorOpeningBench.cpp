// Opening an editor must feel immediate (well under 100 ms): each case builds a pane as the
// designer's sheet does, fills it for a typical event and shows it offscreen. Every editor adds its
// pane here.
#include "GuiApplication.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/composed/ComposedStimuliPane.h"
#include "editors/elements/MEFListPane.h"
#include "editors/elements/RDKListPane.h"
#include "editors/elements/SSSListPane.h"
#include "editors/movies/MovieListPane.h"
#include "editors/sounds/SoundListPane.h"
#include "editors/sounds/ToneGeneratorBox.h"
#include "editors/sounds/AudioStimulus.h"
#include "editors/timeline/TimelinePane.h"
#include "editors/visual/VisualProperties.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/TestEnvironment.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace {

// The preview save panel as the designer's frame export opens it: movie mode at the frames' size.
void BM_OpenSavePreviewPanel(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    for (auto _ : state) {
        tp::SavePreviewPanel panel;
        panel.setMovieModeWithSize(QSizeF(800, 600), false, 60, false);
        panel.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(panel.grab());
    }
}
BENCHMARK(BM_OpenSavePreviewPanel)->Unit(benchmark::kMillisecond);

tp::Dictionary greyLuminanceEvent()
{
    return tp::Dictionary{{"ContrastLuminanceType", "Luminance"},
                          {"Luminance", "50"},
                          {"LuminanceColorSpace", tp::Dictionary{{"Name", "RGB"}, {"Val1", "0.5"}, {"Val2", "0.5"}, {"Val3", "0.5"}}},
                          {"Duration", "1.5"}};
}

// The visual properties pane as a stimulus editor opens it: filled from a luminance event and shown.
void BM_OpenVisualProperties(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    for (auto _ : state) {
        tp::VisualProperties pane(designer);
        tp::Dictionary event = greyLuminanceEvent();
        pane.model().setDefaultProperties(event);
        pane.setViewWithProperties(event, QStringList{"Contrast", "Luminance"}, nullptr);
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenVisualProperties)->Unit(benchmark::kMillisecond);

// A switch of colour space in luminance mode, with its two conversions and the luminance readout.
void BM_SwitchColorSpace(benchmark::State& state)
{
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    tp::VisualPropertiesModel pane(designer);
    tp::Dictionary event = greyLuminanceEvent();
    pane.setDefaultProperties(event);
    pane.setViewWithProperties(event, std::nullopt, nullptr);
    const QString spaces[] = {QStringLiteral("xyY"), QStringLiteral("L*a*b*"), QStringLiteral("RGB")};
    int next = 0;
    for (auto _ : state) {
        pane.colorspaceView().selectSpace(spaces[next]);
        pane.colorspaceView().selectColorSpace(true);
        next = (next + 1) % 3;
    }
}
BENCHMARK(BM_SwitchColorSpace)->Unit(benchmark::kMicrosecond);

// The composed-stimuli pane as the designer opens it on a static composition of four gratings.
void BM_OpenComposedStimuliPane(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::FixtureCalibration calibration;
    tp::test::RecordingDesignerServices designer;
    const tp::TreeNode::List children = tp::test::namedChildren(
        {tp::test::gratingProperties(), tp::test::gratingProperties({{"CarrierOrientation", "90"}}),
         tp::test::gratingProperties({{"PositionXR", "1"}}), tp::test::gratingProperties({{"CarrierSF", "2"}})});
    for (auto _ : state) {
        tp::ComposedStimuliPane pane(designer);
        pane.dataSource().staticControls.durationText = QStringLiteral("0.5");
        pane.dataSource().FillTableWithStaticEvents(children);
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenComposedStimuliPane)->Unit(benchmark::kMillisecond);

// The timeline pane as the designer opens it on a timeline of four children, two of them linked.
void BM_OpenTimelinePane(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::RecordingDesignerServices designer;
    const tp::TreeNode::List children{
        tp::test::childNode("Fixation", tp::Dictionary{{"Onset", "0"}, {"Duration", "0.5"}}),
        tp::test::childNode("Target", tp::Dictionary{{"Onset", "0.1"}, {"Duration", "0.05"}, {"SOAEvent", "Fixation"}}),
        tp::test::childNode("Mask", tp::Dictionary{{"Onset", "0.05"}, {"Duration", "0.1"}, {"SOAEvent", "Target"}}),
        tp::test::childNode("Cue", tp::Dictionary{{"Onset", "[CueOnset]"}, {"Duration", "0.2"}})};
    for (auto _ : state) {
        tp::TimelinePane pane(designer);
        pane.dataSource().timelineDuration = QStringLiteral("1.0");
        pane.dataSource().FillTableWithTimelineEvents(children, 60.0f);
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenTimelinePane)->Unit(benchmark::kMillisecond);

// Three element types of a multi-element event, as the element-list panes open on them.
tp::TreeNode::List elementChildren(const char* key, const tp::Dictionary& stored)
{
    tp::TreeNode::List children;
    for (const char* name : {"Gabor", "Noise", "Disk"}) {
        auto data = tp::SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1);
        data->setProperties(tp::Dictionary{{key, stored.deepMutableCopy()}});
        children.push_back(tp::SimpleTreeNode::create(data));
    }
    return children;
}

// An element-list pane as the designer opens it: reset, filled from three element types, shown.
template <class Pane, class Open>
void openElementPane(benchmark::State& state, const tp::TreeNode::List& children, Open open)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    tp::test::RecordingDesignerServices designer;
    for (auto _ : state) {
        Pane pane(designer);
        open(pane.dataSource(), children);
        pane.showLogic();
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}

void BM_OpenRDKListPane(benchmark::State& state)
{
    const auto children = elementChildren("RDK", tp::Dictionary{{"DotsNumber", "200"}, {"ZoneHoleSize", "1"}});
    openElementPane<tp::RDKListPane>(state, children, [](tp::RDKListDataSource& logic, const auto& c) {
        logic.setDefaultRDKStimuliGUI(60.0f);
        logic.FillTableWithElementsEvents(c, 60.0f, 0.0f);
    });
}
BENCHMARK(BM_OpenRDKListPane)->Unit(benchmark::kMillisecond);

void BM_OpenMEFListPane(benchmark::State& state)
{
    const auto children = elementChildren("MEF", tp::Dictionary{{"PercentElements", "50"}, {"NbElements", "50"}});
    openElementPane<tp::MEFListPane>(state, children, [](tp::MEFListDataSource& logic, const auto& c) {
        logic.setDefaultStimuliGUI(60.0f);
        logic.FillTableWithElementsEvents(c, tp::Dictionary{{"GridType", "Cartesian Disk"}, {"GridNbSamples", "20"}},
                                          60.0f, 0.0f);
    });
}
BENCHMARK(BM_OpenMEFListPane)->Unit(benchmark::kMillisecond);

void BM_OpenSSSListPane(benchmark::State& state)
{
    const tp::Dictionary circle{{"PositionCoordinates", "Polar"}, {"PositionXR", "4"}, {"PositionYTheta", "{i}*3.6"}};
    const auto children = elementChildren(
        "SSS", tp::Dictionary{{"DistributionCoordinates", circle}, {"NbElements", "100"}, {"CoherentRotation", "{k}"}});
    openElementPane<tp::SSSListPane>(state, children, [](tp::SSSListDataSource& logic, const auto& c) {
        logic.setDefaultStimuliGUI(60.0f);
        logic.FillTableWithElementsEvents(c, 60.0f, 0.0f);
    });
}
BENCHMARK(BM_OpenSSSListPane)->Unit(benchmark::kMillisecond);

// The synthesised-sound pane as the designer opens it: defaults, the event shown, its spectrum drawn.
void BM_OpenAudioStimulus(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    for (auto _ : state) {
        tp::AudioStimulus pane;
        tp::Dictionary event;
        tp::AudioStimulus::setDefault(event);
        pane.setProperties(event);
        pane.updateStimulusPreview();
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}
BENCHMARK(BM_OpenAudioStimulus)->Unit(benchmark::kMillisecond);

// The sound pane's tone generator as it awakes: a 440 Hz sine and its first spectrum.
void BM_OpenToneGenerator(benchmark::State& state)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto application = tp::bench::makeGuiApplication();
    for (auto _ : state) {
        tp::ToneGeneratorBox box;
        box.awake();
        box.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(box.grab());
    }
}
BENCHMARK(BM_OpenToneGenerator)->Unit(benchmark::kMillisecond);

// A stored list of movies or sounds as the designer shows it: the pane made, the event's settings
// and its 100 entries shown. Stored movies carry their rate and duration, so none is probed; only
// the selected last row is previewed.
tp::Array storedMediaList(const char* kind, int count)
{
    tp::Array list;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(i);
        if (QLatin1String(kind) == QLatin1String("movie"))
            list.append(tp::Dictionary{{"MovieName", name}, {"MoviePath", "/nowhere/" + name}, {"Width", 640},
                                       {"Height", 480}, {"NbFrames", 300}, {"FPS", 30}, {"Duration", 10.0f}});
        else
            list.append(tp::Dictionary{{"SoundName", name}, {"SoundPath", "/nowhere/" + name},
                                       {"SoundDuration", "0:00:00:01.000/600"}, {"SoundVolume", "50"}});
    }
    return list;
}

template <class Pane> void openMediaListPane(benchmark::State& state, const char* kind)
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tp::test::TemporaryHome home;
    const auto application = tp::bench::makeGuiApplication();
    tp::test::RecordingDesignerServices designer;
    const tp::Array list = storedMediaList(kind, 100);
    for (auto _ : state) {
        Pane pane(designer);
        tp::Dictionary event;
        pane.dataSource().resetList();
        pane.dataSource().setDefaultDict(event);
        pane.dataSource().setGUI(event, false);
        pane.dataSource().setList(list);
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}

void BM_OpenMovieListPane(benchmark::State& state)
{
    openMediaListPane<tp::MovieListPane>(state, "movie");
}
BENCHMARK(BM_OpenMovieListPane)->Unit(benchmark::kMillisecond);

void BM_OpenSoundListPane(benchmark::State& state)
{
    openMediaListPane<tp::SoundListPane>(state, "sound");
}
BENCHMARK(BM_OpenSoundListPane)->Unit(benchmark::kMillisecond);

}  // namespace
