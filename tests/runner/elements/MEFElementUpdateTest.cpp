// The per-frame renewal of multi-element sets: on-off blinking, field updates, reshuffles over the
// free places of a grid, fixed orientation turns and texture stepping.

#include "presentation/drawing/ElementFieldDrawing.h"
#include "runner/elements/MEFElementUpdate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace tp {
namespace {

// Builds a set whose nbdots agrees with the size of dotsList and whose elements share one start
// age. The age decides on which update they are first renewed.
MEFDotsSet elementSet(std::size_t count, float lifetime, long mode, std::uint32_t startAge)
{
    MEFDotsSet set;
    set.dotsList.resize(count);
    set.nbdots = std::uint32_t(count);
    set.lifetime = lifetime;
    set.motion.lifetimeMode = mode;
    for (DOTElement& e : set.dotsList)
        e.lifetime = startAge;
    return set;
}

TEST(MEFElementUpdateTest, SynchronousOnOffHidesThenShowsEveryElementForItsLifetime)
{
    // With a lifetime of 3 a full cycle is 6 frames, three hidden and three shown. Age 5 is the
    // start of the hidden half, so 12 frames run through the cycle twice.
    MEFDotsSet set = elementSet(4, 3.0f, ElementLifetimeMode::OnOffSync, 5);
    std::string shown;
    for (int frame = 0; frame < 12; ++frame) {
        // Read before the update, so the first letter is the state the set started in.
        shown += isElementShown(set.dotsList[0], 3) ? 's' : 'h';
        for (const DOTElement& e : set.dotsList)
            EXPECT_EQ(e.lifetime, set.dotsList[0].lifetime);
        // Blinking moves nothing to another place, so the call gets no grid and no work buffers.
        updateMEFDotSets(&set, 1, 0.0f, nullptr, nullptr, 0, nullptr);
    }
    EXPECT_EQ(shown, "hhhssshhhsss");
}

TEST(MEFElementUpdateTest, SynchronousFieldUpdateRejittersEveryElementOnOneFrame)
{
    // With a lifetime of 2 and an age of 1, the first call lets the age run out and the second
    // renews the set. After that it is every other call: 1, 3 and 5.
    MEFDotsSet set = elementSet(50, 2.0f, ElementLifetimeMode::FieldUpdateSync, 1);
    set.motion.spatialJitterPix = 4.0f;
    for (std::size_t i = 0; i < set.dotsList.size(); ++i) {
        set.dotsList[i].xPlace = float(10 * i);
        set.dotsList[i].x = set.dotsList[i].xPlace;
    }
    // A fixed seed makes the jitter draws the same on each run.
    srandom(5);
    std::vector<int> changedOn;
    for (int call = 0; call < 6; ++call) {
        const std::vector<DOTElement> before = set.dotsList;
        updateMEFDotSets(&set, 1, 0.0f, nullptr, nullptr, 0, nullptr);
        int changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            changed += before[i].x != set.dotsList[i].x ? 1 : 0;
            // Jitter is measured from the element's place, not from its last position, so the 4
            // pixel limit holds after repeated renewals too.
            EXPECT_LE(std::fabs(set.dotsList[i].x - set.dotsList[i].xPlace), 4.0f);
        }
        if (changed > 0) {
            // Synchronous means that the 50 elements change on the same call; a part of them would
            // be a failure.
            EXPECT_EQ(changed, 50);
            changedOn.push_back(call);
        }
    }
    EXPECT_EQ(changedOn, (std::vector<int>{1, 3, 5}));
}

