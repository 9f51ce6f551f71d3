// The multi-element field without a window: its grid from the properties, the sets sharing the
// grid's capacity, a share of the grid naming a variable, the shuffle with and without a seed,
// Glass patterns and per-element rotation, the payload that owns its grid, and the console dump.
// The children are shape stand-ins, so no texture is made.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/MEFInterval.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>

namespace tp {
namespace {

// Builds one row of the ElementList. The changes are written after the defaults, so a key given by
// a test replaces the default. The tests give a row the same name as one of the children the field
// is made with.
Dictionary mefRow(const char* name, std::initializer_list<std::pair<const char*, const char*>> changes = {})
{
    Dictionary r{{"StimulusName", name},          {"NbElements", "50"}, {"Lifetime", "inf"},
                 {"LifetimeMode", "On-Off Async"}, {"DynamicMode", "Async Dyn"}};
    for (const auto& [key, value] : changes)
        r.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    return r;
}

EventList shapes(std::initializer_list<const char*> names)
{
    // Filled in a loop because a braced list could only copy its elements, and a unique_ptr can't
    // be copied.
    EventList children;
    for (const char* name : names)
        children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, QString::fromLatin1(name)));
    return children;
}

// Every element's grid place, in set order.
std::vector<int> placesOf(const MEFDotSetInfo& p)
{
    // The list runs set by set, so two equal results mean that each element holds the same place
    // in both presentations, not just that the same places are in use.
    std::vector<int> places;
    for (std::uint32_t s = 0; s < p.count; ++s)
        for (const DOTElement& e : p.sets[s].dotsList)
            places.push_back(e.gridIndex);
    return places;
}

// Makes fields, presents them and keeps the records. A test calls make, then present, and reads
// the payload; the records are released in TearDown, when the field local to the test is already
// gone, so a payload must be able to outlive its interval.
class MEFIntervalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At 60 frames a second a duration of 0.1 s is 6 frames, and lifetimes of 0.0833 s and 0.5
        // s are 5 and 30 frames. The expected counts below rest on this.
        trial.setFrameDuration(1.0f / 60.0f);
        // Set anew before each test, since one of them changes it. At 20 pixels a degree the
        // default grid of 10 degrees is 200 pixels wide.
        test::RunDisplay::setPixelsPerDegree(20.0f);
    }
    void TearDown() override
    {
        for (GenericEvent& record : records)
            freeGenEvent(record);
    }

    // A field of the rows over the children (one shape "Dot" when none); a 10 x 10 Cartesian grid
    // 10 degrees wide unless the properties say otherwise.
    std::unique_ptr<MEFInterval> make(const Array& rows, Dictionary p = {}, EventList children = {})
    {
        if (children.empty())
            children = shapes({"Dot"});
        const Dictionary defaults{{"Duration", "1"},      {"GridType", "Cartesian"}, {"GridNbSamples", "10"},
                                  {"GridNbRings", "0"},    {"GridSize", "10"},        {"PositionXR", "0"},
                                  {"PositionYTheta", "0"}, {"PositionCoordinates", "Cartesian"}};
        // Fills in the keys that are absent, so what a test passes wins over the default.
        defaults.forEach([&p](const QString& key, const Value& value) {
            if (!p.contains(key))
                p.setValue(key, value);
        });
        // Written last and without a check: the rows argument replaces any ElementList in the
        // properties.
        p.setValue("ElementList", rows);
        // "Field" is the name that the warnings expected below quote.
        auto creation = test::groupRecord(p, "Multi-Elements", "Field", std::move(children), run.get());
        return MEFInterval::createEvent(creation);
    }

    // Presents the field once and returns a reference into the payload of the stored record. Tests
    // hold one result while asking for the next, so a payload must keep its address when the
    // vector grows. The reference ends when the record is freed.
    const MEFDotSetInfo& present(MEFInterval& field)
    {
        records.push_back(field.ComputeStimulus(&trial));
        return *payloadOf<MEFDotSetInfo>(records.back());
    }

    // Members are built in this order and destroyed in reverse, so the display and the log capture
    // are there before the Experiment is made and until after it is gone.
    test::RunDisplay display;
    LogCapture log;
    std::unique_ptr<Experiment> run = std::make_unique<Experiment>();
    stimulusTrial trial;
    std::vector<GenericEvent> records;
};

