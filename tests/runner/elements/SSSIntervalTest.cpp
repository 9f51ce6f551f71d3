// The sampled-shape stimulus set without a window: rows with their coordinate texts, the sets of a
// presentation placed along their shapes, mixing and overlap through the rows, the refusals and
// the console. The children are shape stand-ins, drawn from their own records.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/SSSInterval.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <set>
#include <utility>

namespace tp {
namespace {

// Builds sampled-shape intervals from rows whose coordinates are texts in the sample index {i},
// presents them and checks where the elements land. sssRow makes a row with its nested
// coordinates, and the fixture's make adds a shape child named after each row and calls
// SSSInterval::createEvent. present then goes through Start, which leaves the record in the
// trial's list, where record and payload read it. Most position checks rest on one circle of 36
// samples, 10 degrees apart, which sampleOf turns back from a place into its index.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// With {i} from 0 to 35 these give a radius of 5 visual degrees; sample 9, for example, lies at 90
// degrees, at (0, 5). sampleOf counts on the 36 steps, so the two must change together.
const char* const kCircleX = "5*cos(2*pi*{i}/36)";
const char* const kCircleY = "5*sin(2*pi*{i}/36)";

Dictionary sssRow(const char* name, std::initializer_list<std::pair<const char*, const char*>> changes,
               std::initializer_list<std::pair<const char*, const char*>> coordinates = {})
{
    // The coordinates are a dictionary of their own inside the row, which is why they have a
    // separate argument: a position key passed in changes would land beside them, not in them.
    // They are completed before the row is built around them.
    Dictionary d{{"PositionCoordinates", "Cartesian"}, {"PositionXR", kCircleX}, {"PositionYTheta", kCircleY}};
    for (const auto& [key, value] : coordinates)
        d.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    Dictionary r{{"StimulusName", name},          {"NbElements", "36"},       {"SpatialJitter", "0"},
                 {"OrientationJitter", "0"},      {"Lifetime", "infinity"},   {"LifetimeMode", "On-Off Async"},
                 {"DynamicMode", "Async Dyn"},    {"CoherentRotation", "0"}, {"Distribution", "Analytical"},
                 {"DistributionCoordinates", d}};
    for (const auto& [key, value] : changes)
        r.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    return r;
}

// The sample index of an element on a circle of 36, from its angle.
int sampleOf(const DOTElement& e)
{
    // atan2 gives -180 to 180, which adding 360 and taking the remainder turns into 0 to 360.
    // Rounding accepts small pixel errors, and the last % 36 closes the circle: -0.1 degree
    // becomes 359.9, rounds to 36 and is sample 0.
    const double angle = std::atan2(double(e.y), double(e.x)) * kDegrees;
    return int(std::lround(std::fmod(angle + 360.0, 360.0) / 10.0)) % 36;
}

class SSSIntervalTest : public ::testing::Test {
protected:
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }
    // Empties the trial's list while the display and the run still exist, since the members are
    // destroyed only after TearDown.
    void TearDown() override { trial.ResetGenEventsList(1); }

    // An interval over shape children named by the rows, in row order, plus any extra children.
    std::unique_ptr<RunEvent> make(const Array& rows, EventList extra = {})
    {
        // One child for each row, in the same order, with the extra ones last. The order matters
        // to the tests in which a refused row stops the children after it.
        EventList children;
        for (const Value& r : rows)
            children.push_back(std::make_unique<test::StandInEvent>(
                EventType::Shape, r.toDictionary().stringValue(QStringLiteral("StimulusName"))));
        for (auto& c : extra)
            children.push_back(std::move(c));
        Dictionary p{{"Duration", "1"}, {"ElementList", rows}};
        auto creation = test::groupRecord(p, "Multi-Elements", "Shape", std::move(children), run.get());
        return SSSInterval::createEvent(creation);
    }

    // One presentation through Start: its report entry; the record stays in the trial's list.
    Dictionary present(RunEvent& interval)
    {
        // The list is emptied first, so that entry 0, which record and payload read, is the latest
        // presentation. References taken from an earlier one should not be used after this.
        trial.ResetGenEventsList(1);
        trial.setOnset(0.0f);
        // Start may return no report; the caller then gets an empty dictionary.
        return interval.Start(&trial).value_or(Dictionary{});
    }
    const GenericEvent& record() { return trial.getGenEventsList()[0]; }
    const MEFDotSetInfo& payload() { return *payloadOf<MEFDotSetInfo>(record()); }

    float pix(float degrees) const { return DegToPix(degrees, thePsychDisplay); }

