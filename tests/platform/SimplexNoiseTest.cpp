/*
 * Samples simplexNoise in one to four dimensions along a slanted line and checks its range,
 * smoothness and repeatability, then its value on lattice points, at huge coordinates and for NaN.
 */
#include "platform/SimplexNoise.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;

namespace {

struct Probe {
    const char* name;
    float (*at)(float t, float offset);
};

// Each coordinate moves at its own rate, so the path cuts through the cells at changing places
// instead of following an axis.
const Probe probes[] = {
    {"1-D", [](float t, float o) { return simplexNoise(t * 1.37f + o); }},
    {"2-D", [](float t, float o) { return simplexNoise(t * 1.37f + o, t * 0.61f - o); }},
    {"3-D", [](float t, float o) { return simplexNoise(t * 1.37f + o, t * 0.61f - o, t * 0.29f + 2 * o); }},
    {"4-D", [](float t, float o) { return simplexNoise(t * 1.37f + o, t * 0.61f - o, t * 0.29f + 2 * o, -t * 0.83f); }},
};

}  // namespace

TEST(SimplexNoise, BoundedSmoothVariedAndDeterministic)
{
    for (const Probe& probe : probes) {
        float low = 0, high = 0, previous = probe.at(0, 0.3f);
        float largestStep = 0;
        for (int i = 1; i < 20000; ++i) {
            // The fastest coordinate moves 1.37 x 0.005 = 0.00685 a step, so a change of 0.1
            // between neighbours would mean a jump at a cell border.
            const float t = float(i) * 0.005f;
            const float v = probe.at(t, 0.3f);
            ASSERT_TRUE(std::isfinite(v)) << probe.name;
            low = std::min(low, v);
            high = std::max(high, v);
            largestStep = std::max(largestStep, std::fabs(v - previous));
            previous = v;
            ASSERT_EQ(v, probe.at(t, 0.3f)) << probe.name;
        }
        EXPECT_GE(low, -1.05f) << probe.name;
        EXPECT_LE(high, 1.05f) << probe.name;
        // Without these two bounds a function that returned 0 everywhere would pass the checks
        // above.
        EXPECT_LT(low, -0.3f) << probe.name;
        EXPECT_GT(high, 0.3f) << probe.name;
        EXPECT_LT(largestStep, 0.1f) << probe.name << " must be smooth";
    }
    EXPECT_EQ(simplexNoise(3.0f), 0.0f) << "zero on the lattice";
    EXPECT_EQ(simplexNoise(0.0f, 0.0f), 0.0f);
}

// Points past any cell index an int holds lie outside every corner's radius.
TEST(SimplexNoise, FarPointsAreQuietAndUndefinedOnesStayUndefined)
{
    for (const float far : {3e9f, -1e30f, 1e37f}) {
        EXPECT_EQ(simplexNoise(far), 0.0f) << far;
        EXPECT_EQ(simplexNoise(far, 0.5f), 0.0f) << far;
        EXPECT_EQ(simplexNoise(0.5f, far, 0.25f), 0.0f) << far;
        EXPECT_EQ(simplexNoise(0.5f, 0.25f, 0.75f, far), 0.0f) << far;
    }
    EXPECT_TRUE(std::isnan(simplexNoise(std::nanf(""), 0.5f)));
}
