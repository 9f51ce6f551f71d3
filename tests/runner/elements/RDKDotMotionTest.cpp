// The frame-by-frame motion of random dots: wrap in a square, mirror in a disk, radial arrival and
// angular tangents, lifetimes, signal and noise roles and texture stepping, one dot at a time with
// the process's generator seeded.

#include "runner/elements/RDKDotMotion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tp {
namespace {

DOTElement dotAt(float x, float y, float direction, float step)
{
    DOTElement dot;
    dot.x = x;
    dot.y = y;
    dot.signalDirection = direction;
    dot.step = step;
    return dot;
}

RDKFrameMotion oneSignalDot(long shape, long motion, int halfZone = 50)
{
    RDKFrameMotion m;
    m.signalDots = 1;
    m.halfZone = halfZone;
    m.zoneShape = shape;
    m.motionType = motion;
    m.frameDuration = 1.0f / 60.0f;
    return m;
}

TEST(RDKDotMotionTest, UniformDotWrapsInASquareAndIsHiddenOnTheCrossing)
{
    DOTElement dot = dotAt(49.0f, 10.0f, 0.0f, 2.0f);
    const RDKFrameMotion m = oneSignalDot(DotZoneShape::Square, DotMotionType::Uniform);
    updateRDKDotsList(&dot, 1, m);
    EXPECT_FLOAT_EQ(dot.x, -49.0f);  // 51 moved back by the aperture size
    EXPECT_FLOAT_EQ(dot.y, 10.0f);
    EXPECT_TRUE(dot.hidden);
    updateRDKDotsList(&dot, 1, m);
    EXPECT_FLOAT_EQ(dot.x, -47.0f);
    EXPECT_FALSE(dot.hidden);
}

TEST(RDKDotMotionTest, UniformDotLeavingADiskIsMirroredThroughTheCentreAlongItsMotion)
{
    DOTElement dot = dotAt(30.0f, 38.0f, 0.0f, 4.0f);  // moves to (34, 38), outside a radius of 50
    updateRDKDotsList(&dot, 1, oneSignalDot(DotZoneShape::Disk, DotMotionType::Uniform));
    EXPECT_NEAR(dot.x, -34.0f, 1e-4f);  // along the motion: sign changed
    EXPECT_NEAR(dot.y, 38.0f, 1e-4f);   // across it: kept
    EXPECT_TRUE(dot.hidden);

    DOTElement oblique = dotAt(0.0f, 48.0f, 90.0f, 3.0f);
    updateRDKDotsList(&oblique, 1, oneSignalDot(DotZoneShape::Disk, DotMotionType::Uniform));
    EXPECT_NEAR(oblique.x, 0.0f, 1e-4f);
    EXPECT_NEAR(oblique.y, -51.0f, 1e-4f);
}

TEST(RDKDotMotionTest, HoleHidesDotsWithoutMovingThem)
{
    DOTElement square = dotAt(3.0f, 0.0f, 0.0f, 1.0f);
    RDKFrameMotion m = oneSignalDot(DotZoneShape::Square, DotMotionType::Uniform);
    m.halfHole = 5;
    updateRDKDotsList(&square, 1, m);
    EXPECT_TRUE(square.hidden);
    EXPECT_FLOAT_EQ(square.x, 4.0f);

    DOTElement disk = dotAt(3.0f, 3.0f, 0.0f, 1.0f);  // 4² + 3² = 25 = h²
    m.zoneShape = DotZoneShape::Disk;
    updateRDKDotsList(&disk, 1, m);
    EXPECT_TRUE(disk.hidden);
    updateRDKDotsList(&disk, 1, m);
    EXPECT_FALSE(disk.hidden);
}

// Radial inward dots arrive within 10 pixels per axis in a square, within a squared distance of 10
// in a disk; an arrived dot is renewed where the generator says and looks outward from there.
TEST(RDKDotMotionTest, RadialInwardDotsAreRenewedWhenTheyReachTheCentre)
{
    struct Case {
        long shape;
        float startX;
        bool renewed;
    };
    const Case cases[] = {
        {DotZoneShape::Square, 12.0f, true},   // 9 per axis
        {DotZoneShape::Square, 14.0f, false},  // 11
        {DotZoneShape::Disk, 4.0f, true},      // 3² = 9
        {DotZoneShape::Disk, 5.0f, false},     // 4² = 16: not within 10 square pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " from " << c.startX);
        DOTElement dot = dotAt(c.startX, 0.0f, 0.0f, -3.0f);
        if (c.shape == DotZoneShape::Disk)
            dot.step = -1.0f;
        srandom(7);
        const float expectedX = float(random() % 100 - 50);
        const float expectedY = float(random() % 100 - 50);
        srandom(7);
        updateRDKDotsList(&dot, 1, oneSignalDot(c.shape, DotMotionType::Radial));
        if (c.renewed) {
            EXPECT_FLOAT_EQ(dot.x, expectedX);
            EXPECT_FLOAT_EQ(dot.y, expectedY);
            EXPECT_FLOAT_EQ(dot.signalDirection, outwardDirection(expectedX, expectedY));
            EXPECT_TRUE(dot.hidden);
        } else {
            EXPECT_FLOAT_EQ(dot.x, c.startX + dot.step);
            EXPECT_FALSE(dot.hidden);
        }
    }
}

TEST(RDKDotMotionTest, AngularSignalDotMovesFirstAlongZeroThenAlongTheTangentOfItsLastPlace)
{
    DOTElement dot = dotAt(20.0f, 0.0f, 0.0f, 2.0f);
    const RDKFrameMotion m = oneSignalDot(DotZoneShape::Disk, DotMotionType::Angular);
    updateRDKDotsList(&dot, 1, m);
    EXPECT_NEAR(dot.x, 22.0f, 1e-4f);
    EXPECT_NEAR(dot.y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(dot.signalDirection, 270.0f);
    updateRDKDotsList(&dot, 1, m);
    EXPECT_NEAR(dot.x, 22.0f, 1e-4f);
    EXPECT_NEAR(dot.y, -2.0f, 1e-4f);
}

TEST(RDKDotMotionTest, NoiseDotsMoveInTheirOwnDirection)
{
    std::vector<DOTElement> dots(3, dotAt(0.0f, 0.0f, 0.0f, 1.0f));
    dots[1].randomDirection = 90.0f;
    dots[2].randomDirection = 180.0f;
    RDKFrameMotion m = oneSignalDot(DotZoneShape::Square, DotMotionType::Uniform);
    updateRDKDotsList(dots.data(), 3, m);
    EXPECT_NEAR(dots[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(dots[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(dots[2].x, -1.0f, 1e-5f);
}

// Lifetimes: unlimited dots are never renewed, synchronous dots all on the same frames, and a
// lifetime of 0 is never drawn. Still dots (step 0) only change place when renewed.
TEST(RDKDotMotionTest, LifetimesRenewDotsOnTheirFrames)
{
    struct Case {
        int lifetime;
        std::uint32_t startAge;
        std::vector<int> renewals;  // update calls that renew the dot, over 90 calls
        bool alwaysHidden;
    };
    const Case cases[] = {
        {-1, 0, {}, false},
        {30, 29, {29, 59, 89}, false},  // synchronous start at L - 1
        {30, 4, {4, 34, 64}, false},    // asynchronous start at a random age
        {0, 0, {}, true},
    };
    srandom(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lifetime " << c.lifetime << " age " << c.startAge);
        DOTElement dot = dotAt(0.5f, 0.5f, 0.0f, 0.0f);  // never a whole-pixel place
        dot.lifetime = c.startAge;
        RDKFrameMotion m = oneSignalDot(DotZoneShape::Square, DotMotionType::Uniform);
        m.lifetimeFrames = c.lifetime;
        std::vector<int> renewed;
        bool everShown = false;
        for (int call = 0; call < 90; ++call) {
            const float before = dot.x;
            const float beforeY = dot.y;
            updateRDKDotsList(&dot, 1, m);
            if (dot.x != before || dot.y != beforeY)
                renewed.push_back(call);
            everShown = everShown || !dot.hidden;
        }
        if (c.lifetime != 0) {
            EXPECT_EQ(renewed, c.renewals);
        }
        EXPECT_EQ(everShown, !c.alwaysHidden);
    }
}

TEST(RDKDotMotionTest, SetsTakeTheirFrameCountCoherenceAndTextureStep)
{
    RDKDotsSet set;
    set.dotsList.assign(67, dotAt(0.0f, 0.0f, 0.0f, 1.0f));
    for (DOTElement& dot : set.dotsList)
        dot.randomDirection = 180.0f;
    set.nbdots = 67;
    set.element.nbTextures = 10;
    set.motion.coherenceValue = 50.0f;
    set.motion.halfZone = 50;
    set.motion.zoneShape = DotZoneShape::Square;
    set.motion.motionType = DotMotionType::Uniform;
    updateRDKDotSets(&set, 1, 1.0f / 60.0f, 0);
    EXPECT_GT(set.dotsList[32].x, 0.0f);  // the first 33 are signal dots
    EXPECT_LT(set.dotsList[33].x, 0.0f);
    EXPECT_EQ(set.dotsList[0].frameIndex, 1u);
    for (int frame = 1; frame < 10; ++frame)
        updateRDKDotSets(&set, 1, 1.0f / 60.0f, frame);
    EXPECT_EQ(set.dotsList[0].frameIndex, 0u);  // cycled through the ten textures

    set.motion.nbdots = {20.0f, -3.0f};
    set.motion.coherence = {100.0f, 100.0f};
    const float before19 = set.dotsList[19].x;
    const float before20 = set.dotsList[20].x;
    updateRDKDotSets(&set, 1, 1.0f / 60.0f, 0);
    EXPECT_EQ(set.nbdots, 20u);
    EXPECT_NEAR(set.dotsList[19].x - before19, 1.0f, 1e-4f);  // all 20 shown are signal dots
    EXPECT_NEAR(set.dotsList[20].x - before20, -1.0f, 1e-4f);
    updateRDKDotSets(&set, 1, 1.0f / 60.0f, 1);
    EXPECT_EQ(set.nbdots, 0u);
}

TEST(RDKDotMotionTest, PerFrameSpeedAndDirectionReplaceEachDotsOwn)
{
    DOTElement dot = dotAt(0.0f, 0.0f, 0.0f, 1.0f);
    const float speed[] = {60.0f, 120.0f};     // pixels per second
    const float direction[] = {90.0f, 180.0f};
    RDKFrameMotion m = oneSignalDot(DotZoneShape::Square, DotMotionType::Uniform);
    m.speed = speed;
    m.speedFrames = 2;
    m.direction = direction;
    m.directionFrames = 2;
    m.frame = 1;
    updateRDKDotsList(&dot, 1, m);
    EXPECT_NEAR(dot.x, -2.0f, 1e-4f);
    EXPECT_NEAR(dot.y, 0.0f, 1e-4f);

    DOTElement inward = dotAt(30.0f, 0.0f, 0.0f, 1.0f);
    m = oneSignalDot(DotZoneShape::Disk, DotMotionType::Radial);
    m.speed = speed;
    m.speedFrames = 2;
    m.inward = true;
    updateRDKDotsList(&inward, 1, m);
    EXPECT_NEAR(inward.x, 29.0f, 1e-4f);
}

}  // namespace
}  // namespace tp
