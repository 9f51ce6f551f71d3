/*
 * Checks the Fourier routines both as functions inside image expressions, over several image
 * sizes, and as direct calls on plain arrays and complex image records. The fixture binds its
 * vectors to variable names, runs a program, and the tests read the result from the bound vector.
 * Expected results come mostly from properties of the transform, not from stored data. Scaling
 * differs between routines, and the tests pin which ones divide by the element count.
 */
#include "model/expression/VectorExpression.h"
#include "model/expression/fft2lib.h"
#include "model/numerics/ParallelWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tp;

namespace {

std::vector<float> randomImage(size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> image(n);
    for (float& v : image)
        v = uniform(generator);
    return image;
}

// The image moved so that its element (0, 0) sits at (h/2, w/2), with wrap-around.
float movedByHalf(const std::vector<float>& image, int w, int h, int row, int column)
{
    // Adding h and w keeps the left operand of % from going negative. In a 5 x 3 image the halves
    // are 2 and 1, so row 1, column 2 reads row (1+3-1)%3 = 0 and column (2+5-2)%5 = 0.
    return image[size_t(((row + h - h / 2) % h) * w + (column + w - w / 2) % w)];
}

class FourierImage : public testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override
    {
        std::tie(width, height) = GetParam();
        n = size_t(width * height);
        image = randomImage(n, 3);
        z.assign(n, 0.0f);
        vectClearAllVars({});
        // Programs write z through its pointer, and the tests then read the vector, so the bound
        // vectors must keep their storage until TearDown removes the names.
        vectSetVariablesExpression("img", image.data(), quint32(n));
        vectSetVariablesExpression("z", z.data(), quint32(n));
    }
    void TearDown() override
    {
        vectClearVar("img");
        vectClearVar("z");
    }
    int run(const std::string& text)
    {
        std::string copy = text;
        return vectEvaluateExpression(copy.data(), nullptr, width, height, 1, {"img", "delta"});
    }
    int width = 0, height = 0;
    size_t n = 0;
    std::vector<float> image, z;
};

}  // namespace

TEST_P(FourierImage, InverseOfForwardMovesByHalf)
{
    ASSERT_EQ(run("m = mag(img); p = phase(img); z = ifft(m, p)"), -1);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ASSERT_NEAR(z[size_t(row * width + column)], movedByHalf(image, width, height, row, column), 1e-4f)
                << row << ", " << column;
}

TEST_P(FourierImage, ConvolutionWithCentredDeltaIsIdentity)
{
    std::vector<float> delta(n, 0.0f);
    // The convolution takes its origin at the centre, not at element 0; for 5 x 3 that is index
    // 1*5 + 2 = 7.
    delta[size_t((height / 2) * width + width / 2)] = 1.0f;
    vectSetVariablesExpression("delta", delta.data(), quint32(n));
    ASSERT_EQ(run("z = conv(img, delta)"), -1);
    for (size_t i = 0; i < n; ++i)
        ASSERT_NEAR(z[i], image[i], 1e-5f) << i;
    vectClearVar("delta");
}

TEST_P(FourierImage, SpectrumOfAConstantIsItsValueAtTheCentre)
{
    // The magnitude is divided by the element count: for 5 x 3 the sum 15*0.75 = 11.25 comes out
    // as 0.75.
    ASSERT_EQ(run("z = mag(img*0 + 0.75)"), -1);
    for (size_t i = 0; i < n; ++i)
        ASSERT_NEAR(z[i], i == size_t((height / 2) * width + width / 2) ? 0.75f : 0.0f, 1e-6f) << i;
    // The phase must be exactly 0 everywhere, even where the magnitude is at most rounding residue
    // and its angle would mean nothing.
    ASSERT_EQ(run("z = phase(img*0 + 0.75)"), -1);
    for (float v : z)
        ASSERT_EQ(v, 0.0f);
}

// A square power of two, an oblong with other factors, and a small odd size, where halving
// truncates.
INSTANTIATE_TEST_SUITE_P(Sizes, FourierImage,
                         testing::Values(std::pair{64, 64}, std::pair{100, 60}, std::pair{5, 3}));

TEST(Fft2lib, DeltaHasAFlatMagnitude)
{
    const int side = 64;
    std::vector<float> delta(side * side, 0.0f), magnitude(delta.size());
    delta[0] = 1.0f;
    vmag(magnitude.data(), delta.data(), quint32(delta.size()), side, side);
    for (float v : magnitude)
        ASSERT_NEAR(v, 1.0f / (side * side), 1e-9f);
}

