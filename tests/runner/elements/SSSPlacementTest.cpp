// The placement of sampled-shape elements: shapes written as expressions of the sample index, the
// direction of the shape that rotations read, mixing of sets over one shape, and overlap hiding.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "runner/elements/SSSPlacement.h"
#include "support/runs/RunDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <vector>

namespace tp {
namespace {

constexpr double kPlacementDegrees = 180.0 / std::numbers::pi;

// The difference of two angles in degrees, the short way round.
double angleBetween(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

class SSSPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { test::RunDisplay::setPixelsPerDegree(40.0f); }

    const PsychDisplay* display() const { return thePsychDisplay.load().get(); }
    float pix(float degrees) const { return DegToPix(degrees, display()); }

    // A set of n elements that stay where they are sampled (no jitter, unlimited life).
    void addSet(std::uint32_t n, const SSSSetShape& shape)
    {
        MEFDotsSet set;
        set.dotsList.assign(n, DOTElement{});
        set.nbdots = n;
        sets.push_back(std::move(set));
        shapes.push_back(shape);
    }

    // A Cartesian circle of radius 5 degrees sampled in count steps (whose samples repeat after
    // period); x and y carry stored-text tags for mixing to compare.
    static SSSSetShape circle(int count, int distribution = SSSDistribution::Analytical, int period = 0)
    {
        const double step = 2.0 * std::numbers::pi / (period ? period : count);
        const int repeat = period ? period : count;
        SSSSetShape shape;
        shape.distribution = distribution;
        shape.coordinates = SSSCoordinates::Cartesian;
        shape.xpos.TAG = count;
        shape.ypos.TAG = count + 1;
        shape.xAt = [=](int i) { return float(5.0 * std::cos(step * (i % repeat))); };
        shape.yAt = [=](int i) { return float(5.0 * std::sin(step * (i % repeat))); };
        return shape;
    }

    std::uint32_t place() { return placeSSSElements(sets.data(), shapes.data(), sets.size(), display()); }

    // The sample index of an element on a circle of count steps, from its angle.
    static int sampleOf(const DOTElement& e, int count)
    {
        const double angle = std::atan2(double(e.y), double(e.x)) * kPlacementDegrees;
        return int(std::lround(std::fmod(angle + 360.0, 360.0) / (360.0 / count))) % count;
    }

    std::vector<MEFDotsSet> sets;
    std::vector<SSSSetShape> shapes;
    test::RunDisplay runDisplay;
};

TEST_F(SSSPlacementTest, ShapesAreSampledInTheirCoordinates)
{
    // Cartesian: each coordinate converted to pixels by itself.
    addSet(36, circle(36));
    // Polar: a radius of 5 (a plain number, evaluated per trial) in pixels, turned by 10 i degrees.
    SSSSetShape polar;
    polar.coordinates = SSSCoordinates::Polar;
    polar.xposvalue = 5.0f;
    polar.yAt = [](int i) { return 10.0f * float(i); };
    addSet(36, polar);
    // A per-element x beside a plain y of 2 degrees.
    SSSSetShape line;
    line.coordinates = SSSCoordinates::Cartesian;
    line.xAt = [](int i) { return float(i) / 2.0f; };
    line.yposvalue = 2.0f;
    addSet(5, line);
    // No coordinates: every element at the centre.
    SSSSetShape none;
    none.xAt = [](int i) { return float(i); };
    addSet(3, none);

    EXPECT_EQ(place(), 36u + 36u + 5u + 3u);
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        const double a = 2.0 * std::numbers::pi * i / 36.0;
        const DOTElement& c = sets[0].dotsList[i];
        EXPECT_NEAR(c.x, pix(float(5.0 * std::cos(a))), 1e-3);
        EXPECT_NEAR(c.y, pix(float(5.0 * std::sin(a))), 1e-3);
        EXPECT_EQ(c.xPlace, c.x);
        EXPECT_EQ(c.yPlace, c.y);
        const DOTElement& p = sets[1].dotsList[i];
        EXPECT_NEAR(p.x, pix(5.0f) * std::cos(a), 1e-3);
        EXPECT_NEAR(p.y, pix(5.0f) * std::sin(a), 1e-3);
        EXPECT_EQ(sampleOf(c, 36), i);
        EXPECT_EQ(sampleOf(p, 36), i);
        EXPECT_TRUE(c.visible && p.visible);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(sets[2].dotsList[i].x, pix(float(i) / 2.0f), 1e-3);
        EXPECT_NEAR(sets[2].dotsList[i].y, pix(2.0f), 1e-3);
    }
    for (const DOTElement& e : sets[3].dotsList) {
        EXPECT_EQ(e.x, 0.0f);
        EXPECT_EQ(e.y, 0.0f);
    }
}

TEST_F(SSSPlacementTest, RotationsReadTheDirectionOfTheShapeAndThePlace)
{
    auto direction = [](float, float, float k, int) { return k; };
    SSSSetShape tangent = circle(36);
    tangent.rotationAt = direction;
    addSet(36, tangent);
    SSSSetShape polarAngle = circle(36);
    polarAngle.rotationAt = [](float x, float y, float, int) { return float(std::atan2(y, x) * kPlacementDegrees); };
    addSet(36, polarAngle);
    // A single element has no direction: it reads 0, not an element before the first.
    SSSSetShape single = circle(36);
    single.rotationAt = [](float, float, float k, int) { return k + 5.0f; };
    addSet(1, single);
    // The rotation reads the element's number and its place in degrees.
    SSSSetShape numbered = circle(36);
    numbered.rotationAt = [](float x, float, float, int i) { return 2.0f * float(i) + x; };
    addSet(3, numbered);
    place();

    for (int k = 0; k < 36; ++k) {
        SCOPED_TRACE(k);
        // Inner elements lie along the circle's tangent, including where it passes 180 degrees;
        // the first and the last take the mean of the closing segments, 5 degrees either side.
        const double tangentAt = 10.0 * k + 90.0;
        const double expected = k == 0 || k == 35 ? 85.0 : tangentAt;
        // (Each coordinate is converted to pixels by itself, which bends the circle by a few
        // hundredths of a degree.)
        EXPECT_NEAR(angleBetween(sets[0].dotsList[k].orientation, expected), 0.0, 0.05);
        EXPECT_EQ(sets[0].dotsList[k].baseOrientation, sets[0].dotsList[k].orientation);
        EXPECT_NEAR(angleBetween(sets[1].dotsList[k].orientation, 10.0 * k), 0.0, 1e-3);
    }
    EXPECT_FLOAT_EQ(sets[2].dotsList[0].orientation, 5.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(sets[3].dotsList[k].orientation, 2.0f * float(k) + 5.0f * std::cos(k * std::numbers::pi / 18.0),
                    1e-3);
}

TEST_F(SSSPlacementTest, MixedSetsShareTheSamplesOfOneShape)
{
    srandom(20);
    addSet(12, circle(36, SSSDistribution::AnalyticalWithMixing));
    addSet(24, circle(36, SSSDistribution::AnalyticalWithMixing));
    // Analytical sets start again at the first sample each.
    addSet(12, circle(36));
    addSet(24, circle(36));
    place();

    std::multiset<int> mixed;
    for (int s = 0; s < 2; ++s)
        for (const DOTElement& e : sets[s].dotsList)
            mixed.insert(sampleOf(e, 36));
    std::multiset<int> every;
    for (int i = 0; i < 36; ++i)
        every.insert(i);
    EXPECT_EQ(mixed, every);
    bool inOrder = true;
    for (int k = 0; k < 12; ++k)
        inOrder = inOrder && sampleOf(sets[0].dotsList[k], 36) == k;
    EXPECT_FALSE(inOrder) << "the split is random";
    for (int s = 2; s < 4; ++s)
        for (std::uint32_t k = 0; k < sets[s].dotCount(); ++k)
            EXPECT_EQ(sampleOf(sets[s].dotsList[k], 36), int(k));
}

TEST_F(SSSPlacementTest, MixingGroupsSetsWithTheSameCoordinates)
{
    const int mixing = SSSDistribution::AnalyticalWithMixing;
    addSet(4, circle(36, mixing));
    addSet(5, circle(12, mixing));  // other coordinates: a group of its own
    addSet(6, circle(36));          // same coordinates, but no mixing
    addSet(7, circle(36, mixing));
    addSet(0, circle(12, mixing));
    const SSSMixing m = sssMixingGroups(sets.data(), shapes.data(), sets.size());
    EXPECT_EQ(m.leader, (std::vector<std::size_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(m.offset, (std::vector<std::uint32_t>{0, 0, 0, 4, 5}));
    EXPECT_EQ(m.total[0], 11u);
    EXPECT_EQ(m.total[1], 5u);
    EXPECT_EQ(m.total[2], 6u);
    const std::vector<std::vector<int>> orders = sssGroupOrders(sets.data(), m);
    EXPECT_EQ(orders[0].size(), 11u);
    EXPECT_TRUE(orders[1].empty()) << "the empty set shares no sample";
    EXPECT_TRUE(orders[2].empty());
}

TEST_F(SSSPlacementTest, ElementsCloserThanTheOverlapsOfTwoSetsAreHidden)
{
    struct Case {
        float firstOverlap, secondOverlap;
        std::uint32_t shown;
        const char* line;
    };
    // Six elements on the samples 0, 6, ..., 30 of a second set's circle of 36, whose neighbours
    // lie 35 pixels apart: only the second set's six on those samples can be hidden.
    const Case cases[] = {
        {0.0f, 0.0f, 42, "SSS Elements Shown: 42/42"},
        {3.0f, 0.0f, 36, "SSS Elements Shown: 36/42"},
        {0.0f, 3.0f, 36, "SSS Elements Shown: 36/42"},
        {10.0f, 10.0f, 36, "SSS Elements Shown: 36/42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "overlaps " << c.firstOverlap << ", " << c.secondOverlap);
        sets.clear();
        shapes.clear();
        SSSSetShape sparse = circle(6);
        sparse.overlap = c.firstOverlap;
        addSet(6, sparse);
        SSSSetShape dense = circle(36);
        dense.overlap = c.secondOverlap;
        addSet(36, dense);
        LogCapture log;
        EXPECT_EQ(place(), c.shown);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.line))) << qPrintable(log.lines().join('\n'));
        for (const DOTElement& e : sets[0].dotsList)
            EXPECT_TRUE(e.visible) << "a later set never hides an earlier one";
        for (int k = 0; k < 36; ++k)
            EXPECT_EQ(bool(sets[1].dotsList[k].visible), c.shown == 42 || k % 6 != 0) << k;
    }
}

TEST_F(SSSPlacementTest, ElementsCloserThanTwiceTheOverlapOfTheirSetAreHidden)
{
    // 36 elements on 30 samples 12 degrees (42 px) apart: the last six repeat the first six.
    for (float overlap : {0.0f, 10.0f}) {
        SCOPED_TRACE(overlap);
        sets.clear();
        shapes.clear();
        SSSSetShape repeating = circle(36, SSSDistribution::Analytical, 30);
        repeating.overlap = overlap;
        addSet(36, repeating);
        LogCapture log;
        EXPECT_EQ(place(), overlap == 0.0f ? 36u : 30u);
        EXPECT_TRUE(log.contains(overlap == 0.0f ? QStringLiteral("SSS Elements Shown: 36/36")
                                                 : QStringLiteral("SSS Elements Shown: 30/36")));
        for (int k = 0; k < 36; ++k)
            EXPECT_EQ(bool(sets[0].dotsList[k].visible), overlap == 0.0f || k < 30) << k;
    }
}

TEST_F(SSSPlacementTest, JittersAndLivesStartFromTheSampledPlace)
{
    SSSSetShape shape = circle(36);
    shape.rotation = 30.0f;
    addSet(36, shape);
    MEFDotsSet& set = sets.front();
    set.motion.spatialJitterPix = 2.0f;
    set.motion.orientationJitterDeg = -5.0f;  // a fixed turn
    set.motion.lifetimeMode = ElementLifetimeMode::OnOffSync;
    set.lifetime = 3.0f;
    place();
    for (const DOTElement& e : set.dotsList) {
        EXPECT_LE(std::fabs(e.x - e.xPlace), 2.0f);
        EXPECT_LE(std::fabs(e.y - e.yPlace), 2.0f);
        EXPECT_FLOAT_EQ(e.baseOrientation, 30.0f);
        EXPECT_FLOAT_EQ(e.orientation, 25.0f);
        EXPECT_EQ(e.lifetime, 5u);  // hidden for 3 frames, then shown for 3
        EXPECT_EQ(e.gridIndex, 0);
    }
}

}  // namespace
}  // namespace tp
