// What an image list pays for each presentation when its contrast changes from trial to trial: the
// shown picture normalised again into a float grey image (per pixel) and made into a texture. A
// 1024 x 1024 natural-image-like picture (a Gabor patch over a gradient), normalised to an RMS
// contrast. "Normalization" is the float image alone (argument: threads, 0 every core);
// "Presentation" is the event's whole record with the new texture on a run's stimulus window.
#include "BenchDisplay.h"
#include "GuiApplication.h"
#include "model/files/Log.h"
#include "model/imaging/ContrastNormalization.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/ImageEvent.h"
#include "support/runs/CreationRecords.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Sets the picture's width and height, the float buffer and the pixel counts reported as items, so
// these change together. The Gabor's width and period below are fixed in pixels and do not scale
// with it.
constexpr int kImageSide = 1024;

QImage gaborPicture()
{
    QImage image(kImageSide, kImageSide, QImage::Format_Grayscale8);
    for (int y = 0; y < kImageSide; ++y) {
        // Rows are fetched one by one because QImage may pad each line to a 32-bit boundary.
        std::uint8_t* row = image.scanLine(y);
        for (int x = 0; x < kImageSide; ++x) {
            const double dx = x - kImageSide / 2.0, dy = y - kImageSide / 2.0;
            // A Gaussian of 150 pixels standard deviation times a sine of 0.05 radian per pixel,
            // one cycle in about 126 pixels.
            const double gabor = std::exp(-(dx * dx + dy * dy) / (2.0 * 150.0 * 150.0)) * std::sin(0.05 * dx);
            // The sum stays between 20 and 232, so the cast to a byte cannot wrap. At the centre,
            // x = 512, the sine is zero and the pixel is 100 + 25.6, rounded to 126.
            row[x] = std::uint8_t(std::lround(100.0 + 0.05 * x + 80.0 * gabor));
        }
    }
    return image;
}

void BM_ContrastNormalizationFloat(benchmark::State& state)
{
    tp::setParallelThreadLimit(unsigned(state.range(0)));
    QImage picture = gaborPicture();
    const tp::BitmapView view = tp::bitmapView(picture);
    // The statistics are taken once, before the loop, so their cost is not timed.
    const tp::ImageStats stats = tp::GreyConversion(view);
    std::vector<float> out(std::size_t(kImageSide) * kImageSide);
    float contrast = 0.3f;
    for (auto _ : state) {
        tp::ContrastNormalizationFloat(view, stats, contrast, 0.5f, tp::Normalization::RMS, out.data());
        benchmark::DoNotOptimize(out.data());
        // With the pointer escaped on the line before, this makes the compiler treat the buffer as
        // read, so the writes are kept.
        benchmark::ClobberMemory();
        // Consecutive iterations ask for different contrasts, 0.3 then 0.6. The exact comparison
        // holds because the variable only takes these two literals.
        contrast = contrast == 0.3f ? 0.6f : 0.3f;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kImageSide) * kImageSide);
    // Read before the limit is put back to 0 below, so the label gives the count used in the loop.
    state.SetLabel(std::to_string(tp::parallelThreadCount()) + " threads");
    tp::setParallelThreadLimit(0);
}

void BM_ImagePresentationWithNewContrast(benchmark::State& state)
{
    auto application = tp::bench::makeGuiApplication();
    tp::LogCapture log;
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("gabor.png");
    gaborPicture().save(path);
    tp::Experiment run;
    auto node = tp::SimpleTreeNode::create(tp::SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 4));
    node->simpleData()->setProperties(tp::bench::displaySettings());
    if (run.setDisplaySettings(node) != 0 || run.openWindow(false) != 0) {
        state.SkipWithError("no stimulus window");
        return;
    }
    const tp::Dictionary entry{{"ImageName", "gabor.png"}, {"ImagePath", path}, {"PositionXR", "0"},
                               {"PositionYTheta", "0"}};
    auto creation = tp::test::leafRecord(tp::Dictionary{{"Duration", "0.5"},
                                                        {"GreyConversion", "YES"},
                                                        {"ContrastNormalization", "RMS"},
                                                        {"Contrast", "30\\60"},
                                                        {"ImageList", tp::Array{entry}}},
                                         "Multimedia", "Pictures", &run);
    auto event = tp::ImageEvent::createEvent(creation);
    if (!event) {
        state.SkipWithError("no image event");
        return;
    }
    for (auto _ : state) {
        tp::GenericEvent record = event->ComputeStimulus(nullptr);
        benchmark::DoNotOptimize(event->getTexture(0));
        // Released in the loop, so the timing includes it and records do not pile up.
        tp::freeGenEvent(record);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kImageSide) * kImageSide);
    // Destroyed explicitly, since as a local it would otherwise outlive the call to
    // restoreDisplay.
    event.reset();
    run.restoreDisplay(false);
}

}  // namespace

// Wall time is used because work done on other threads would be missing from the main thread's CPU
// time.
BENCHMARK(BM_ContrastNormalizationFloat)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImagePresentationWithNewContrast)->Unit(benchmark::kMillisecond)->UseRealTime();