TEST(Fft2lib, ComplexImagesRoundAndTransform)
{
    auto record = ci_alloc(100, 60, true);
    EXPECT_EQ(record->width, 128);
    EXPECT_EQ(record->height, 64);
    EXPECT_EQ(record->form, 1);
    EXPECT_EQ(ci_alloc(5, 5, false)->width, 8);

    auto original = ci_alloc(16, 8, true);
    // Form 0 makes the conversions below take first and second as real and imaginary parts; the
    // record starts with form 1.
    original->form = 0;
    original->first = randomImage(128, 4);
    auto copy = ci_clone(*original);
    // Neither direction divides, so a round trip scales the image by 16*8 = 128.
    ci_fft(*copy, 1);
    ci_fft(*copy, -1);
    for (size_t i = 0; i < 128; ++i) {
        EXPECT_NEAR(copy->first[i] / 128.0f, original->first[i], 1e-5f);
        EXPECT_NEAR(copy->second[i] / 128.0f, 0.0f, 1e-5f);
    }

    auto polar = ci_clone(*original);
    ci_mp(*polar);
    const auto magnitudes = polar->first;
    ci_mp(*polar);
    EXPECT_EQ(polar->first, magnitudes) << "already magnitude and phase";
    ci_ri(*polar);
    for (size_t i = 0; i < 128; ++i)
        EXPECT_NEAR(polar->first[i], original->first[i], 1e-6f);

    cimage plane;
    plane.width = 3;
    plane.height = 1;
    plane.first = {-4, 2, 1};
    plane.second = {0, 0, 0};
    float low, high, mean;
    Cstats(plane, low, high, mean);
    EXPECT_EQ(low, -4.0f);
    EXPECT_EQ(high, 2.0f);
    EXPECT_FLOAT_EQ(mean, -1.0f / 3.0f);
    // Divides by the greatest absolute value, here 4, and keeps the signs. A plane of zeros must
    // stay zero, not turn into NaN.
    Cnormal(plane);
    EXPECT_EQ(plane.first, (std::vector<float>{-1.0f, 0.5f, 0.25f}));
    plane.first = {0, 0, 0};
    Cnormal(plane);
    EXPECT_EQ(plane.first, (std::vector<float>{0, 0, 0}));
}

TEST(Fft2lib, LibrarySpectraMatchThePerPixelForms)
{
    const int side = 32;
    const auto image = randomImage(side * side, 9);
    std::vector<float> a(image.size()), b(image.size());
    // The argument order differs: magnitude takes the source first, vmag and fouriermag the
    // destination.
    magnitude(image.data(), a.data(), side, side);
    vmag(b.data(), image.data(), quint32(image.size()), side, side);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i] / (side * side), b[i], 1e-5f) << "the library does not normalise";

    std::vector<float> centred(a.size());
    fouriermag(centred.data(), image.data(), quint32(image.size()), side);
    EXPECT_EQ(centred, a);
}

TEST(Fft2lib, ResamplingStaysInsideTheImage)
{
    auto record = ci_alloc(16, 16, true);
    for (float& v : record->first)
        v = 2.0f;
    // The requested size is kept, so 6 is not rounded up to 8. Since the source is constant, a
    // sample mixed with zeros from outside would no longer be 2.
    auto polar = ci_logpolar(*record, 8, 6, 1.0f);
    EXPECT_EQ(polar->width, 8);
    EXPECT_EQ(polar->height, 6);
    for (float v : polar->first)
        EXPECT_FLOAT_EQ(v, 2.0f);

    // The result is larger than the source, so its centre (10, 10) lands on the source while its
    // corner does not and is 0.
    auto mapped = ci_transform(*record, 20, 20, 1.0f, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(mapped->first[size_t(10 * 20 + 10)], 2.0f);
    EXPECT_EQ(mapped->first[0], 0.0f) << "outside the source";
}

TEST(Fft2lib, BigFreadReadsInChunks)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::vector<double> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i);
    std::fwrite(values.data(), sizeof(double), values.size(), file);
    // A stream must be repositioned between writing and reading. The request for 1200 elements
    // then meets the end of the file after 1000, and the count returned is in elements, not bytes.
    std::rewind(file);
    std::vector<double> read(1200, -1.0);
    EXPECT_EQ(big_fread(read.data(), sizeof(double), read.size(), file), 1000u);
    EXPECT_EQ(read[999], 999.0);
    std::fclose(file);
}

// Transforms from 256 x 256 elements on are planned for the cores: their jobs run over the cores,
// or one after another on a thread presenting frames, with the same result either way, and the
// result is the transform's.
TEST(Fft2lib, LargeTransformsGiveOneResultOnTheCoresAndOnAPresentingThread)
{
    const int width = 512, height = 256;
    const size_t n = size_t(width) * height;
    const std::vector<float> image = randomImage(n, 9);
    std::vector<float> delta(n, 0.0f);
    delta[size_t(height / 2) * width + width / 2] = 1.0f;
    const auto convolved = [&] {
        std::vector<float> out(n);
        vconvol(out.data(), image.data(), delta.data(), quint32(n), width, height);
        return out;
    };
    const auto spectrum = [&] {
        std::vector<float> out(n);
        magnitude(image.data(), out.data(), width, height);  // double precision
        return out;
    };
    const std::vector<float> onCores = convolved();
    const std::vector<float> magnitudeOnCores = spectrum();
    std::vector<float> presenting, magnitudePresenting;
    // The scope lives on a thread of its own, so the test's thread is not the one presenting. The
    // join must come before the results are read.
    std::thread([&] {
        const PresentingThreadScope scope;
        presenting = convolved();
        magnitudePresenting = spectrum();
    }).join();
    EXPECT_EQ(onCores, presenting);
    EXPECT_EQ(magnitudeOnCores, magnitudePresenting);
    for (size_t i = 0; i < n; ++i)
        ASSERT_NEAR(onCores[i], image[i], 1e-5f) << i;

    // The magnitude's sum of squares is the image's times the element count (Parseval).
    double energy = 0.0, spectral = 0.0;
    // The sums run in double, as adding 131072 squares in float would lose precision.
    for (size_t i = 0; i < n; ++i) {
        energy += double(image[i]) * image[i];
        spectral += double(magnitudeOnCores[i]) * magnitudeOnCores[i];
    }
    EXPECT_NEAR(spectral / double(n), energy, 1e-4 * energy);
}