    test::RunDisplay display;
    LogCapture log;
    std::unique_ptr<Experiment> run = std::make_unique<Experiment>();
    stimulusTrial trial;
};

TEST_F(SSSIntervalTest, CirclesOfThirtySixAreSampledInCartesianAndPolarCoordinates)
{
    // The same circle is written twice, by cosine and sine and as radius 5 with angle 10*{i}, so
    // both coordinate systems must give the same places. The third row is a short straight line
    // with a constant y.
    auto interval = make(Array{sssRow("Cartesian", {}),
                               sssRow("Polar", {}, {{"PositionCoordinates", "Polar"}, {"PositionXR", "5"},
                                                 {"PositionYTheta", "10*{i}"}}),
                               sssRow("Line", {{"NbElements", "4"}}, {{"PositionXR", "{i}"}, {"PositionYTheta", "2"}})});
    ASSERT_TRUE(interval);
    const Dictionary report = present(*interval);
    ASSERT_EQ(trial.getGenEventsListNumber(), 1u);
    EXPECT_EQ(record().eventype, EventType::SampledShapeField);
    const MEFDotSetInfo& p = payload();
    ASSERT_EQ(p.count, 3u);
    // The places are in each set's own list, so the grid fields of the payload stay unset.
    EXPECT_EQ(p.gridArrayPosition, nullptr);
    EXPECT_EQ(p.dotElementsList, nullptr);
    EXPECT_EQ(p.nbGridPositions, 0);
    EXPECT_TRUE(p.gridScale.empty());
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        const double a = i * std::numbers::pi / 18.0;
        const DOTElement& c = p.sets[0].dotsList[i];
        EXPECT_NEAR(c.x, pix(float(5.0 * std::cos(a))), 1e-2);
        EXPECT_NEAR(c.y, pix(float(5.0 * std::sin(a))), 1e-2);
        const DOTElement& polar = p.sets[1].dotsList[i];
        EXPECT_NEAR(polar.x, pix(5.0f) * std::cos(a), 1e-2);
        EXPECT_NEAR(polar.y, pix(5.0f) * std::sin(a), 1e-2);
        // Also shows that sampleOf inverts the circle, which the mixing test depends on.
        EXPECT_EQ(sampleOf(c), i);
        EXPECT_EQ(sampleOf(polar), i);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.sets[2].dotsList[i].x, pix(float(i)), 1e-2);
        EXPECT_NEAR(p.sets[2].dotsList[i].y, pix(2.0f), 1e-2);
    }
    // The report's values are those of the last row, the line: y of 2 and 4 elements, not the 36
    // of the circles.
    EXPECT_FLOAT_EQ(report.floatValue("Dot YTHETA Position"), 2.0f);
    EXPECT_FLOAT_EQ(report.floatValue("NbElements"), 4.0f);
    EXPECT_TRUE(log.contains("SSS Elements Shown: 76/76"));
}

TEST_F(SSSIntervalTest, RotationTextsReadTheShapeDirectionThePlaceAndTheRunVariables)
{
    // {theta} is the angle of the element's place, 10k on this circle, while {k} is the direction
    // of the shape there, the tangent at 10k + 90. The last row uses a run variable and so must
    // change from trial to trial.
    auto interval = make(Array{sssRow("Tangent", {{"CoherentRotation", "{k}"}}),
                               sssRow("Angle", {{"CoherentRotation", "{theta}"}}),
                               sssRow("Alone", {{"NbElements", "1"}, {"CoherentRotation", "{k}+5"}}),
                               sssRow("Trial", {{"NbElements", "3"}, {"CoherentRotation", "[TRIAL]*{i}"}})});
    ASSERT_TRUE(interval);
    for (int t = 1; t <= 2; ++t) {
        SCOPED_TRACE(t);
        // The same interval is presented for both trials, so the texts have to be evaluated at
        // each presentation: element 2 has orientation 2 in trial 1 and 4 in trial 2.
        run->setTrialWith(t);
        present(*interval);
        const MEFDotSetInfo& p = payload();
        // Leaves out elements 0 and 35, the two ends of the sample list.
        for (int k = 1; k < 35; ++k) {
            // remainder brings the difference into -180 to 180, so angles a whole turn apart count
            // as equal: for k = 34 the expected 430 also matches 70.
            EXPECT_NEAR(std::remainder(p.sets[0].dotsList[k].orientation - (10.0 * k + 90.0), 360.0), 0.0, 0.05) << k;
            EXPECT_NEAR(std::remainder(p.sets[1].dotsList[k].orientation - 10.0 * k, 360.0), 0.0, 0.05) << k;
        }
        EXPECT_FLOAT_EQ(p.sets[2].dotsList[0].orientation, 5.0f) << "a single element has direction 0";
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(p.sets[3].dotsList[k].orientation, float(t * k));
    }
}

TEST_F(SSSIntervalTest, MixedRowsShareTheSamplesOfTheirShape)
{
    // Both rows have the same coordinate texts, and their counts add up to the 36 samples of one
    // circle: 12 + 24.
    auto interval = make(Array{sssRow("Few", {{"NbElements", "12"}, {"Distribution", "Analytical with mixing"}}),
                               sssRow("Many", {{"NbElements", "24"}, {"Distribution", "Analytical with mixing"}})});
    ASSERT_TRUE(interval);
    present(*interval);
    const MEFDotSetInfo& p = payload();
    // A multiset keeps repeats, so a sample given to both rows would show as a count of 2 and
    // another as 0.
    std::multiset<int> samples;
    for (int s = 0; s < 2; ++s)
        for (const DOTElement& e : p.sets[s].dotsList)
            samples.insert(sampleOf(e));
    ASSERT_EQ(samples.size(), 36u);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(samples.count(i), 1u) << i;
}