TEST_F(MEFIntervalTest, SetsShareTheGridCapacityInListOrder)
{
    struct Case {
        const char* first;
        const char* second;
        std::uint32_t firstCount, secondCount;
        bool overflow;
    };
    // Sets are served in list order from 100 places. With 80 and 50 the first takes its 80 and the
    // second is cut to 100 - 80 = 20; with 100 and 1 nothing is left for the second. The warning
    // is expected exactly where the second set is cut.
    const Case cases[] = {
        {"50", "0", 50, 0, false},
        {"80", "50", 80, 20, true},
        {"100", "1", 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        log.clear();
        auto field = make(Array{mefRow("A", {{"NbElements", c.first}}), mefRow("B", {{"NbElements", c.second}})}, {},
                          shapes({"A", "B"}));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->getGridCapacity(), 100u);
        const MEFDotSetInfo& p = present(*field);
        EXPECT_EQ(p.sets[0].dotCount(), c.firstCount);
        EXPECT_EQ(p.sets[1].dotCount(), c.secondCount);
        EXPECT_EQ(log.contains(QStringLiteral("Warning in MEF Event 'Field': an overflow in number of dots (%1) "
                                              "occurred but was fixed (%2)")
                                   .arg(c.second)
                                   .arg(c.secondCount)),
                  c.overflow);
        // Every element holds a place of its own, and the place knows it.
        const std::vector<int> places = placesOf(p);
        // Equal sizes mean that no place occurs twice, within a set or across the two.
        EXPECT_EQ(std::set<int>(places.begin(), places.end()).size(), places.size());
        ASSERT_EQ(p.nbGridPositions, 100);
        for (std::uint32_t s = 0; s < p.count; ++s)
            for (const DOTElement& e : p.sets[s].dotsList) {
                // ASSERT, since the index goes straight into a plain array on the next lines and
                // an unplaced element carries -1.
                ASSERT_GE(e.gridIndex, 0);
                EXPECT_EQ(p.gridArrayPosition[e.gridIndex].element, &e);
                EXPECT_FLOAT_EQ(e.x, p.gridArrayPosition[e.gridIndex].x);  // no jitter
            }
    }
}

TEST_F(MEFIntervalTest, GridTypesGiveTheirCapacityAndPlaces)
{
    struct Case {
        const char* type;
        const char* samples;
        const char* rings;
        const char* size;  // degrees, 20 pixels each
        unsigned capacity;
        int places;
    };
    // Every row is asked for 100 elements, which reaches or exceeds each capacity, so the set must
    // come out exactly as large as the capacity. For the unknown type that is 0, and the loop over
    // the elements has nothing to visit.
    const Case cases[] = {
        {"Cartesian", "10", "0", "10", 100, 100},
        {"Cartesian Disk", "3", "0", "5", 5, 9},  // the centre and the four points on the axes
        {"Polar", "8", "2", "5", 16, 16},         // radii of a quarter and a half of the size
        {"Hexagonal", "8", "2", "5", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto field = make(Array{mefRow("Dot", {{"NbElements", "100"}})},
                          Dictionary{{"GridType", c.type},
                                     {"GridNbSamples", c.samples},
                                     {"GridNbRings", c.rings},
                                     {"GridSize", c.size}});
        ASSERT_TRUE(field);
        EXPECT_EQ(field->getGridCapacity(), c.capacity);
        const MEFDotSetInfo& p = present(*field);
        ASSERT_EQ(p.sets[0].dotCount(), c.capacity);
        EXPECT_EQ(p.nbGridPositions, c.places);
        for (const DOTElement& e : p.sets[0].dotsList) {
            const GridPosition& place = p.gridArrayPosition[e.gridIndex];
            EXPECT_TRUE(place.valid);
            const float r = std::hypot(place.x, place.y);
            // The grid spans the size in pixels the display gives, a fraction included.
            const float half = field->getGridSizePix() / 2.0f;
            // A size of 5 degrees is about 100 pixels, so half is 50 and the two rings lie at 25
            // and 50.
            if (std::string(c.type) == "Polar") {
                EXPECT_TRUE(std::fabs(r - half / 2.0f) < 1e-3f || std::fabs(r - half) < 1e-3f) << r;
            }
            // The four points on the axes lie on the rim itself, hence the small tolerance above
            // half.
            if (std::string(c.type) == "Cartesian Disk") {
                EXPECT_LE(r, half + 1e-3f);
            }
        }
    }
}

TEST_F(MEFIntervalTest, ASeedFixesThePlaceOrderButNotTheJitters)
{
    auto seeded = make(Array{mefRow("Dot", {{"SpatialJitter", "0.2"}})}, Dictionary{{"GridSeed", "7"}});
    ASSERT_TRUE(seeded);
    // Makes the jitters the same on each run of the test. The grid seed covers the place order
    // alone; the jitters come from the run's generator, which moves on between the two
    // presentations.
    srandom(1);
    const MEFDotSetInfo& a = present(*seeded);
    const MEFDotSetInfo& b = present(*seeded);
    EXPECT_EQ(placesOf(a), placesOf(b));
    // Both first elements sit on the same place, as the line above has shown, so a difference in x
    // can only come from the jitter.
    EXPECT_NE(a.sets[0].dotsList[0].x, b.sets[0].dotsList[0].x);

    // A key with an empty text and a key that is missing must both mean no seed. The casts give
    // the list one element type, which "" and nullptr would not have by themselves.
    for (const char* seed : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(seed ? "empty seed" : "no seed");
        Dictionary p;
        if (seed)
            p.setValue("GridSeed", seed);
        auto field = make(Array{mefRow("Dot")}, p);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->getGridSeed(&trial), -1);
        // Each call presents the field again and placesOf returns a copy, so two separate shuffles
        // are compared.
        EXPECT_NE(placesOf(present(*field)), placesOf(present(*field)));
    }
}

