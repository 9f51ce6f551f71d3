// The drawer's views, the math editor and the method panes open as the designer's sheet opens them
// (well under 100 ms each, as every editor's opening), and the math editor's graph, which is drawn
// again at every keystroke, samples a long event at a fast display within 30 ms.
#include "GuiApplication.h"
#include "editors/methods/ConstantStimuliLevelsPane.h"
#include "editors/methods/TrialDesignPane.h"
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "editors/variables/MathEditorPanel.h"
#include "editors/variables/MathExpressionGraph.h"
#include "editors/visual/OffsetView.h"
#include "editors/visual/OnsetView.h"
#include "editors/visual/ReactionTimeView.h"
#include "editors/visual/RenderView.h"
#include "model/services/AppServices.h"
#include "support/editors/RecordingDesignerServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>

namespace {

// Sets the platform before the application is made, as Qt reads it during construction, and leaves
// a value already in the environment alone. The caller must keep the returned pointer in a
// variable declared before its widgets: a discarded result would destroy the application it owns
// at once, and widgets cannot exist without one.
std::unique_ptr<QGuiApplication> offscreenApplication()
{
    if (!QApplication::instance())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return tp::bench::makeGuiApplication();
}

// Times the whole life of a pane: construction, fill, show, the queued events, a grab and
// destruction. Pane comes first because callers name it, while Fill is deduced from the lambda.
// Pane must be default-constructible, and whatever fill builds, dictionaries included, counts
// towards the time.
template <typename Pane, typename Fill>
void openPane(benchmark::State& state, Fill fill)
{
    const auto application = offscreenApplication();
    for (auto _ : state) {
        Pane pane;
        fill(pane);
        pane.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
    }
}

void BM_OpenOnsetView(benchmark::State& state)
{
    openPane<tp::OnsetView>(state, [](tp::OnsetView& view) {
        view.setViewWithProperties(tp::Dictionary{{"ClearScreen", "YES"}, {"ClearColor", "0.2;0.4;0.6;0.5"}});
    });
}
BENCHMARK(BM_OpenOnsetView)->Unit(benchmark::kMillisecond);

void BM_OpenOffsetView(benchmark::State& state)
{
    openPane<tp::OffsetView>(state, [](tp::OffsetView& view) {
        view.setViewWithProperties(tp::Dictionary{{"TerminationType", "First that occurs"},
                                                  {"TerminationDevice", "Button Box"},
                                                  {"TerminationBBoxEvents", "Any Button"}});
    });
}
BENCHMARK(BM_OpenOffsetView)->Unit(benchmark::kMillisecond);

void BM_OpenRenderView(benchmark::State& state)
{
    openPane<tp::RenderView>(state, [](tp::RenderView& view) {
        view.setViewWithProperties(tp::Dictionary{{"RenderMode", "Transparent"}, {"Alpha", "80"},
                                                  {"TextureMode", "GL_MODULATE"}, {"TextureOrientation", "45"}});
    });
}
BENCHMARK(BM_OpenRenderView)->Unit(benchmark::kMillisecond);

void BM_OpenReactionTimeView(benchmark::State& state)
{
    openPane<tp::ReactionTimeView>(state, [](tp::ReactionTimeView& view) {
        view.setViewWithProperties(tp::Dictionary{{"CollectRT", "Yes"}});
    });
}
BENCHMARK(BM_OpenReactionTimeView)->Unit(benchmark::kMillisecond);

void BM_OpenTrialDesignPane(benchmark::State& state)
{
    openPane<tp::TrialDesignPane>(state, [](tp::TrialDesignPane& pane) {
        tp::Array conditions;
        // Eight conditions of one variable with five values give 40 value entries. They are built
        // inside the fill, so their construction is part of each timed pass.
        for (int c = 0; c < 8; ++c) {
            tp::Array values;
            for (int v = 0; v < 5; ++v)
                values.append(tp::Dictionary{{"ValuesName", QString::number(v)}, {"TrialsName", "2"}});
            // The VarName key occurs at two levels: the outer one holds an array of variables, the
            // inner one the name of a single variable.
            conditions.append(tp::Dictionary{
                {"ConditionName", QStringLiteral("condition %1").arg(c)},
                {"VarName", tp::Array{tp::Dictionary{{"VarName", "contrast"}, {"ValuesName", values}}}}});
        }
        // The data source is filled first and shown second, so that the pane displays the new
        // design and not the state it was constructed with.
        pane.dataSource().setBlockDesign(conditions);
        pane.showDataSource();
    });
}
BENCHMARK(BM_OpenTrialDesignPane)->Unit(benchmark::kMillisecond);

void BM_OpenConstantStimuliLevelsPane(benchmark::State& state)
{
    openPane<tp::ConstantStimuliLevelsPane>(state, [](tp::ConstantStimuliLevelsPane& pane) {
        pane.model().setCountText(QStringLiteral("9"));
        // Setting the text alone is not relied on to update the levels: updateLevels is called
        // with the count field as sender, as for an edit of that field, before showModel displays
        // the result.
        pane.model().updateLevels(tp::LevelsSender::CountField);
        pane.showModel();
    });
}
BENCHMARK(BM_OpenConstantStimuliLevelsPane)->Unit(benchmark::kMillisecond);

// The math editor opened from a field holding a template, its graph drawn for a one-second event.
void BM_OpenMathEditorPanel(benchmark::State& state)
{
    const auto application = offscreenApplication();
    tp::test::RecordingDesignerServices designer;
    designer.eventDuration = QStringLiteral("1.0");
    QLineEdit field(tp::expressionTemplateText(QStringLiteral("Gabor Modulation")));
    // The editor is tied to this field, so the field is declared outside the loop and outlives
    // every panel opened from it.
    auto* editor = tp::CustomFieldEditorForVariables::install(designer, &field);
    for (auto _ : state) {
        tp::MathEditorPanel panel;
        panel.openWithExpressionFrom(editor);
        QApplication::processEvents();
        // Unlike openPane, this loop makes no show call of its own; grab renders a widget whether
        // or not it is visible.
        benchmark::DoNotOptimize(panel.grab());
    }
}
BENCHMARK(BM_OpenMathEditorPanel)->Unit(benchmark::kMillisecond);

// The graph's samples of a 10 s event at 240 Hz: 2 400 evaluations of the Gabor template.
void BM_MathEditorGraphSamples(benchmark::State& state)
{
    tp::ExpressionSampler sampler;
    const QString expression = tp::expressionTemplateText(QStringLiteral("Gabor Modulation"));
    for (auto _ : state) {
        // The step is the length of one frame at 240 Hz, and 10 s divided by it gives the 2 400
        // samples. The result is bound by reference, so the loop adds no copy of the values to the
        // timing.
        const tp::ExpressionSamples& samples = sampler.sample(expression, 10.0f, 1.0f / 240.0f);
        benchmark::DoNotOptimize(samples.values.data());
    }
    // Read after the loop from the sampler's last pass and reported beside the time, so that a
    // change in the sample count is not mistaken for a change in speed.
    state.counters["samples"] = double(sampler.samples().values.size());
}
BENCHMARK(BM_MathEditorGraphSamples)->Unit(benchmark::kMillisecond);

// Overrides the refresh rate alone and inherits the rest. The keystroke benchmark passes no rate
// to the panel, so it supplies 240 Hz through the application services instead.
class FastDisplay : public tp::AppServices {
public:
    int displayHZ() const override { return 240; }
};

// One keystroke in the math editor on a 10 s event at 240 Hz: the syntax check, the write-back, the
// 2 400 samples and the two data sets handed to the plot, and the plot drawn.
void BM_MathEditorKeystroke(benchmark::State& state)
{
    const auto application = offscreenApplication();
    FastDisplay display;
    // Installed before the panel is made, so that the panel finds 240 Hz from its first graph on.
    // The services are given as a pointer to a local object, which has to stay alive until the
    // reset at the end of this function.
    tp::setAppServices(&display);
    tp::test::RecordingDesignerServices designer;
    designer.eventDuration = QStringLiteral("10.0");
    QLineEdit field(tp::expressionTemplateText(QStringLiteral("Gabor Modulation")));
    auto* editor = tp::CustomFieldEditorForVariables::install(designer, &field);
    tp::MathEditorPanel panel;
    panel.openWithExpressionFrom(editor);
    for (auto _ : state) {
        // Called directly in place of a key event; the text stays the same, so all passes evaluate
        // the same expression.
        panel.textDidChange();
        // The loop runs no event processing, so the grab is what forces the plot to be drawn
        // within the timed pass.
        benchmark::DoNotOptimize(panel.grab());
    }
    state.counters["samples"] = double(panel.plottedSamples().values.size());
    // The pointer is global and display is about to go out of scope; without this reset,
    // benchmarks run later in the same process would reach a destroyed object.
    tp::setAppServices(nullptr);
}
BENCHMARK(BM_MathEditorKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
