// The grid of a multi-element field: its places, capacity and shuffled order.

#include "runner/elements/MEFGrid.h"
#include "model/numerics/NumericHelpers.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <vector>

namespace tp {
namespace {

// Counts the places that can take an element. The size of the grid isn't that number, because a
// disk grid keeps the places outside its circle with valid cleared: 3 samples give 9 places, 5 of
// them valid.
int validPlaces(const std::vector<GridPosition>& grid)
{
    int n = 0;
    for (const GridPosition& place : grid)
        n += place.valid ? 1 : 0;
    return n;
}

// Gives the order in which elements take the places. The array has one entry for each place, valid
// or not, since the disk cases expect entries for the invalid places too. A seed of -1 draws from
// the run's generator; the other seeds used here fix the order.
std::vector<int> shuffledOrder(long type, const std::vector<GridPosition>& grid, int seed)
{
    std::vector<int> indices(grid.size());
    randomizeGridIndex(type, indices.data(), int(indices.size()), grid.data(), seed);
    return indices;
}

TEST(MEFGridTest, GridTypesAreNamedByTheirTexts)
{
    EXPECT_EQ(gridTypeNamed("Cartesian"), MEFGridType::Cartesian);
    EXPECT_EQ(gridTypeNamed("Polar"), MEFGridType::Polar);
    EXPECT_EQ(gridTypeNamed("Cartesian Disk"), MEFGridType::CartesianDisk);
    // An unknown name and an empty one both end as None, the type that has capacity 0 and no
    // places in the cases below.
    EXPECT_EQ(gridTypeNamed("Hexagonal"), MEFGridType::None);
    EXPECT_EQ(gridTypeNamed(""), MEFGridType::None);
}

TEST(MEFGridTest, CapacityAndPlacesAgreeForEveryGridType)
{
    // capacity is the number of elements the grid can hold, places the length of the array built
    // for it. They differ where a disk is cut out of its square.
    struct Case {
        long type;
        int samples, rings;
        float size;
        unsigned capacity;
        int places;
    };
    // Cartesian capacity is samples squared, 10 * 10 = 100, and polar capacity is samples times
    // rings, 8 * 2 = 16, so no rings means no places. The zero rows check that an empty grid is a
    // normal result.
    const Case cases[] = {
        {MEFGridType::Cartesian, 10, 0, 200.0f, 100, 100},
        {MEFGridType::Cartesian, 1, 0, 200.0f, 1, 1},
        {MEFGridType::Cartesian, 0, 0, 200.0f, 0, 0},
        {MEFGridType::Polar, 8, 2, 100.0f, 16, 16},
        {MEFGridType::Polar, 8, 0, 100.0f, 0, 0},
        {MEFGridType::CartesianDisk, 3, 0, 100.0f, 5, 9},
        {MEFGridType::CartesianDisk, 1, 0, 100.0f, 1, 1},
        {MEFGridType::CartesianDisk, 0, 0, 100.0f, 0, 0},
        {MEFGridType::None, 10, 3, 100.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " samples " << c.samples);
        // The capacity is computed without the grid and then compared with the flags of the grid
        // that is built. If the two disagreed, a field would promise elements that have no place.
        EXPECT_EQ(gridCapacity(c.type, c.samples, c.rings, c.size), c.capacity);
        const std::vector<GridPosition> grid = initGridPosition(c.type, c.samples, c.rings, c.size);
        EXPECT_EQ(int(grid.size()), c.places);
        EXPECT_EQ(validPlaces(grid), int(c.capacity));
    }
}

TEST(MEFGridTest, DiskPlacesOnTheCircleAreInsideAtEverySize)
{
    // 11 samples: the places (+-3, +-4) and (+-4, +-3) steps from the centre lie exactly on the circle
    // of radius 5 steps. They count at every size, whatever rounding the size brings.
    for (float size : {1.0f, 5.0f, 6.29f, 12.21f, 39.79f, 40.7f, 100.0f}) {
        SCOPED_TRACE(testing::Message() << size << " px");
        // The 81 places include 12 on the rim: 4 on the axes and the 8 named above. A strict
        // comparison that lost those 8 through rounding would give 73.
        EXPECT_EQ(gridCapacity(MEFGridType::CartesianDisk, 11, 0, size), 81u);
        EXPECT_EQ(validPlaces(initGridPosition(MEFGridType::CartesianDisk, 11, 0, size)), 81);
    }
    // The places of a disk grid do not depend on its size.
    for (int samples = 2; samples <= 40; ++samples) {
        const std::vector<GridPosition> reference = initGridPosition(MEFGridType::CartesianDisk, samples, 0, 100.0f);
        // The sizes run from 0.37 to 148 px in steps that rarely fall on whole pixels, so the
        // spacing is rounded differently each time.
        for (int i = 1; i <= 400; ++i) {
            const float size = float(i) * 0.37f;
            const std::vector<GridPosition> grid = initGridPosition(MEFGridType::CartesianDisk, samples, 0, size);
            // Compares place by place, because one place wrongly gained and another wrongly lost
            // would leave the total unchanged.
            int differing = 0;
            for (std::size_t k = 0; k < grid.size(); ++k)
                differing += grid[k].valid != reference[k].valid ? 1 : 0;
            // ASSERT ends the test at the first bad size; with 39 sample counts times 400 sizes,
            // EXPECT could print thousands of failures.
            ASSERT_EQ(differing, 0) << samples << " samples, " << size << " px";
            ASSERT_EQ(cartesianDiskCount(samples, size), validPlaces(reference)) << samples << " samples, " << size;
        }
    }
}

TEST(MEFGridTest, DiskRowScanCountsTheValidPlacesOfTheGrid)
{
    for (int samples = 1; samples <= 40; ++samples)
        for (float size : {50.0f, 101.0f, 333.0f, 1024.0f}) {
            SCOPED_TRACE(testing::Message() << samples << " samples, " << size << " px");
            // The left side gets its count from samples and size alone, the right side builds the
            // grid and adds up its flags. Both must apply the same rule for the rim.
            EXPECT_EQ(cartesianDiskCount(samples, size),
                validPlaces(initGridPosition(MEFGridType::CartesianDisk, samples, 0, size)));
        }
}

TEST(MEFGridTest, PlacesLieWhereTheirGridPutsThem)
{
    // Cartesian: corners at half the side, spacing side / (samples - 1).
    const std::vector<GridPosition> square = initGridPosition(MEFGridType::Cartesian, 5, 0, 100.0f);
    // Places run row by row with x changing fastest. The spacing is 100 / 4 = 25, so index 7 = 1 *
    // 5 + 2 lies at x = -50 + 2 * 25 = 0 and y = -50 + 25 = -25.
    EXPECT_FLOAT_EQ(square[0].x, -50.0f);
    EXPECT_FLOAT_EQ(square[0].y, -50.0f);
    EXPECT_FLOAT_EQ(square[7].x, 0.0f);  // column 2, row 1
    EXPECT_FLOAT_EQ(square[7].y, -25.0f);
    EXPECT_FLOAT_EQ(square[24].x, 50.0f);

    // One sample: the single place is the centre, not a division by zero.
    const std::vector<GridPosition> single = initGridPosition(MEFGridType::Cartesian, 1, 0, 100.0f);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FLOAT_EQ(single[0].x, 0.0f);
    EXPECT_FLOAT_EQ(single[0].y, 0.0f);
    EXPECT_TRUE(single[0].valid);

    // Polar: 8 per ring, 2 rings in a 100 px diameter: radii 25 and 50 at 45
    // degree steps.
    const std::vector<GridPosition> polar = initGridPosition(MEFGridType::Polar, 8, 2, 100.0f);
    ASSERT_EQ(polar.size(), 16u);
    // Rings follow each other from the inside out: indices 0 to 7 have radius 25, 8 to 15 radius
    // 50, and each ring starts again at angle 0.
    for (int k = 0; k < 16; ++k) {
        const float radius = std::hypot(polar[size_t(k)].x, polar[size_t(k)].y);
        EXPECT_NEAR(radius, k < 8 ? 25.0f : 50.0f, 1e-4f) << k;
        const double angle = std::atan2(polar[size_t(k)].y, polar[size_t(k)].x) * 180.0 / std::numbers::pi;
        // atan2 answers between -180 and 180 while the expected angle runs from 0 to 315. The
        // remainder folds whole turns away: for k = 5, -135 - 225 = -360 becomes 0.
        EXPECT_NEAR(std::remainder(angle - 45.0 * (k % 8), 360.0), 0.0, 1e-3) << k;
    }

    // Disk of 3: the centre cross is inside, the four corners are not.
    const std::vector<GridPosition> disk = initGridPosition(MEFGridType::CartesianDisk, 3, 0, 100.0f);
    // In a 3 x 3 array stored by rows, 4 is the centre and 1, 3, 5, 7 are the arms. The corners 0,
    // 2, 6, 8 lie about 70.7 px out, beyond the radius of 50.
    const std::set<int> inside {1, 3, 4, 5, 7};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(bool(disk[size_t(k)].valid), inside.count(k) == 1) << k;
}

TEST(MEFGridTest, ShuffleTakesEveryValidPlaceOnce)
{
    const std::vector<GridPosition> square = initGridPosition(MEFGridType::Cartesian, 10, 0, 200.0f);
    const std::vector<int> order = shuffledOrder(MEFGridType::Cartesian, square, -1);
    // 100 distinct values in 100 entries mean that no place is repeated.
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 100u);
    // The first 50 entries are the places a set of 50 takes: 50 distinct places.
    EXPECT_EQ(std::set<int>(order.begin(), order.begin() + 50).size(), 50u);

