// Grey conversion and contrast normalisation of bitmaps, checked against the definitions of the
// contrasts on small pictures in every sample layout.

#include "model/files/Log.h"
#include "model/imaging/ContrastNormalization.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace tp {
namespace {

// Pixels held for a test, with the view the functions take.
struct Pixels {
    // The view points into bytes, so the two travel together. Moving a Pixels keeps the buffer and
    // the view valid, while a copy's view would still point at the first object's buffer.
    std::vector<std::uint8_t> bytes;
    BitmapView view;

    Pixels(int width, int height, int samplesPerPixel, std::vector<std::uint8_t> samples) : bytes(std::move(samples))
    {
        // Taken only after bytes has its samples, because data() must be the final buffer. Rows
        // are packed with no padding, so the stride is just width times samples.
        view = BitmapView{bytes.data(), width, height, samplesPerPixel, std::ptrdiff_t(width) * samplesPerPixel};
    }
    // Grey pictures of one row.
    static Pixels grey(std::vector<std::uint8_t> levels)
    {
        // Read before the move below, which empties levels.
        const int width = int(levels.size());
        return Pixels(width, 1, 1, std::move(levels));
    }
};

// Mean and standard deviation (population form) of grey levels.
std::pair<double, double> meanAndDeviation(const std::vector<std::uint8_t>& levels)
{
    // The 0.0 start value makes the sum a double. The levels must not be empty, or this divides by
    // zero.
    const double mean = std::accumulate(levels.begin(), levels.end(), 0.0) / double(levels.size());
    double squares = 0.0;
    for (std::uint8_t v : levels)
        squares += (v - mean) * (v - mean);
    // Divides by n, not n - 1. For {20, 0, 255} the mean is 91.67 and the deviation about 115.8.
    return {mean, std::sqrt(squares / double(levels.size()))};
}

// Sixteen unsorted levels from 60 to 180, with room at both ends so that the contrasts asked of
// them below never run into 0 or 255.
const std::vector<std::uint8_t> kScene{60, 75, 90, 100, 110, 118, 125, 131, 140, 150, 160, 170, 176, 180, 95, 143};

TEST(ContrastNormalization, GreyConversionAveragesColoursInEveryLayoutAndMeasuresThem)
{
    // Converted samples keep the input layout: colours are replaced by their truncated average,
    // and a second or fourth sample stays as it was. So (10, 20, 31) gives 61 / 3 = 20, and (0, 0,
    // 2) gives 0 rather than 1.
    struct Case {
        int samplesPerPixel;
        std::vector<std::uint8_t> samples, converted;
    };
    const Case cases[] = {
        {1, {20, 0, 255}, {20, 0, 255}},
        {2, {20, 9, 0, 8, 255, 7}, {20, 9, 0, 8, 255, 7}},
        {3, {10, 20, 31, 0, 0, 2, 255, 255, 255}, {20, 20, 20, 0, 0, 0, 255, 255, 255}},
        {4, {10, 20, 31, 77, 0, 0, 2, 5, 255, 255, 255, 200}, {20, 20, 20, 77, 0, 0, 0, 5, 255, 255, 255, 200}},
    };
    // Every case reduces to the grey levels 20, 0 and 255, so one expected mean and deviation
    // serves all four layouts.
    const auto [mean, deviation] = meanAndDeviation({20, 0, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samplesPerPixel);
        Pixels pixels(3, 1, c.samplesPerPixel, c.samples);
        const ImageStats stats = GreyConversion(pixels.view);
        EXPECT_EQ(pixels.bytes, c.converted);
        EXPECT_NEAR(stats.mean, mean, 1e-4);
        EXPECT_NEAR(stats.sd, deviation, 1e-3);
        EXPECT_EQ(stats.min, 0.0f);
        EXPECT_EQ(stats.max, 255.0f);
    }
}

TEST(ContrastNormalization, UnsupportedLayoutsAreLeftAsTheyWere)
{
    LogCapture log;
    // The values just outside the supported range of 1 to 4. The five bytes are enough for one
    // pixel of five samples.
    for (int samplesPerPixel : {0, 5}) {
        Pixels pixels(1, 1, samplesPerPixel, {9, 8, 7, 6, 5});
        const ImageStats stats = GreyConversion(pixels.view);
        RMSNormalization(pixels.view, stats, 1.0f);
        EXPECT_EQ(pixels.bytes, (std::vector<std::uint8_t>{9, 8, 7, 6, 5}));
        EXPECT_EQ(stats.mean, 0.0f);
        // The lowest float is where a search for the maximum starts, so finding it here shows that
        // no pixel was measured.
        EXPECT_EQ(stats.max, -std::numeric_limits<float>::max());
        EXPECT_TRUE(log.contains(QStringLiteral("Not supported samplesPerPixel in GreyConversion: %1").arg(samplesPerPixel)));
        EXPECT_TRUE(log.contains(QStringLiteral("Not supported samplesPerPixel in RMSNormalization: %1").arg(samplesPerPixel)));
    }
    // Pictures are read in the layouts of 8-bit bitmaps; other formats are not taken as such.
    QImage argb(2, 2, QImage::Format_ARGB32);
    // Zero samples per pixel is one of the layouts refused above, so an unconverted picture is
    // logged and left alone rather than misread.
    EXPECT_EQ(bitmapView(argb).samplesPerPixel, 0);
    QImage converted = eightBitBitmap(argb);
    EXPECT_EQ(bitmapView(converted).samplesPerPixel, 4);
}

TEST(ContrastNormalization, RMSAndMichelsonReachTheAskedContrast)
{
    const float c = 0.4f;
    Pixels rms = Pixels::grey(kScene);
    RMSNormalization(rms.view, GreyConversion(rms.view), c);
    const auto [mean, deviation] = meanAndDeviation(rms.bytes);
    // Truncation lowers every level by less than one.
    EXPECT_NEAR(mean, 127.0, 0.5);
    // Full contrast means a deviation of a quarter of the half range, 127.5 / 4. At 0.4 that is
    // 12.75.
    EXPECT_NEAR(deviation, 127.5 * c / 4.0, 0.5);

    Pixels michelson = Pixels::grey(kScene);
    MichelsonNormalization(michelson.view, GreyConversion(michelson.view), c);
    const auto [lo, hi] = std::minmax_element(michelson.bytes.begin(), michelson.bytes.end());
    // The bytes are promoted to int, so the sum cannot wrap. The extremes 60 and 180 move to about
    // 72 and 168, and 96 / 240 = 0.4.
    EXPECT_NEAR((*hi - *lo) / double(*hi + *lo), c, 0.01);
    EXPECT_NEAR((*hi + *lo) / 2.0, (60 + 180) / 2.0, 1.0) << "around the same middle level";
}

TEST(ContrastNormalization, WeberScalesAroundTheBackgroundAndClipsOneSide)
{
    struct Case {
        long mode;
        float background;
        // With background 128, level 60 gives -68 x 0.5 + 128 = 94, and 255 gives 191.5, truncated
        // to 191. Dark mode turns 168 and 255 into 128 first, and light mode does so for 60 and
        // 90.
        std::vector<std::uint8_t> expected;
    };
    // (v - b) c + b with c = 0.5, after the dark and light modes have clipped v to b.
    const Case cases[] = {
        {Normalization::Weber, 128.0f, {94, 109, 128, 148, 191}},
        {Normalization::WeberDark, 128.0f, {94, 109, 128, 128, 128}},
        {Normalization::WeberLight, 128.0f, {128, 128, 128, 148, 191}},
        {0, 100.0f, {80, 95, 114, 134, 177}},  // any other mode is plain Weber
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Pixels pixels = Pixels::grey({60, 90, 128, 168, 255});
        // The background is on the 0 to 255 scale here, unlike the 0 to 1 scale of
        // ContrastNormalizationFloat. The expected levels depend on it and not on the picture's
        // mean.
        WeberNormalization(pixels.view, GreyConversion(pixels.view), 0.5f, c.background, c.mode);
        EXPECT_EQ(pixels.bytes, c.expected);
    }
}

TEST(ContrastNormalization, LevelsAreHeldToTheGreyRange)
{
    // Mean 100 and deviation 10 given, full contrast: four deviations above the mean is white.
    Pixels rms = Pixels::grey({100, 140, 180, 60, 50});
    // The statistics are made up rather than measured, to give a gain of 31.875 / 10 = 3.1875.
    // Level 140 lands exactly on 255, 180 would reach 382.5 and 50 would fall to about -32, so
    // both ends are exercised.
    RMSNormalization(rms.view, ImageStats{100.0f, 10.0f, 50.0f, 180.0f}, 1.0f);
    EXPECT_EQ(rms.bytes, (std::vector<std::uint8_t>{127, 255, 255, 0, 0}));

    Pixels michelson = Pixels::grey({50, 100, 150});
    const ImageStats range{100.0f, 40.0f, 50.0f, 150.0f};
    MichelsonNormalization(michelson.view, range, 0.5f);
    EXPECT_EQ(michelson.bytes, (std::vector<std::uint8_t>{50, 100, 150})) << "already at contrast 0.5";
    // The first call changed nothing, so range still describes the picture. The gain is now 2
    // around the middle level 100, which sends 50 to 0 and 150 to 200.
    MichelsonNormalization(michelson.view, range, 1.0f);
    EXPECT_EQ(michelson.bytes, (std::vector<std::uint8_t>{0, 100, 200}));
}

TEST(ContrastNormalization, AUniformPictureKeepsTheMiddleLevel)
{
    Pixels rms = Pixels::grey({90, 90, 90});
    const ImageStats stats = GreyConversion(rms.view);
    // The checks below are about a zero deviation, where a plain division by it would fail, so the
    // test stops if there is some spread.
    ASSERT_EQ(stats.sd, 0.0f);
    RMSNormalization(rms.view, stats, 1.0f);
    EXPECT_EQ(rms.bytes, (std::vector<std::uint8_t>{127, 127, 127}));
    Pixels michelson = Pixels::grey({90, 90, 90});
    MichelsonNormalization(michelson.view, stats, 1.0f);
    EXPECT_EQ(michelson.bytes, (std::vector<std::uint8_t>{90, 90, 90}));

    Pixels grey = Pixels::grey({90, 90, 90});
    // The same middle level as above, but 127.5 / 255 is kept exactly instead of being truncated
    // to 127.
    EXPECT_FLOAT_EQ(ContrastNormalizationFloat(grey.view, stats, 1.0f, 0.0f, Normalization::RMS)[0], 0.5f);
    EXPECT_FLOAT_EQ(ContrastNormalizationFloat(grey.view, stats, 1.0f, 0.0f, Normalization::Michelson)[1],
                    90.0f / 255.0f);
}

TEST(ContrastNormalization, FloatImagesFollowTheGreyLevelsOfEveryMode)
{
    // Relies on the modes being consecutive numbers, from RMS at 1 to WeberLight at 5.
    for (long mode = Normalization::RMS; mode <= Normalization::WeberLight; ++mode) {
        SCOPED_TRACE(mode);
        Pixels source = Pixels::grey(kScene);
        const ImageStats stats = GreyConversion(source.view);
        const std::unique_ptr<float[]> luminances =
            ContrastNormalizationFloat(source.view, stats, 0.6f, 0.4f, mode);
        Pixels levels = Pixels::grey(kScene);
        if (mode == Normalization::RMS)
            RMSNormalization(levels.view, stats, 0.6f);
        else if (mode == Normalization::Michelson)
            MichelsonNormalization(levels.view, stats, 0.6f);
        else
            WeberNormalization(levels.view, stats, 0.6f, 0.4f * 255.0f, mode);
        for (std::size_t i = 0; i < kScene.size(); ++i) {
            // Each byte must be the truncation of its float level, which therefore lies from the
            // byte up to, but not including, the next one. The small slack absorbs rounding in the
            // scaling by 255.
            EXPECT_GE(luminances[i] * 255.0f, float(levels.bytes[i]) - 1e-3f) << i;
            EXPECT_LT(luminances[i] * 255.0f, float(levels.bytes[i]) + 1.0f) << i;
        }
        EXPECT_EQ(source.bytes, kScene) << "the bitmap is only read";
    }
}

TEST(ContrastNormalization, FloatImagesInTheirOtherCases)
{
    const ImageStats stats{100.0f, 10.0f, 50.0f, 180.0f};
    // Two samples per pixel: the grey level is the first.
    Pixels greyAlpha(2, 1, 2, {100, 255, 180, 0});
    // The result holds one float per pixel, not per sample. Level 180 would give 382.5 / 255 = 1.5
    // before it is held.
    std::unique_ptr<float[]> image = ContrastNormalizationFloat(greyAlpha.view, stats, 1.0f, 0.0f, Normalization::RMS);
    EXPECT_FLOAT_EQ(image[0], 0.5f);
    EXPECT_FLOAT_EQ(image[1], 1.0f) << "held to 1";
    // No normalisation: the picture's own grey levels.
    image = ContrastNormalizationFloat(greyAlpha.view, stats, 1.0f, 0.0f, Normalization::None);
    EXPECT_FLOAT_EQ(image[0], 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(image[1], 180.0f / 255.0f);
    // A level that is not a number is white.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A mean that is not a number spreads to every level computed from it, and ordinary range
    // comparisons with such a value are false.
    image = ContrastNormalizationFloat(greyAlpha.view, ImageStats{nan, 10.0f, 0.0f, 1.0f}, 1.0f, 0.0f,
                                      Normalization::RMS);
    EXPECT_EQ(image[0], 1.0f);
    // A layout the functions cannot read gives black.
    Pixels unreadable(2, 1, 6, std::vector<std::uint8_t>(12, 200));
    // All samples are 200, so a zero cannot have come from the picture. Two floats are still
    // returned for the two pixels.
    image = ContrastNormalizationFloat(unreadable.view, stats, 1.0f, 0.0f, Normalization::RMS);
    EXPECT_EQ(image[0], 0.0f);
    EXPECT_EQ(image[1], 0.0f);
}

TEST(ContrastNormalization, ModesAreNamedAsThePropertiesWriteThem)
{
    // The numbers are written out so that a renumbering of the modes fails here. Matching is
    // case-sensitive: "rms" gives 0.
    const std::pair<const char*, long> names[] = {{"RMS", 1},          {"Michelson", 2},     {"Weber", 3},
                                                  {"Weber (Dark)", 4}, {"Weber (Light)", 5}, {"rms", 0},
                                                  {"", 0}};
    for (const auto& [name, mode] : names)
        EXPECT_EQ(normalizationNamed(QString::fromLatin1(name)), mode) << name;
}

}  // namespace
}  // namespace tp
