// A 1920 x 1080 movie shown frame by frame: decoding and conversion on the movie's worker thread,
// and the upload of the newest image into a texture on the presentation thread.
#include "GuiApplication.h"
#include "presentation/media/Movie.h"
#include "presentation/media/MoviePreview.h"
#include "presentation/media/MovieVisualContext.h"
#include "presentation/media/VideoDecoder.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kMovieFrames = 30;
constexpr std::int64_t kFrameTime = 20;  // 30 frames per second in 1/600 s

// The movie is written once, with frames that differ so that the decoder has real work.
const QString& hdMoviePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("hd.mov"));
        QList<QImage> frames;
        for (int k = 0; k < kMovieFrames; ++k) {
            QImage image(1920, 1080, QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] = qRgb((x + 7 * k) & 255, (y + 3 * k) & 255, (x ^ y) & 255);
            }
            frames.append(image);
        }
        tp::createMoviePreview(&frames, 30.0f, QStringLiteral("mp4v"), 512, QUrl::fromLocalFile(file), nullptr);
        return file;
    }();
    return path;
}

// The decoder's image for frame k, waiting for it (the wait is what decoding costs).
const tp::VideoDecoder::Image* imageOfFrame(tp::VideoDecoder& decoder, int k)
{
    const std::int64_t t = kFrameTime * k;
    if (k == 0 && decoder.frameTimes().size() > 1)
        decoder.seek(0);
    decoder.waitForImage(t, 10.0);
    return decoder.newestImageAt(t);
}

// The HD movie's decoder, or null (the benchmark then skips).
std::unique_ptr<tp::VideoDecoder> openDecoder(benchmark::State& state)
{
    QString error;
    auto decoder = tp::VideoDecoder::open(hdMoviePath(), &error);
    if (!decoder)
        state.SkipWithError(error.toUtf8().constData());
    return decoder;
}

void BM_MovieFrameDecode1080p(benchmark::State& state)
{
    auto decoder = openDecoder(state);
    if (!decoder)
        return;
    int k = 0;
    for (auto _ : state) {
        decoder->release(imageOfFrame(*decoder, k));
        k = (k + 1) % kMovieFrames;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieFrameDecode1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a movie's set-up waits for before each presentation after the first: sent back to its
// beginning, the decoder makes the first picture again.
void BM_MovieFirstPictureAfterRewind1080p(benchmark::State& state)
{
    auto decoder = openDecoder(state);
    if (!decoder)
        return;
    for (auto _ : state) {
        decoder->seek(0);
        if (!decoder->waitForImage(0, 10.0)) {
            state.SkipWithError("no first picture");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieFirstPictureAfterRewind1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A QGuiApplication for the OpenGL context; false without an X display.
bool haveGuiApplication()
{
    if (QGuiApplication::instance())
        return true;
    if (!std::getenv("DISPLAY"))
        return false;
    tp::bench::sharedGuiApplication();
    return true;
}

struct GLScope {
    GLScope()
    {
        if (!haveGuiApplication())
            return;
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        surface = std::make_unique<QOffscreenSurface>();
        surface->setFormat(format);
        surface->create();
        context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        ready = context->create() && context->makeCurrent(surface.get());
    }
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    bool ready = false;
};

// The HD movie with a visual context, or null (the benchmark then skips).
std::unique_ptr<tp::Movie> openWithContext(benchmark::State& state, const GLScope& gl, tp::MovieVisualContext& context)
{
    QString error;
    auto movie = gl.ready ? tp::Movie::open(hdMoviePath(), &error) : nullptr;
    if (!movie) {
        state.SkipWithError(gl.ready ? error.toUtf8().constData() : "no OpenGL context (run under X)");
        return nullptr;
    }
    movie->setVisualContext(&context);
    return movie;
}

// Shows the movie's frames one after the other; with countDecoding false only the upload is timed.
void showFrames(benchmark::State& state, bool countDecoding)
{
    GLScope gl;
    tp::MovieVisualContext context;
    auto movie = openWithContext(state, gl, context);
    if (!movie)
        return;
    std::shared_ptr<tp::MovieFrame> shown;
    int k = 0;
    for (auto _ : state) {
        if (!countDecoding)
            state.PauseTiming();
        movie->setTimeValue(kFrameTime * k);
        movie->videoDecoder()->waitForImage(kFrameTime * k, 10.0);
        if (!countDecoding)
            state.ResumeTiming();
        shown = context.copyImageForTime();
        glFinish();
        k = (k + 1) % kMovieFrames;
    }
}

// The presentation thread's share of each new movie frame: the texture upload.
void BM_MovieFrameUpload1080p(benchmark::State& state)
{
    showFrames(state, false);
}
BENCHMARK(BM_MovieFrameUpload1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// One display frame of a playing movie: wait for the decoder, then upload.
void BM_MovieFrameDecodeAndUpload1080p(benchmark::State& state)
{
    showFrames(state, true);
}
BENCHMARK(BM_MovieFrameDecodeAndUpload1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
