/*
 * Checks the noise element and the pink-noise filter behind its coloured form. Noise is drawn from
 * random(), so the tests seed it with srandom() wherever two fields must be equal or a result must
 * be repeatable. Distribution tests look at ranges, mean and spread; filter tests look at the
 * mean, the peak and the slope of the amplitude spectrum. The filter works in place on a square of
 * floats and returns 0 on success and -1 for a size or pointer it refuses.
 */
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/NoiseElement_p.h"
#include "stimuli/generators/PinkNoise.h"

#include "model/expression/fft2lib.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

using namespace tp;

namespace {

// A full field has an envelope of 1, so plane 0 holds the noise just as it was drawn or filtered.
ElementBuffer fullFieldNoise(int w, int h, int type, int dimension, int colour = WhiteNoiseColour)
{
    return NoiseElement(w, h, type, dimension, colour, 0, 0, 0, 0, 1, FullFieldEnvelope, CircularShape);
}

std::vector<float> noisePlaneOf(const ElementBuffer& element, int index)
{
    return std::vector<float>(element.plane(index), element.plane(index) + element.planeSize());
}

// Returns n x n values between about -0.5 and 0.5: random() runs from 0 to 2^31 - 1 and is divided
// by 2^31. The same seed gives the same input again.
std::vector<float> whiteNoise(int n, unsigned seed)
{
    srandom(seed);
    std::vector<float> values(std::size_t(n * n));
    for (float& v : values)
        v = float(random()) / 2147483648.0f - 0.5f;
    return values;
}

double mean(const std::vector<float>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

float largestMagnitude(const std::vector<float>& values)
{
    float m = 0.0f;
    for (float v : values)
        m = std::max(m, std::fabs(v));
    return m;
}

}  // namespace

TEST(NoiseElementTest, DistributionsKeepTheirRanges)
{
    srandom(7);
    const std::vector<float> binary = noisePlaneOf(fullFieldNoise(32, 32, BinaryNoise, TwoDimensionalNoise), 0);
    EXPECT_TRUE(std::all_of(binary.begin(), binary.end(), [](float v) { return v == -1.0f || v == 1.0f; }));
    // Among 1024 draws both values must occur; a constant field would pass the range check above.
    EXPECT_NE(std::count(binary.begin(), binary.end(), 1.0f), 0);
    EXPECT_NE(std::count(binary.begin(), binary.end(), -1.0f), 0);

    const std::vector<float> uniform = noisePlaneOf(fullFieldNoise(32, 32, UniformNoise, TwoDimensionalNoise), 0);
    EXPECT_TRUE(std::all_of(uniform.begin(), uniform.end(), [](float v) { return v >= -1.0f && v < 1.0f; }));

    const std::vector<float> gaussian = noisePlaneOf(fullFieldNoise(64, 64, GaussianNoise, TwoDimensionalNoise), 0);
    double square = 0.0;
    for (float v : gaussian)
        square += double(v) * v;
    // For 4096 samples of unit spread the mean has a standard error of 1/64, about 0.016, so a
    // tolerance of 0.1 leaves room for more than six of them.
    EXPECT_NEAR(mean(gaussian), 0.0, 0.1);
    EXPECT_NEAR(std::sqrt(square / double(gaussian.size())), 1.0, 0.1);
}

TEST(NoiseElementTest, TheSameSeedGivesTheSameNoise)
{
    for (int type : {BinaryNoise, UniformNoise, GaussianNoise}) {
        srandom(1234);
        const std::vector<float> first = noisePlaneOf(fullFieldNoise(16, 12, type, TwoDimensionalNoise), 0);
        srandom(1234);
        const std::vector<float> second = noisePlaneOf(fullFieldNoise(16, 12, type, TwoDimensionalNoise), 0);
        EXPECT_EQ(first, second) << type;
        // Without a new seed the third field goes on along the random sequence and must differ.
        // This catches a generator that seeds itself or ignores random().
        EXPECT_NE(first, noisePlaneOf(fullFieldNoise(16, 12, type, TwoDimensionalNoise), 0)) << type;
    }
}

TEST(NoiseElementTest, DimensionShapesTheField)
{
    // One dimension: one draw per column, the same down every row.
    const ElementBuffer stripes = fullFieldNoise(9, 6, UniformNoise, OneDimensionalNoise);
    for (int j = 1; j < 6; ++j)
        for (int i = 0; i < 9; ++i)
            ASSERT_EQ(stripes.at(0, i, j), stripes.at(0, i, 0));
    // Neighbouring columns must differ, otherwise a constant field would pass the loop above.
    EXPECT_NE(stripes.at(0, 0, 0), stripes.at(0, 1, 0));

    // A dimension of 3 is neither of the two known kinds: the noise stays 0 while the envelope
    // plane is still filled.
    const ElementBuffer none = fullFieldNoise(5, 5, UniformNoise, 3);
    EXPECT_EQ(noisePlaneOf(none, 0), std::vector<float>(25, 0.0f));
    EXPECT_EQ(noisePlaneOf(none, 1), std::vector<float>(25, 1.0f));
}

TEST(NoiseElementTest, EnvelopeWindowsTheNoise)
{
    srandom(3);
    const ElementBuffer bare = fullFieldNoise(15, 15, UniformNoise, TwoDimensionalNoise);
    // The same seed makes the windowed element draw the same noise as the bare one; without it the
    // products below would not match.
    srandom(3);
    const ElementBuffer windowed =
        NoiseElement(15, 15, UniformNoise, TwoDimensionalNoise, WhiteNoiseColour, 1, 4, 2, 0, 1, GaussianEnvelope, 1);
    for (std::size_t k = 0; k < bare.planeSize(); ++k)
        ASSERT_EQ(windowed.plane(0)[k], bare.plane(0)[k] * windowed.plane(1)[k]);
    EXPECT_EQ(windowed.at(1, 7, 7), 1.0f);
    // The corner is 7 pixels away along each axis, about 9.9 in all, where the Gaussian has almost
    // vanished.
    EXPECT_LT(windowed.at(1, 0, 0), 0.02f);
}

TEST(NoiseElementTest, PinkNoiseIsNormalisedAndRefusesWhatItCannotFilter)
{
    const ElementBuffer pink = fullFieldNoise(64, 64, GaussianNoise, TwoDimensionalNoise, PinkNoiseColour);
    ASSERT_TRUE(pink);
    // The peak is exactly 1, not merely close to it, as dividing the largest sample by itself
    // gives 1.
    EXPECT_EQ(largestMagnitude(noisePlaneOf(pink, 0)), 1.0f);

    LogCapture log;
    // Pink noise needs a square element, so 64 x 32 is refused although white noise accepts
    // unequal sides.
    EXPECT_FALSE(fullFieldNoise(64, 32, GaussianNoise, TwoDimensionalNoise, PinkNoiseColour));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in NoiseElement: colored noise could not be generated!")));
    // A 0 x 0 element is square, but it is reported as an invalid size.
    EXPECT_FALSE(fullFieldNoise(0, 0, GaussianNoise, TwoDimensionalNoise, PinkNoiseColour));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in NoiseElement: invalid element size 0 x 0")));
}

TEST(PinkNoiseTest, OutputHasZeroMeanAndUnitPeak)
{
    for (int n : {64, 128}) {
        std::vector<float> values = whiteNoise(n, 11);
        ASSERT_EQ(generatePinkNoise(values.data(), n), 0);
        EXPECT_NEAR(mean(values), 0.0, 1e-6) << n;
        EXPECT_EQ(largestMagnitude(values), 1.0f) << n;
    }
}

TEST(PinkNoiseTest, OtherSizesAreFilteredOnTheTiledPowerOfTwoSquare)
{
    const int n = 100;
    const std::vector<float> input = whiteNoise(n, 5);
    std::vector<float> pink = input;
    ASSERT_EQ(generatePinkNoise(pink.data(), n), 0);

    // The same filter applied by hand to the input repeated over 128 x 128.
    std::vector<float> tiled(128 * 128);
    // Indices wrap at 100, so rows and columns 100 to 127 repeat 0 to 27. The filter then runs on
    // a power-of-two square.
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 128; ++j)
            tiled[std::size_t(i * 128 + j)] = input[std::size_t((i % n) * n + j % n)];
    ASSERT_EQ(generatePinkNoise(tiled.data(), 128), 0);
    std::vector<float> corner;
    // Takes the first 100 values from each of the first 100 rows of 128.
    for (int i = 0; i < n; ++i)
        corner.insert(corner.end(), tiled.begin() + i * 128, tiled.begin() + i * 128 + n);
    // The peak of the tiled square may lie outside this corner, so the corner has to be scaled
    // again by its own peak.
    const float peak = largestMagnitude(corner);
    for (std::size_t k = 0; k < corner.size(); ++k)
        ASSERT_NEAR(pink[k], corner[k] / peak, 1e-5) << k;
    EXPECT_EQ(largestMagnitude(pink), 1.0f);
}