TEST_F(MEFIntervalTest, AShareOfTheGridNamingAVariableIsEvaluatedForEachTrial)
{
    run->setVariableWithFloatValue(QStringLiteral("[share]"), 30.0f);
    auto field = make(Array{mefRow("Dot", {{"NbElements", "50"}, {"PercentElements", "[share]"}})});
    ASSERT_TRUE(field);
    // The share is kept as a text with a factor that turns percent into elements. A capacity of
    // 100 makes that factor 1, so a share of 30 gives 30 elements.
    EXPECT_TRUE(field->getVariablesList().contains(QStringLiteral("([share])*1.000000")));
    EXPECT_EQ(present(*field).sets[0].dotCount(), 30u);
    run->setVariableWithFloatValue(QStringLiteral("[share]"), 45.0f);
    // The same field is presented again without being rebuilt, so the new value must be read at
    // presentation.
    EXPECT_EQ(present(*field).sets[0].dotCount(), 45u);

    // A disk whose size each trial sets, still 0 while the run is set up: the share is of the disk's
    // capacity all the same.
    run->setVariableWithFloatValue(QStringLiteral("[size]"), 0.0f);
    auto disk = make(Array{mefRow("Dot", {{"NbElements", "50"}, {"PercentElements", "[share]"}})},
                     Dictionary{{"GridType", "Cartesian Disk"}, {"GridNbSamples", "11"}, {"GridSize", "[size]"}});
    ASSERT_TRUE(disk);
    run->setVariableWithFloatValue(QStringLiteral("[size]"), 5.0f);
    run->setVariableWithFloatValue(QStringLiteral("[share]"), 50.0f);
    // The 100 pixels are the 5 degrees of this trial, though a disk's capacity is the same at
    // other sizes: 81 for 11 samples. Half of it is 40.5, which lroundf takes up to 41.
    const unsigned capacity = gridCapacity(MEFGridType::CartesianDisk, 11, 0, 100.0f);
    ASSERT_GT(capacity, 0u);
    EXPECT_EQ(present(*disk).sets[0].dotCount(), unsigned(lroundf(0.5f * float(capacity))));

    // A plain share is not a count: the plain count holds.
    auto plain = make(Array{mefRow("Dot", {{"NbElements", "50"}, {"PercentElements", "20"}})});
    ASSERT_TRUE(plain);
    // Had the 20 been used as a percentage of the 100 places, the set would have 20 elements.
    EXPECT_EQ(present(*plain).sets[0].dotCount(), 50u);
}

