// The spectra of pictures: the centred, normalised transform of ImageFFT and the amplitude and phase
// pictures of FFTPreview, which read any bitmap without leaving its rows.

#include "model/files/Log.h"
#include "model/imaging/ImageSpectrum.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tp {
namespace {

constexpr float kPi = 3.14159265358979f;

// The grey level of a spectrum picture's pixel.
int levelAt(const QImage& picture, int x, int y)
{
    return picture.constScanLine(y)[x];
}

TEST(ImageSpectrum, AUniformPictureHasOnlyItsMeanAtTheCentre)
{
    const std::vector<float> ones(64 * 64, 1.0f);
    std::unique_ptr<float[]> re;
    std::unique_ptr<float[]> im;
    int width = 0;
    int height = 0;
    ASSERT_EQ(ImageFFT(ones.data(), 64, 64, &re, &im, &width, &height), 0);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 64);
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column) {
            const float expected = row == 32 && column == 32 ? 1.0f : 0.0f;
            ASSERT_NEAR(re[std::size_t(row * 64 + column)], expected, 1e-6f) << row << ", " << column;
            ASSERT_NEAR(im[std::size_t(row * 64 + column)], 0.0f, 1e-6f) << row << ", " << column;
        }
}

// A cosine along x of k cycles per picture has its two halves at the centre +- k columns.
TEST(ImageSpectrum, ACosineLiesAtItsFrequencyEitherSideOfTheCentre)
{
    constexpr int kSide = 32;
    constexpr int kCycles = 4;
    std::vector<float> picture(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture[std::size_t(y * kSide + x)] = std::cos(2.0f * kPi * kCycles * float(x) / kSide);
    std::unique_ptr<float[]> re;
    std::unique_ptr<float[]> im;
    int width = 0;
    int height = 0;
    ASSERT_EQ(ImageFFT(picture.data(), kSide, kSide, &re, &im, &width, &height), 0);
    const int centre = kSide / 2;
    EXPECT_NEAR(re[std::size_t(centre * kSide + centre + kCycles)], 0.5f, 1e-5f);
    EXPECT_NEAR(re[std::size_t(centre * kSide + centre - kCycles)], 0.5f, 1e-5f);
    EXPECT_NEAR(re[std::size_t(centre * kSide + centre)], 0.0f, 1e-5f);
}

TEST(ImageSpectrum, APictureThatIsNotAPowerOfTwoSquareIsPaddedWithZeros)
{
    // 5 x 3 of ones on an 8 x 8 side: the mean of the padded square is 15 / 64.
    const std::vector<float> ones(5 * 3, 1.0f);
    std::unique_ptr<float[]> re;
    std::unique_ptr<float[]> im;
    int width = 0;
    int height = 0;
    ASSERT_EQ(ImageFFT(ones.data(), 5, 3, &re, &im, &width, &height), 0);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    EXPECT_NEAR(re[4 * 8 + 4], 15.0f / 64.0f, 1e-6f);

    LogCapture log;
    EXPECT_EQ(ImageFFT(nullptr, 4, 4, &re, &im, &width, &height), -1);
    EXPECT_EQ(re, nullptr);
    EXPECT_TRUE(log.contains("Error in ImageFFT"));
}

TEST(ImageSpectrum, PhaseLevelsRunFromMinusPiToPi)
{
    EXPECT_EQ(spectrumPhaseLevel(-kPi), 0);
    EXPECT_EQ(spectrumPhaseLevel(0.0f), 128);
    EXPECT_EQ(spectrumPhaseLevel(kPi), 255);
    EXPECT_EQ(spectrumPhaseLevel(kPi / 2.0f), 191);
}

TEST(ImageSpectrum, FFTPreviewMakesAnAmplitudeOrAPhasePictureAndNothingElse)
{
    QImage grey(64, 64, QImage::Format_Grayscale8);
    grey.fill(200);
    const std::array<float, 3> background{0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(FFTPreview(grey, 2, background).isNull());
    EXPECT_TRUE(FFTPreview(QImage(), SpectrumMode::Amplitude, background).isNull());

    // A uniform grey picture: its mean, at the centre, has phase 0, and nothing else has any.
    const QImage phase = FFTPreview(grey, SpectrumMode::Phase, background);
    ASSERT_EQ(phase.size(), QSize(64, 64));
    EXPECT_EQ(phase.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(levelAt(phase, 32, 32), 128);

    // Its amplitude peak is taken away, which leaves nothing to show.
    const QImage amplitude = FFTPreview(grey, SpectrumMode::Amplitude, background);
    ASSERT_EQ(amplitude.size(), QSize(64, 64));
    EXPECT_EQ(levelAt(amplitude, 32, 32), 0);

    // A red picture on a white background reads below the background: its mean has phase +-pi.
    QImage red(64, 64, QImage::Format_RGB888);
    red.fill(Qt::red);
    const int level = levelAt(FFTPreview(red, SpectrumMode::Phase, {1.0f, 1.0f, 1.0f}), 32, 32);
    EXPECT_TRUE(level == 0 || level == 255) << level;
}

// A cosine grating: the amplitude picture is brightest at the grating's two frequencies once the
// mean's peak is taken away.
TEST(ImageSpectrum, TheAmplitudePictureShowsAGratingsFrequencies)
{
    QImage grating(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            grating.scanLine(y)[x] = std::uint8_t(std::lround(127.5f + 100.0f * std::cos(2.0f * kPi * 8.0f * float(x) / 64.0f)));
    const QImage amplitude = FFTPreview(grating, SpectrumMode::Amplitude, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(levelAt(amplitude, 32 + 8, 32), 255);
    EXPECT_EQ(levelAt(amplitude, 32 - 8, 32), 255);
    EXPECT_EQ(levelAt(amplitude, 32, 32), 0);
    EXPECT_LT(levelAt(amplitude, 32, 32 + 8), 64);
}

// A 100 x 60 RGBA picture whose rows are padded gives the spectrum of the same picture laid by hand
// into a 128 x 128 square of the background with rows of exactly 128 pixels.
TEST(ImageSpectrum, RowsAreReadWithTheirStrideAndTheRestIsBackground)
{
    const std::array<float, 3> background{0.2f, 0.4f, 0.6f};
    constexpr int kW = 100;
    constexpr int kH = 60;
    constexpr std::ptrdiff_t kStride = kW * 4 + 36;
    std::vector<std::uint8_t> padded(std::size_t(kStride * kH), 0xEE);  // the padding must not be read
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = padded.data() + y * kStride + x * 4;
            p[0] = std::uint8_t((x * 7 + y * 3) % 256);
            p[1] = std::uint8_t((x * x + y) % 256);
            p[2] = std::uint8_t((y * 11) % 256);
            p[3] = 255;
        }
    const BitmapView picture{padded.data(), kW, kH, 4, kStride};

    std::vector<std::uint8_t> square(128 * 128 * 4);
    for (int i = 0; i < 128 * 128; ++i) {
        square[std::size_t(i * 4 + 0)] = 51;   // 0.2 x 255
        square[std::size_t(i * 4 + 1)] = 102;  // 0.4 x 255
        square[std::size_t(i * 4 + 2)] = 153;  // 0.6 x 255
        square[std::size_t(i * 4 + 3)] = 255;
    }
    for (int y = 0; y < kH; ++y)
        std::copy_n(padded.data() + y * kStride, kW * 4, square.data() + y * 128 * 4);
    const BitmapView byHand{square.data(), 128, 128, 4, 128 * 4};

    for (unsigned mode : {SpectrumMode::Amplitude, SpectrumMode::Phase}) {
        SCOPED_TRACE(mode);
        const QImage fromPadded = FFTPreview(picture, mode, background);
        const QImage fromSquare = FFTPreview(byHand, mode, background);
        ASSERT_EQ(fromPadded.size(), QSize(128, 128));
        int differing = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                differing += std::abs(levelAt(fromPadded, x, y) - levelAt(fromSquare, x, y)) > 1 ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// Two samples per pixel are grey and alpha: the alpha does not change the spectrum.
TEST(ImageSpectrum, GreyAndAlphaPicturesReadTheirGreyOnly)
{
    std::vector<std::uint8_t> greyAlpha(16 * 16 * 2);
    std::vector<std::uint8_t> grey(16 * 16);
    for (int i = 0; i < 16 * 16; ++i) {
        grey[std::size_t(i)] = greyAlpha[std::size_t(2 * i)] = std::uint8_t((i * 37) % 256);
        greyAlpha[std::size_t(2 * i + 1)] = std::uint8_t(i % 7);
    }
    const std::array<float, 3> background{0.5f, 0.5f, 0.5f};
    const QImage fromPairs = FFTPreview(BitmapView{greyAlpha.data(), 16, 16, 2, 32}, SpectrumMode::Amplitude, background);
    const QImage fromGrey = FFTPreview(BitmapView{grey.data(), 16, 16, 1, 16}, SpectrumMode::Amplitude, background);
    ASSERT_FALSE(fromPairs.isNull());
    EXPECT_EQ(fromPairs, fromGrey);
    EXPECT_TRUE(FFTPreview(BitmapView{grey.data(), 16, 16, 5, 80}, SpectrumMode::Amplitude, background).isNull());
}

}  // namespace
}  // namespace tp
