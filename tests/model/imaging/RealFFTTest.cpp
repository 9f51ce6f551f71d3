// The spectrum of sound samples: its length, the samples it analyses and its scaling, against a
// direct discrete Fourier transform.

#include "model/files/Log.h"
#include "model/imaging/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace tp {
namespace {

// The fixed seed gives the same signal on every run, so a failure can be repeated.
std::vector<float> randomSignal(std::size_t n)
{
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> signal(n);
    for (float& v : signal)
        v = uniform(generator);
    return signal;
}

TEST(RealFFT, LengthIsThePowerOfTwoAboveTheCount)
{
    // The length is strictly above the count: 1000 gives 1024, but 1024, already a power of two,
    // gives 2048.
    const std::pair<int, int> lengths[] = {{1, 2}, {1000, 1024}, {1024, 2048}, {44100, 65536}};
    for (const auto& [count, expected] : lengths) {
        const std::vector<float> signal(std::size_t(count), 0.25f);
        int length = 0;
        EXPECT_NE(realFFT(signal.data(), count, &length), nullptr) << count;
        EXPECT_EQ(length, expected) << count;
    }
    LogCapture log;
    // Starting at -1 shows that the failing call itself writes the 0.
    int length = -1;
    EXPECT_EQ(realFFT(nullptr, 0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in realFFT: FFT_Setup failed")));
}

TEST(RealFFT, PairsAreTheTransformOfTheFirstPowerOfTwoSamplesOverTwiceItsLength)
{
    // 12 samples: the first 8 are analysed, into 8 pairs.
    const std::vector<float> signal = randomSignal(12);
    int length = 0;
    const std::unique_ptr<float[]> spectrum = realFFT(signal.data(), 12, &length);
    ASSERT_EQ(length, 16);
    const int m = 8;
    for (int k = 0; k < m; ++k) {
        // The direct transform sums x[j] * exp(-2πi * k * j / 8) and divides by 16, twice the
        // number of samples analysed, to match the scaling of realFFT().
        std::complex<double> sum;
        for (int j = 0; j < m; ++j)
            sum += double(signal[std::size_t(j)]) * std::polar(1.0, -2.0 * M_PI * k * j / m);
        sum /= 2.0 * m;
        SCOPED_TRACE(k);
        EXPECT_NEAR(spectrum[std::size_t(2 * k)], sum.real(), 1e-6);
        // The zero frequency fills both places of pair 0.
        EXPECT_NEAR(spectrum[std::size_t(2 * k + 1)], k == 0 ? sum.real() : sum.imag(), 1e-6);
    }
}

TEST(RealFFT, ASineOnABinPeaksAtAQuarter)
{
    const int count = 1024;
    // The tone makes 64 whole cycles in 1024 samples, so it falls on bin 64 alone, whose pair is
    // at 128 and 129. Its sum has magnitude 1024 / 2 = 512, and 512 / 2048 = 0.25, or -12.04 dB.
    // Bin 65, at 130 and 131, must stay near zero.
    std::vector<float> tone(count);
    for (int n = 0; n < count; ++n)
        tone[std::size_t(n)] = float(std::sin(2.0 * M_PI * 64.0 * n / count));
    int length = 0;
    const std::unique_ptr<float[]> spectrum = realFFT(tone.data(), count, &length);
    const float magnitude = std::hypot(spectrum[128], spectrum[129]);
    EXPECT_NEAR(magnitude, 0.25f, 1e-5f);
    EXPECT_NEAR(20.0f * std::log10(magnitude), -12.04f, 0.01f);
    EXPECT_LT(std::hypot(spectrum[130], spectrum[131]), 1e-5f);
}

}  // namespace
}  // namespace tp