TEST_F(MEFIntervalTest, GlassPatternsTurnEachElementByTheAngleOfItsPlace)
{
    // A 2 x 2 grid one degree (20 pixels) wide: places at (+-10, +-10) pixels.
    auto field = make(Array{mefRow("Dot", {{"NbElements", "4"}, {"Distribution", "Glass Patterns"},
                                        {"CoherentRotation", "10"}, {"OrientationJitter", "-5"}})},
                      Dictionary{{"GridNbSamples", "2"}, {"GridSize", "1"}});
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    ASSERT_EQ(p.sets[0].dotCount(), 4u);
    // The shuffle decides which element gets which place, so the expected angle is worked out from
    // the element's own position, not from its index.
    for (const DOTElement& e : p.sets[0].dotsList) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
        EXPECT_NEAR(std::fabs(e.x), 10.0f, 1e-3f);
        const float angle = float(std::atan2(e.y, e.x) * 180.0 / std::numbers::pi);
        // The base orientation is the coherent rotation alone; the angle of the place and the
        // jitter go into orientation.
        EXPECT_NEAR(e.baseOrientation, 10.0f, 1e-4f);
        // A jitter below zero is a fixed turn, not a random one, which is why an exact value can
        // be expected. At (-10, 10) it is 10 + 135 - 5 = 140.
        EXPECT_NEAR(e.orientation, 10.0f + angle - 5.0f, 1e-3f);
        if (e.x > 0 && e.y > 0) {
            EXPECT_NEAR(e.orientation, 50.0f, 1e-3f);  // 45 degrees at (10, 10)
        }
    }
}

TEST_F(MEFIntervalTest, PerElementRotationIsEvaluatedAtEachPlaceInDegrees)
{
    run->setVariableWithFloatValue(QStringLiteral("[gain]"), 2.0f);
    // Mixes the element's own {x} and {y} with a variable of the run. The unequal factors 100 and
    // 2 would reveal swapped coordinates.
    auto field = make(Array{mefRow("Dot", {{"NbElements", "4"}, {"CoherentRotation", "{x}*100+{y}*[gain]"}})},
                      Dictionary{{"GridNbSamples", "2"}, {"GridSize", "1"}});
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    for (const DOTElement& e : p.sets[0].dotsList) {
        // Placement works in pixels but the formula in degrees: 10 pixels are 0.5 degrees, so the
        // element at (10, 10) gets 0.5 * 100 + 0.5 * 2 = 51.
        const float x = PixToDeg(e.x, thePsychDisplay);
        const float y = PixToDeg(e.y, thePsychDisplay);
        EXPECT_NEAR(e.orientation, x * 100.0f + y * 2.0f, 1e-3f) << e.x << "," << e.y;
    }
}

TEST_F(MEFIntervalTest, EachPresentationOwnsItsGrid)
{
    auto field = make(Array{mefRow("Dot", {{"LifetimeMode", "Shuffle Sync"}, {"Lifetime", "0.05"}})});
    ASSERT_TRUE(field);
    // Doesn't go through present, because the record itself is needed for the duplicate.
    records.push_back(field->ComputeStimulus(&trial));
    const GenericEvent kept = duplicateGenEvent(records.back());
    const MEFDotSetInfo* first = payloadOf<MEFDotSetInfo>(kept);
    // Frees the original and takes it off the list, so that TearDown doesn't free it again. From
    // here on the duplicate alone must keep the payload alive.
    freeGenEvent(records.back());
    records.pop_back();
    const MEFDotSetInfo& second = present(*field);
    // The first payload is still held while the second is made; two live arrays can't have the
    // same address, so the comparison is a real proof of separate grids.
    ASSERT_NE(first->gridArrayPosition, second.gridArrayPosition);
    ASSERT_NE(first->dotElementsList, nullptr);
    // The pool has one entry for each of the 100 places, not for each of the 50 elements.
    ASSERT_EQ(first->reshufflePool.size(), 100u);
    // The first presentation's places still name its own elements.
    for (const DOTElement& e : first->sets[0].dotsList)
        EXPECT_EQ(first->gridArrayPosition[e.gridIndex].element, &e);
    // kept is const, so a copy of it is handed over for release. The pointer first must not be
    // used after this.
    GenericEvent release = kept;
    freeGenEvent(release);
}

TEST_F(MEFIntervalTest, ReshufflingMovesElementsOverThePresentationsGridWithoutSharingAPlace)
{
    // Two sets of 40 on a 100-place grid, renewed together every 5 frames.
    auto field = make(Array{mefRow("A", {{"NbElements", "40"}, {"LifetimeMode", "Shuffle Sync"}, {"Lifetime", "0.0833"}}),
                            mefRow("B", {{"NbElements", "40"}, {"LifetimeMode", "Shuffle Sync"}, {"Lifetime", "0.0833"}})},
                      {}, shapes({"A", "B"}));
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    ASSERT_EQ(p.sets[0].lifetime, 5.0f);
    const std::vector<int> start = placesOf(p);
    // Five updates cover one whole lifetime. They work directly on the arrays of the payload,
    // which is why placesOf sees the result through the same reference.
    for (int frame = 0; frame < 5; ++frame)
        updateMEFDotSets(p.sets, p.count, 0.0f, p.dotElementsList, p.gridArrayPosition, p.nbGridPositions,
                         p.reshufflePool.data());
    const std::vector<int> moved = placesOf(p);
    EXPECT_NE(moved, start);
    EXPECT_EQ(std::set<int>(moved.begin(), moved.end()).size(), moved.size());
    // Now from the side of the grid: each occupied place must name an element that names it back.
    // Counting exactly 80 also shows that places left behind were cleared.
    int held = 0;
    for (int q = 0; q < p.nbGridPositions; ++q)
        if (const DOTElement* e = p.gridArrayPosition[q].element) {
            ++held;
            EXPECT_EQ(e->gridIndex, q);
        }
    EXPECT_EQ(held, 80);
}