// Reshuffles keep one element per place: with free places to spare and with none, where an
// element's place is often taken by an earlier mover of the same frame.
TEST(MEFElementUpdateTest, ReshufflesNeverPutTwoElementsOnOnePlace)
{
    struct Case {
        int places;
        std::size_t elements;
    };
    // These leave five free places, none, and one.
    for (const Case c : {Case{20, 15}, Case{15, 15}, Case{3, 2}}) {
        SCOPED_TRACE(testing::Message() << c.elements << " elements on " << c.places << " places");
        std::vector<GridPosition> grid(std::size_t(c.places));
        for (int p = 0; p < c.places; ++p)
            grid[std::size_t(p)] = GridPosition{float(p), float(-p), nullptr, 1};
        // A lifetime of one frame with age 0 makes the elements due for a move on each update.
        MEFDotsSet set = elementSet(c.elements, 1.0f, ElementLifetimeMode::ShuffleSync, 0);
        for (std::size_t i = 0; i < c.elements; ++i) {
            set.dotsList[i].gridIndex = int(i);
            // Element and place refer to each other. The place holds a pointer into dotsList, so
            // that vector must not be resized from here on.
            grid[i].element = &set.dotsList[i];
        }
        // Work space for the update, one entry per place, made once and reused for the 1000
        // frames.
        std::vector<DOTElement*> relocate(grid.size());
        std::vector<int> pool(grid.size());
        srandom(9);
        for (int frame = 0; frame < 1000; ++frame) {
            updateMEFDotSets(&set, 1, 0.0f, relocate.data(), grid.data(), c.places, pool.data());
            std::set<int> held;
            for (const DOTElement& e : set.dotsList) {
                ASSERT_GE(e.gridIndex, 0);
                ASSERT_EQ(grid[std::size_t(e.gridIndex)].element, &e);
                // insert() reports false for an index already in the set, which would mean two
                // elements on one place.
                EXPECT_TRUE(held.insert(e.gridIndex).second);
                EXPECT_EQ(e.x, e.xPlace);  // no jitter: on the place itself
                EXPECT_EQ(e.xPlace, float(e.gridIndex));
            }
            int occupied = 0;
            for (const GridPosition& p : grid)
                occupied += p.element ? 1 : 0;
            // Catches a place left behind that still points to the element that moved away.
            ASSERT_EQ(occupied, int(c.elements));
        }
    }
}

TEST(MEFElementUpdateTest, NegativeOrientationJitterIsAFixedTurnWithoutADraw)
{
    srandom(3);
    // The first number after the seed. If either jitter call drew one, the random() after them
    // would return the second number instead.
    const long expected = random();
    srandom(3);
    EXPECT_EQ(orientationJitter(-5.0f, 0), -5.0f);
    EXPECT_EQ(orientationJitter(-5.0f, 1), -5.0f);
    EXPECT_EQ(random(), expected);

    MEFDotsSet set = elementSet(3, 1.0f, ElementLifetimeMode::FieldUpdateAsync, 0);
    set.motion.orientationJitterDeg = -5.0f;
    for (DOTElement& e : set.dotsList)
        e.baseOrientation = 10.0f;
    // Age 0 makes the elements due on this first update, which adds the turn to the base
    // orientation: 10 - 5 = 5.
    updateMEFDotSets(&set, 1, 0.0f, nullptr, nullptr, 0, nullptr);
    for (const DOTElement& e : set.dotsList)
        EXPECT_EQ(e.orientation, 5.0f);
}

TEST(MEFElementUpdateTest, TexturesStepOncePerFrameAndLimitlessElementsStay)
{
    // A lifetime of -1 is unlimited. No element ever comes due for a reshuffle, so the calls below
    // can go without a grid.
    MEFDotsSet set = elementSet(2, -1.0f, ElementLifetimeMode::ShuffleAsync, 0);
    set.element.nbTextures = 10;
    // Starts elsewhere in the cycle: ten steps through ten textures bring it back to 7.
    set.dotsList[1].frameIndex = 7;
    std::vector<std::uint32_t> cycle;
    for (int frame = 0; frame < 10; ++frame) {
        updateMEFDotSets(&set, 1, 0.0f, nullptr, nullptr, 0, nullptr);
        // Read after the update, so the list starts at 1 and ends with the wrap from 9 to 0.
        cycle.push_back(set.dotsList[0].frameIndex);
    }
    EXPECT_EQ(cycle, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(set.dotsList[1].frameIndex, 7u);
    EXPECT_EQ(set.dotsList[0].lifetime, 0u);  // unlimited: never counts down
}

}  // namespace
}  // namespace tp
