// The movie of an event preview: ten seconds of captured 512 x 512 frames at 60 frames per second
// written with the preview's default codec and quality, as the designer writes it after a preview.
// Real time is 10 s per movie; the frames per second are reported.
#include "presentation/media/MoviePreview.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int kSide = 512;
constexpr int kFrames = 600;

// The frames of a drifting grating, made once: each frame differs, as a preview's do.
const QList<QImage>& previewFrames()
{
    static const QList<QImage> frames = [] {
        QList<QImage> list;
        for (int k = 0; k < kFrames; ++k) {
            QImage image(kSide, kSide, QImage::Format_RGB32);
            for (int y = 0; y < kSide; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < kSide; ++x) {
                    const int level = 128 + ((x + 4 * k) % 64 < 32 ? 60 : -60);
                    line[x] = qRgb(level, level, level);
                }
            }
            list.append(image);
        }
        return list;
    }();
    return frames;
}

void BM_EventPreviewMovie600Frames512(benchmark::State& state)
{
    const QList<QImage>& frames = previewFrames();
    QTemporaryDir folder;
    const QUrl destination = QUrl::fromLocalFile(folder.filePath(QStringLiteral("preview.mov")));
    const tp::Dictionary metadata =
        tp::getPreviewMetaData(QString(), QString(), QString(), QString(), QString(), QString());
    for (auto _ : state) {
        if (!tp::createMoviePreview(&frames, 60.0f, QString(), 1024, destination, &metadata)) {
            state.SkipWithError("the movie could not be written");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations() * kFrames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EventPreviewMovie600Frames512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