    const std::vector<GridPosition> disk = initGridPosition(MEFGridType::CartesianDisk, 7, 0, 140.0f);
    const int valid = validPlaces(disk);
    const std::vector<int> diskOrder = shuffledOrder(MEFGridType::CartesianDisk, disk, -1);
    std::set<int> taken;
    // Seven samples put the rim at 3 steps, which leaves 29 of the 49 places valid. The shuffle
    // packs these at the front, so a reader can stop at the first -1.
    for (int k = 0; k < valid; ++k) {
        // Must be an ASSERT: a -1 converted to size_t would index far outside the grid on the next
        // line.
        ASSERT_GE(diskOrder[size_t(k)], 0);
        EXPECT_TRUE(disk[size_t(diskOrder[size_t(k)])].valid);
        taken.insert(diskOrder[size_t(k)]);
    }
    EXPECT_EQ(int(taken.size()), valid);
    for (size_t k = size_t(valid); k < diskOrder.size(); ++k)
        EXPECT_EQ(diskOrder[k], -1);

    // No grid type: the array is left as it was.
    std::vector<int> untouched {7, 7, 7};
    randomizeGridIndex(MEFGridType::None, untouched.data(), 3, square.data(), 5);
    EXPECT_EQ(untouched, (std::vector<int> {7, 7, 7}));
}

TEST(MEFGridTest, FixedSeedRepeatsTheOrderWithoutTouchingTheRunGenerator)
{
    const std::vector<GridPosition> square = initGridPosition(MEFGridType::Cartesian, 10, 0, 200.0f);

    srandom(1234);
    // Notes the first draw after seed 1234, then seeds again. If the seeded shuffle took a draw
    // from the run's generator or left it reseeded, the later random() would give another number.
    const long expectedDraw = random();
    srandom(1234);
    const std::vector<int> first = shuffledOrder(MEFGridType::Cartesian, square, 42);
    // The run's generator goes on as if the seeded shuffle had never drawn.
    EXPECT_EQ(random(), expectedDraw);
    const std::vector<int> second = shuffledOrder(MEFGridType::Cartesian, square, 42);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, shuffledOrder(MEFGridType::Cartesian, square, 43));

