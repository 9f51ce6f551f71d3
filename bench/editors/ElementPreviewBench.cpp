// The sampled-shape layout preview: rebuilt at every count or rotation edit (1 000 elements with
// per-element shape and rotation expressions, each read once and run per element), and painted
// at its cap of 10 000 elements.
#include "editors/elements/PreviewView.h"
#include "editors/elements/SSSListDataSource.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/editors/RecordingDesignerServices.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// A spiral of count elements, each turned along the shape and by its distance from the centre.
tp::TreeNode::List spiral(const char* count)
{
    const tp::Dictionary shape{{"PositionCoordinates", "Polar"},
                               {"PositionXR", "0.5+{i}*0.004"},
                               {"PositionYTheta", "{i}*7.2"}};
    auto data = tp::SimpleNodeData::leafDataWithName("Gabor", "Visual Stimulus", false, 1);
    data->setProperties(tp::Dictionary{{"SSS", tp::Dictionary{{"DistributionCoordinates", shape},
                                                               {"NbElements", count},
                                                               {"CoherentRotation", "{k}+10*sin({r})"}}}});
    return {tp::SimpleTreeNode::create(data)};
}

void BM_SSSPreviewRebuild(benchmark::State& state)
{
    tp::test::RecordingDesignerServices designer;
    tp::SSSListDataSource pane(designer);
    pane.setDefaultStimuliGUI(60.0f);
    pane.FillTableWithElementsEvents(spiral("1000"), 60.0f, 0.0f);
    pane.tableViewAction({0}, 0);
    bool odd = false;
    for (auto _ : state) {
        // A rotation edit: the preview of the 1 000 elements is rebuilt.
        pane.keyField("CoherentRotation").text =
            odd ? QStringLiteral("{k}+10*sin({r})") : QStringLiteral("{k}+10*cos({r})");
        odd = !odd;
        pane.updateKey("CoherentRotation");
        benchmark::DoNotOptimize(pane.previewItems());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SSSPreviewRebuild)->Unit(benchmark::kMillisecond);

void BM_SSSPreviewPaintCapped(benchmark::State& state)
{
    tp::LogCapture quiet;  // the cap's log line
    tp::test::RecordingDesignerServices designer;
    tp::SSSListDataSource pane(designer);
    pane.setDefaultStimuliGUI(60.0f);
    pane.FillTableWithElementsEvents(spiral("50000"), 60.0f, 0.0f);
    QImage image(400, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        tp::preview::paintItems(painter, image.size(), pane.previewItems());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SSSPreviewPaintCapped)->Unit(benchmark::kMillisecond);

}  // namespace
