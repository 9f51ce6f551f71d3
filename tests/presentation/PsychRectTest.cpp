/*
 * Checks rectangle helpers that work on arrays of four doubles in the order left, top, right,
 * bottom.
 */
#include "presentation/drawing/PsychRect_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(PsychRect, EnclosingTextureRectIsThePowersOfTwoThatHoldTheSize)
{
    // Only the size counts: {10, 20, 11, 22} measures 1 by 2. A side of 64 stays, 65 grows to 128,
    // and 0 becomes 1.
    const struct {
        double in[4];
        double out[4];
    } cases[] = {
        {{0, 0, 100, 64}, {0, 0, 128, 64}},
        {{0, 0, 0, 0}, {0, 0, 1, 1}},
        {{10, 20, 11, 22}, {0, 0, 1, 2}},
        {{0, 0, 65, 1}, {0, 0, 128, 1}},
    };
    for (const auto& c : cases) {
        double out[4] = {-1, -1, -1, -1};
        PsychFindEnclosingTextureRect(c.in, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.out[i]) << i;
    }
}

TEST(PsychRect, NormalisedRectStartsAtTheOrigin)
{
    const double in[4] = {10, 20, 50, 80};
    double out[4];
    // The returned pointer is the input, not the normalised rectangle.
    EXPECT_EQ(PsychNormalizeRect(in, out), in);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 40.0);
    EXPECT_EQ(out[3], 60.0);
    EXPECT_EQ(PsychGetWidthFromRect(in), 40.0);
    EXPECT_EQ(PsychGetHeightFromRect(in), 60.0);
}

}  // namespace
}  // namespace tp
