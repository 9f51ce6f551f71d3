/*
 * Holds the single-precision sine, cosine, exponential and arc tangent to error bounds against the
 * double-precision library, and checks exact results at zeros, limits and non-finite input. The
 * rounding helper and the square wave are checked for how they treat halves and zeros.
 */
#include "stimuli/generators/PlaneMath_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace tp::planemath;

TEST(PlaneMathTest, SineAndCosineMatchTheLibraryOverThousandsOfRadians)
{
    const auto worstOver = [](double range, double step) {
        double worst = 0.0;
        for (double x = -range; x < range; x += step) {
            // The reference is taken at the rounded argument f, not at x, so the rounding of the
            // step is not counted as an error of the function.
            const float f = float(x);
            worst = std::max({worst, std::fabs(vcos(f) - std::cos(double(f))),
                              std::fabs(vsin(f) - std::sin(double(f)))});
        }
        return worst;
    };
    EXPECT_LT(worstOver(6000.0, 0.0173), 2.0e-7);
    EXPECT_LT(worstOver(1.0e5, 0.731), 2.0e-6);
    EXPECT_EQ(vsin(0.0f), 0.0f) << "a board's check edge at sin 0 must stay exactly 0";
    EXPECT_EQ(vcos(0.0f), 1.0f);
}

TEST(PlaneMathTest, ExponentialOfNegativesIsAccurateDownToTheSmallestNormal)
{
    double worst = 0.0;
    // The natural logarithm of the smallest normal float is about -87.33654, so the sweep starts
    // just above it. The error is relative, since the results span some 38 powers of ten.
    for (double x = -87.3365; x <= 0.0; x += 0.00131) {
        const float f = float(x);
        const double expected = std::exp(double(f));
        worst = std::max(worst, std::fabs(vexpNegative(f) - expected) / expected);
    }
    EXPECT_LT(worst, 3.0e-7);
    EXPECT_EQ(vexpNegative(0.0f), 1.0f);
    EXPECT_EQ(vexpNegative(-0.0f), 1.0f);
    EXPECT_GE(vexpNegative(-87.3365f), std::numeric_limits<float>::min());
    // Just below that limit the result is exactly 0, not a subnormal number.
    EXPECT_EQ(vexpNegative(-87.34f), 0.0f);
    EXPECT_EQ(vexpNegative(-100.0f), 0.0f);
    EXPECT_EQ(vexpNegative(-std::numeric_limits<float>::infinity()), 0.0f);
}

// A grating whose period has no pixel size (a display of unknown geometry) asks for the cosine of
// infinities; the sanitizer build checks that no step of it is undefined.
TEST(PlaneMathTest, NonFiniteArgumentsGiveNaNAsTheLibraryDoes)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {infinity, -infinity, nan}) {
        EXPECT_TRUE(std::isnan(vcos(x))) << x;
        EXPECT_TRUE(std::isnan(vsin(x))) << x;
    }
    EXPECT_TRUE(std::isnan(vexpNegative(nan)));
}

TEST(PlaneMathTest, ArcTangentCoversTheTurnWithItsConventions)
{
    double worst = 0.0;
    // The grid of whole coordinates takes in both axes, the origin and all four quadrants.
    for (int y = -200; y <= 200; ++y)
        for (int x = -200; x <= 200; ++x)
            worst = std::max(worst, std::fabs(vatan2(float(y), float(x)) - std::atan2(double(y), double(x))));
    EXPECT_LT(worst, 4.0e-7);
    EXPECT_EQ(vatan2(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(vatan2(0.0f, -3.0f), float(std::numbers::pi)) << "the negative x axis is +pi, not -pi";
    EXPECT_FLOAT_EQ(vatan2(-2.0f, 0.0f), float(-std::numbers::pi / 2));
}

TEST(PlaneMathTest, RoundingTakesHalvesAwayFromZero)
{
    // 2.5 must give 3 and -2.5 must give -3, while 2.4999 stays at 2.
    for (double v : {0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 2.4999, -2.4999, 3.0, -7.25, 1e9 + 0.5, -0.2})
        EXPECT_EQ(roundHalfAway(v), std::round(v)) << v;
}

TEST(PlaneMathTest, SquareWaveCountsZeroAsNegative)
{
    // Both zeros become -1, yet a positive value as small as 1e-30 becomes 1: the test is strictly
    // greater than zero, with no tolerance.
    std::vector<float> plane{0.0f, -0.0f, 1e-30f, -1e-30f, 0.7f, -0.7f};
    squareWave(plane.data(), plane.size());
    EXPECT_EQ(plane, (std::vector<float>{-1, -1, 1, -1, 1, -1}));
}