TEST_F(MEFIntervalTest, AGridSizeThatVariesIsDrawnAtOneDegreeAndScaledFrameByFrame)
{
    auto field = make(Array{mefRow("Dot", {{"NbElements", "4"}})},
                      Dictionary{{"Duration", "0.1"}, {"GridNbSamples", "2"}, {"GridSize", "1+[TIME]*10"}});
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    EXPECT_FLOAT_EQ(field->getGridSizePix(), DegToPix(1.0f, thePsychDisplay));
    // 0.1 s are 6 frames, with one scale for each. As the grid is drawn at one degree, the scale
    // equals the size in degrees: frame 3 is at 3 / 60 s, so 1 + 0.05 * 10 = 1.5.
    ASSERT_EQ(p.gridScale.size(), 6u);
    EXPECT_EQ(p.nbframes, 6u);
    EXPECT_NEAR(p.gridScale[0], 1.0f, 1e-4f);
    EXPECT_NEAR(p.gridScale[3], 1.5f, 1e-3f);
    EXPECT_NEAR(std::fabs(p.gridArrayPosition[0].x), DegToPix(1.0f, thePsychDisplay) / 2.0f, 1e-3f);
}

TEST_F(MEFIntervalTest, TheGridIsBuiltAtTheSizeItsCapacityIsCountedFor)
{
    // Sizes that fall between whole pixels: the grid spans the size asked, and a disk holds every
    // element its capacity promised (its places on the rim are counted and built alike).
    struct Case {
        const char* type;
        const char* samples;
        const char* size;  // degrees
        float pixelsPerDegree;
    };
    // In pixels the sizes are 26, 200.6 and 20.5. Rounding 200.6 to 201 would shift the edge by
    // 0.2 pixels, well over the tolerance at the end.
    const Case cases[] = {
        {"Cartesian Disk", "11", "1.3", 20.0f},
        {"Cartesian", "10", "10.03", 20.0f},
        {"Cartesian", "2", "1+[TIME]*10", 20.5f},  // drawn at one degree, scaled frame by frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.samples << " " << c.size);
        // Must come before make, so that the field is built and presented with the same scale.
        test::RunDisplay::setPixelsPerDegree(c.pixelsPerDegree);
        log.clear();
        // 1000 elements exceed each capacity here, so every valid place has to be filled and a
        // mismatch between counting and building would leave an element without a place.
        auto field = make(Array{mefRow("Dot", {{"NbElements", "1000"}})},
                          Dictionary{{"Duration", "0.1"},
                                     {"GridType", c.type},
                                     {"GridNbSamples", c.samples},
                                     {"GridSize", c.size}});
        ASSERT_TRUE(field);
        const MEFDotSetInfo& p = present(*field);
        ASSERT_EQ(p.sets[0].dotCount(), field->getGridCapacity());
        for (const DOTElement& e : p.sets[0].dotsList) {
            ASSERT_GE(e.gridIndex, 0);
            EXPECT_TRUE(p.gridArrayPosition[e.gridIndex].valid);
        }
        EXPECT_FALSE(log.contains("invalid position"));
        // The outermost valid place gives half the width of the grid. This works for the disk too,
        // because its points on the x axis lie on the rim.
        float halfSpan = 0.0f;
        for (int q = 0; q < p.nbGridPositions; ++q)
            if (p.gridArrayPosition[q].valid)
                halfSpan = std::max(halfSpan, std::fabs(p.gridArrayPosition[q].x));
        EXPECT_NEAR(halfSpan, field->getGridSizePix() / 2.0f, 1e-3f);
    }
}