    // The same order srandom(seed) followed by the run's shuffle would give.
    srandom(42);
    std::vector<int> reference(100);
    randomIndexList(reference.data(), 100, true);
    // Repeating itself isn't enough: this pins the exact order that belongs to a seed, so a
    // different shuffle algorithm fails here.
    EXPECT_EQ(first, reference);

    // Without a seed each presentation has an order of its own.
    srandom(99);
    // The srandom(99) above makes both orders the same on each run of the test, so their
    // inequality doesn't depend on chance.
    const std::vector<int> a = shuffledOrder(MEFGridType::Cartesian, square, -1);
    const std::vector<int> b = shuffledOrder(MEFGridType::Cartesian, square, -1);
    EXPECT_NE(a, b);
}

// Makes a set of n elements for the placement tests. The count is held twice, in nbdots and in the
// length of dotsList, and both have to agree.
MEFDotsSet setOf(std::uint32_t n)
{
    MEFDotsSet set;
    set.dotsList.resize(n);
    set.nbdots = n;
    return set;
}

TEST(MEFGridPlacementTest, SetsShareTheShuffledOrderAndTakeDistinctPlaces)
{
    std::vector<GridPosition> grid = initGridPosition(MEFGridType::Cartesian, 10, 0, 200.0f);
    const std::vector<int> order = shuffledOrder(MEFGridType::Cartesian, grid, 7);
    MEFDotsSet a = setOf(60), b = setOf(40);
    // The cursor into the order, passed by reference from one set to the next: a takes entries 0
    // to 59, b entries 60 to 99.
    int next = 0;
    placeMEFSetElements(a, grid.data(), order.data(), 100, next, {});
    placeMEFSetElements(b, grid.data(), order.data(), 100, next, {});
    EXPECT_EQ(next, 100);
    std::set<int> places;
    // Walks pointers to the sets, not copies. Each place stores the address of its element, so a
    // copied dotsList would fail the comparison with &e; for the same reason dotsList must not be
    // resized after placement.
    for (const MEFDotsSet* set : {&a, &b})
        for (const DOTElement& e : set->dotsList) {
            places.insert(e.gridIndex);
            EXPECT_EQ(grid[size_t(e.gridIndex)].element, &e);
            EXPECT_FLOAT_EQ(e.x, grid[size_t(e.gridIndex)].x);  // no jitter
        }
    EXPECT_EQ(places.size(), 100u);

    // A disk's -1 entries leave the surplus elements unplaced.
    std::vector<GridPosition> disk = initGridPosition(MEFGridType::CartesianDisk, 3, 0, 100.0f);
    const std::vector<int> diskOrder = shuffledOrder(MEFGridType::CartesianDisk, disk, -1);
    MEFDotsSet c = setOf(7);
    int diskNext = 0;
    placeMEFSetElements(c, disk.data(), diskOrder.data(), 9, diskNext, {});
    // The 9 passed above is the length of the order, not the number of valid places. The cursor
    // stops at 5, on the first -1, and elements 5 and 6 get no place.
    EXPECT_EQ(diskNext, 5);
    EXPECT_EQ(c.dotsList[5].gridIndex, -1);
    EXPECT_EQ(c.dotsList[6].gridIndex, -1);
}

