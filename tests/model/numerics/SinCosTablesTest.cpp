/*
 * Checks the sine and cosine tables at whole degrees, first without any call to initSinCos() here
 * and then after one.
 */
#include "model/numerics/SinCosTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

TEST(SinCosTables, EntriesAreWholeDegreesFilledBeforeUse)
{
    // 0.0174533 is one degree in radians; 359 degrees mirrors it, with the sine negative.
    const struct {
        int degrees;
        float cosine;
        float sine;
    } cases[] = {
        {0, 1, 0}, {60, 0.5f, std::sqrt(3.0f) / 2}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1},
        {359, std::cos(0.0174533f), -std::sin(0.0174533f)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(cosLUT[c.degrees], c.cosine, 1e-6) << c.degrees;
        EXPECT_NEAR(sinLUT[c.degrees], c.sine, 1e-6) << c.degrees;
    }
    initSinCos();
    EXPECT_NEAR(sinLUT[90], 1.0f, 1e-7);
}

}  // namespace
}  // namespace tp