TEST_F(MEFIntervalTest, ATrialWithoutFramesLeavesLaterTrialsVaryingInTime)
{
    run->setVariableWithFloatValue(QStringLiteral("[dur]"), 0.0f);
    auto field = make(Array{mefRow("Dot", {{"NbElements", "4"}})},
                      Dictionary{{"Duration", "[dur]"},
                                 {"GridNbSamples", "2"},
                                 {"TextureOrientation", "[TIME]*100"},
                                 {"TextureScaling", "1+[TIME]"},
                                 {"PositionXR", "[TIME]"},
                                 {"GridSize", "1+[TIME]*10"}});
    ASSERT_TRUE(field);
    // A duration of 0 still gives one frame. Presenting it first is the point of the test: the
    // single frame must not turn the varying parameters of this field into constants for later
    // trials.
    EXPECT_EQ(present(*field).nbframes, 1u);
    run->setVariableWithFloatValue(QStringLiteral("[dur]"), 0.1f);
    const MEFDotSetInfo& p = present(*field);
    EXPECT_EQ(p.nbframes, 6u);
    // Holds references to the payload's arrays, so p must stay alive while the table is in use.
    const struct {
        const char* key;
        const std::vector<float>& samples;
    } arrays[] = {{"TextureOrientation", p.orientation}, {"TextureScaling", p.scaling}, {"PositionXR", p.x},
                  {"GridSize", p.gridScale}};
    for (const auto& a : arrays)
        EXPECT_EQ(a.samples.size(), 6u) << a.key;
    ASSERT_FALSE(p.orientation.empty());
    // The last of 6 samples is at 5 / 60 s, which gives 100 * 5 / 60, about 8.33 degrees.
    EXPECT_NEAR(p.orientation.back(), 100.0f * 5.0f / 60.0f, 1e-3f);
}

TEST_F(MEFIntervalTest, AGridOfNoKnownTypeHoldsNoElements)
{
    // An unknown grid type doesn't stop the field from being made. Its capacity is 0, so the 5
    // elements are cut to none, and code that reads the payload has to accept a null grid array.
    auto field = make(Array{mefRow("Dot", {{"NbElements", "5"}})}, Dictionary{{"GridType", "Hexagonal"}});
    ASSERT_TRUE(field);
    const MEFDotSetInfo& p = present(*field);
    EXPECT_EQ(p.sets[0].dotCount(), 0u);
    EXPECT_TRUE(log.contains("Warning in MEF Event 'Field': an overflow in number of dots (5) occurred but was fixed (0)"));
    EXPECT_EQ(p.gridArrayPosition, nullptr);
}

TEST_F(MEFIntervalTest, TheConsoleDumpDescribesTheGridAndEachSet)
{
    auto field = make(Array{mefRow("Dot", {{"SpatialJitter", "0.5"}, {"SpatialJitterType", "Gaussian"},
                                        {"Lifetime", "0.5"}, {"LifetimeMode", "Shuffle Async"}})},
                      Dictionary{{"PositionXR", "1"}, {"PositionYTheta", "2"}});
    ASSERT_TRUE(field);
    // Drops what making the field has logged, so that the lines checked come from the dump.
    log.clear();
    field->NSLog();
    // The pixel values are worked out through the display, as the expected texts must follow its
    // scale.
    const auto pixels = [](float degrees) { return double(DegToPix(degrees, thePsychDisplay)); };
    EXPECT_TRUE(log.lines().contains(
        QString::asprintf("\t\tCartesian Grid: 10 x 10 with side of 10.000000 deg (%f pixels)", pixels(10.0f))));
    EXPECT_TRUE(log.lines().contains(QString::asprintf("\t\txpos,ypos: [%f,%f] pixels, [1.000000,2.000000] deg",
                                                       pixels(1.0f), pixels(2.0f))));
    // The leading tabs are part of the text compared and mark the level: one for the event, two
    // for a set, three for its values. The row gives no orientation jitter, so that line shows 0
    // with the uniform distribution, and 0.5 s appear as 30 frames.
    for (const char* line : {"\tMEF Interval Event: 1 Stimulus Sets", "\t\tMEF Set #0", "\t\t\tNb Dots: 50",
                             "\t\t\tSpatial Jitter (Gaussian distribution): 0.500000",
                             "\t\t\tOrientation Jitter (Uniform distribution): 0.000000",
                             "\t\t\tLifetime: 30 frames, 0.500000 secs",
                             "\t\t\tPresentation mode: Asynchronous Field Reshuffling",
                             "\t\t\tDynamic (time-varying elements only): Asynchronous"})
        EXPECT_TRUE(log.lines().contains(QString::fromLatin1(line))) << line;
}

}  // namespace
}  // namespace tp