TEST_F(SSSIntervalTest, OverlapInDegreesHidesTheRepeatedSamples)
{
    // 36 elements on 30 samples about 38 px apart; an overlap of 0.2 degree (7 px) hides the six
    // repeats.
    auto interval = make(Array{sssRow("Dense", {}, {{"PositionXR", "5*cos(2*pi*({i}%30)/30)"},
                                                 {"PositionYTheta", "5*sin(2*pi*({i}%30)/30)"},
                                                 {"Overlap", "0.2"}})});
    ASSERT_TRUE(interval);
    present(*interval);
    EXPECT_TRUE(log.contains("SSS Elements Shown: 30/36"));
    const MEFDotSetInfo& p = payload();
    // Of two elements at one place the earlier stays visible and the later is hidden.
    for (int k = 0; k < 36; ++k)
        EXPECT_EQ(bool(p.sets[0].dotsList[k].visible), k < 30) << k;
}

TEST_F(SSSIntervalTest, RowsWithoutTheSampleIndexStopTheLaterChildren)
{
    // The middle row asks for 36 elements at one constant place. It is refused, and the valid row
    // behind it is dropped as well.
    auto interval = make(Array{sssRow("Circle", {}), sssRow("Fixed", {}, {{"PositionXR", "1"}, {"PositionYTheta", "2"}}),
                               sssRow("Later", {})});
    ASSERT_TRUE(interval);
    EXPECT_TRUE(log.contains("Error in SSS Event 'Shape': coordinates of stimulus event of type 'Fixed' should be "
                             "defined using the {i} variable!"));
    EXPECT_EQ(static_cast<SSSInterval&>(*interval).getNbSets(), 1u) << "the child after the refused one is not used";

    log.clear();
    run = std::make_unique<Experiment>();
    // With the refused row first there is no set at all, so no event is made.
    EXPECT_FALSE(make(Array{sssRow("Fixed", {}, {{"PositionXR", "1"}, {"PositionYTheta", "2"}})}));
    EXPECT_TRUE(log.contains("Error in SSS Event 'Shape': no valid stimulus!"));

    log.clear();
    run = std::make_unique<Experiment>();
    EventList text;
    text.push_back(std::make_unique<test::StandInEvent>(EventType::Text, QStringLiteral("Words")));
    // An unsupported child is only skipped, and an unknown lifetime mode is logged and replaced by
    // the asynchronous one, so the interval is still made.
    auto skipping = make(Array{sssRow("Circle", {{"LifetimeMode", "Shuffle Sync"}, {"Lifetime", "0.1"}})},
                         std::move(text));
    ASSERT_TRUE(skipping);
    EXPECT_TRUE(log.contains("not supported in SSS, event will be skipped!"));
    EXPECT_TRUE(log.contains("UNKNOWN LIFETIME MODE: Shuffle Sync"));
    EXPECT_EQ(static_cast<SSSInterval&>(*skipping).getSetList()[0].lifetimemode, ElementLifetimeMode::OnOffAsync);
}

TEST_F(SSSIntervalTest, NegativeCountsAreAnErrorAndNoElement)
{
    auto interval = make(Array{sssRow("Circle", {{"NbElements", "-3"}})});
    ASSERT_TRUE(interval);
    // The interval is created despite the count; the error is looked for after a presentation,
    // whose set then has no elements.
    present(*interval);
    EXPECT_TRUE(log.contains("Error in SSS Event 'Shape': one of the sets has an invalid number of elements (<0)!"));
    EXPECT_EQ(payload().sets[0].dotCount(), 0u);
    EXPECT_TRUE(log.contains("SSS Elements Shown: 0/0"));
}

TEST_F(SSSIntervalTest, ConsoleDumpShowsTheSetsAndTheirCoordinates)
{
    auto interval = make(Array{sssRow("Circle", {{"Distribution", "Analytical with mixing"}}),
                               sssRow("Polar", {}, {{"PositionCoordinates", "Polar"}, {"PositionXR", "5"},
                                                 {"PositionYTheta", "10*{i}"}})});
    ASSERT_TRUE(interval);
    // Only what the dump writes may satisfy the checks below.
    log.clear();
    interval->NSLog();
    for (const char* line : {"\tSSS Interval Event: 2 Stimulus Sets", "\t\tSSS Set #0", "\t\t\tNb Dots: 36",
                             "\t\tAnalytical distribution with mixing", "\t\tx,y: [5*cos(2*pi*I/36),5*sin(2*pi*I/36)]",
                             "\t\tSSS Set #1", "\t\tAnalytical distribution", "\t\t\tUnlimited Lifetime"})
        EXPECT_TRUE(log.lines().contains(QString::fromLatin1(line))) << line;
    EXPECT_FALSE(log.contains("r,theta")) << "one plain coordinate beside a text: no coordinate line";
}

}  // namespace
}  // namespace tp
