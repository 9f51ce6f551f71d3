// The custom-stimulus editor redraws its spectrum picture at every control change: a 512 x 512
// picture must give its amplitude or phase picture within a few milliseconds, the FFT plan made on
// the first call and reused after.
#include "model/imaging/ImageSpectrum.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

namespace {

QImage gratingPicture(int side)
{
    QImage picture(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = picture.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const auto v = std::uint8_t(std::lround(127.5 + 100.0 * std::sin(0.2 * x + 0.05 * y)));
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
        }
    }
    return picture;
}

void BM_FFTPreview(benchmark::State& state)
{
    const QImage picture = gratingPicture(512);
    const unsigned mode = unsigned(state.range(0));
    tp::FFTPreview(picture, mode, {0.5f, 0.5f, 0.5f});  // the plan is made here, once
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::FFTPreview(picture, mode, {0.5f, 0.5f, 0.5f}));
}
BENCHMARK(BM_FFTPreview)->Arg(tp::SpectrumMode::Amplitude)->Arg(tp::SpectrumMode::Phase)->Unit(benchmark::kMillisecond);

}  // namespace