TEST(MEFGridPlacementTest, OrientationAndLifetimeFollowTheSetModes)
{
    struct Case {
        std::int32_t distribution;
        long lifetimeMode;
        float orientationJitter;
        float expectedOrientation;  // of the element at (10, 10) px, rotation 30
        std::uint32_t expectedLifetime;  // lifetime 5 frames; -1 where drawn
    };
    // The place (10, 10) lies at 45 degrees, so the Glass pattern row expects 30 + 45 = 75, and a
    // jitter of -10 gives 30 - 10 = 20. With a lifetime of 5 frames the on-off rows start at 2 * 5
    // - 1 = 9 and the others at 5 - 1 = 4.
    const Case cases[] = {
        {0, ElementLifetimeMode::OnOffSync, 0.0f, 30.0f, 9}, {0, ElementLifetimeMode::FieldUpdateSync, 0.0f, 30.0f, 4},
        {0, ElementLifetimeMode::ShuffleSync, 0.0f, 0.0f, 4},  // shuffled random elements do not turn
        {kGlassPatternDistribution, ElementLifetimeMode::ShuffleSync, 0.0f, 75.0f, 4},
        {0, ElementLifetimeMode::OnOffSync, -10.0f, 20.0f, 9},  // a negative jitter is a fixed turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distribution " << c.distribution << " mode " << c.lifetimeMode);
        GridPosition place;
        place.x = 10.0f;
        place.y = 10.0f;
        place.valid = 1;
        const int order[] = {0};
        MEFDotsSet set = setOf(1);
        set.lifetime = 5.0f;
        set.motion.distribution = c.distribution;
        set.motion.lifetimeMode = c.lifetimeMode;
        set.motion.orientationJitterDeg = c.orientationJitter;
        MEFPlacement placement;
        placement.rotation = 30.0f;
        int next = 0;
        placeMEFSetElements(set, &place, order, 1, next, placement);
        EXPECT_NEAR(set.dotsList[0].orientation, c.expectedOrientation, 1e-4f);
        EXPECT_EQ(set.dotsList[0].lifetime, c.expectedLifetime);
    }
}

TEST(MEFGridPlacementTest, PerElementRotationIsEvaluatedAtThePlaceInDegrees)
{
    std::vector<GridPosition> grid = initGridPosition(MEFGridType::Cartesian, 3, 0, 40.0f);
    // The identity order puts element k on place k, so the expected values can be worked out from
    // the index.
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    MEFDotsSet set = setOf(9);
    MEFPlacement placement;
    placement.pixPerDegree = 20.0f;
    // The factor 100 keeps x and y apart in the result. Three samples over 40 px are 20 px or 1
    // degree apart; handing over pixels instead would give -2020 for the first place, not -101.
    placement.rotationAt = [](float x, float y) { return x * 100.0f + y; };
    int next = 0;
    placeMEFSetElements(set, grid.data(), order, 9, next, placement);
    EXPECT_NEAR(set.dotsList[0].orientation, -101.0f, 1e-4f);  // place (-1, -1) degrees
    EXPECT_NEAR(set.dotsList[5].orientation, 100.0f, 1e-4f);  // place (1, 0)
}

}  // namespace
}  // namespace tp