TEST(PinkNoiseTest, AmplitudeSpectrumFallsAsOneOverFrequency)
{
    const int n = 256;
    std::vector<float> values = whiteNoise(n, 21);
    ASSERT_EQ(generatePinkNoise(values.data(), n), 0);
    std::vector<float> spectrum(values.size());
    magnitude(values.data(), spectrum.data(), n, n);  // centred: zero frequency at (n/2, n/2)

    // Radially averaged amplitude, then the least-squares slope of log amplitude on log frequency.
    std::vector<double> sum(n, 0.0);
    std::vector<int> count(n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Each sample goes to the ring nearest its distance from the centre. The farthest
            // corner is at 128 * sqrt(2), or ring 181, which fits the 256 entries.
            const int f = int(std::lround(std::hypot(i - n / 2, j - n / 2)));
            sum[std::size_t(f)] += spectrum[std::size_t(i * n + j)];
            ++count[std::size_t(f)];
        }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int points = 0;
    // Ring 0 has no logarithm, so the fit starts at 2; it stops at 63, well inside the square.
    for (int f = 2; f < n / 4; ++f) {
        const double x = std::log(double(f)), y = std::log(sum[std::size_t(f)] / count[std::size_t(f)]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++points;
    }
    // White input has a flat expected spectrum, so the fitted slope is that of the filter: an
    // amplitude of 1/f gives -1 on log axes.
    const double slope = (points * sxy - sx * sy) / (points * sxx - sx * sx);
    EXPECT_NEAR(slope, -1.0, 0.1);
}

TEST(PinkNoiseTest, BadSizesAreRefused)
{
    LogCapture log;
    // One float is all the memory there is, so a bad size must be refused before anything is
    // written.
    float value = 0.5f;
    EXPECT_EQ(generatePinkNoise(&value, 0), -1);
    EXPECT_EQ(generatePinkNoise(nullptr, 4), -1);
    EXPECT_EQ(generatePinkNoiseOld(&value, -1), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in generatePinkNoise: invalid size 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in generatePinkNoiseOld: invalid size -1")));
}

TEST(PinkNoiseTest, EarlierFormWritesOnlyTheSamplesAskedFor)
{
    LogCapture log;
    // 40 samples lie on an 8 x 8 square; the values beyond them must stay untouched.
    std::vector<float> buffer(64, 42.0f);
    srandom(9);
    ASSERT_EQ(generatePinkNoiseOld(buffer.data(), 40), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("2D real FFT of length log2 ( 8 x 8 ) = ( 3 x 3 ) size = 40")));
    EXPECT_TRUE(std::all_of(buffer.begin() + 40, buffer.end(), [](float v) { return v == 42.0f; }));
    EXPECT_TRUE(std::none_of(buffer.begin(), buffer.begin() + 40, [](float v) { return v == 42.0f; }));

    // On a whole square the filtered draws have zero mean (the draws themselves are all positive).
    std::vector<float> square(64);
    ASSERT_EQ(generatePinkNoiseOld(square.data(), 64), 0);
    // Dividing by the peak makes the tolerance independent of the scale of this form's output.
    EXPECT_NEAR(mean(square) / largestMagnitude(square), 0.0, 1e-5);
}
