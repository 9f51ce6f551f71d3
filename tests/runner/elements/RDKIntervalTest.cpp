// The random-dot kinematogram without a window: its rows read into set parameters, the sets of a
// presentation (density, hole, coherence, lifetimes), its errors and warnings, and the payload that
// owns each presentation's sets. The children are shape stand-ins, so no texture is made.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/elements/RDKDotMotion.h"
#include "runner/elements/RDKInterval.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

Dictionary rdkRow(std::initializer_list<std::pair<const char*, const char*>> changes)
{
    Dictionary r{{"StimulusName", "Dot"},         {"Duration", "1.000"},       {"Lifetime", "infinity"},
                 {"LifetimeMode", "On-Off Async"}, {"DynamicMode", "Async Dyn"}, {"DotsNumber", "50"},
                 {"CoherenceLevel", "50"},         {"DotSpeed", "1.0"},         {"CoherentDirection", "0."},
                 {"MotionType", "Uniform"},        {"ZoneShape", "Disk"},       {"ZoneSize", "5."},
                 {"ZoneHoleSize", "0."},           {"PositionXR", "0."},        {"PositionYTheta", "0."},
                 {"PositionCoordinates", "Cartesian"}};
    // Applied after the defaults, so a given key replaces its default. Values are read as UTF-8
    // because one lifetime is written with the infinity sign; the keys are plain Latin-1.
    for (const auto& [key, value] : changes)
        r.setValue(QString::fromLatin1(key), QString::fromUtf8(value));
    return r;
}

class RDKIntervalTest : public ::testing::Test {
protected:
    // At 60 frames a second a lifetime of 0.5 s becomes 30 frames, the number the lifetime cases
    // expect.
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }

    // An interval of one row over the children given (a shape named "Dot" when none).
    std::unique_ptr<RunEvent> make(const Dictionary& r, EventList children = {})
    {
        // Children and rows are matched by name, so the default child is called "Dot" like the
        // StimulusName of rdkRow. An empty list means this default: a test cannot ask for an
        // interval without children.
        if (children.empty())
            children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, QStringLiteral("Dot")));
        Dictionary p{{"Duration", "1"}, {"ElementList", Array{r}}};
        // The record gets the run as a plain pointer while the fixture keeps ownership. The loops
        // therefore call freshRun before make, and each interval ends with its iteration, before
        // the next run replaces its own.
        auto creation = test::groupRecord(p, "Multi-Elements", "Dots", std::move(children), run.get());
        return RDKInterval::createEvent(creation);
    }

    // The first set of one presentation; the record is released by the fixture.
    const RDKDotsSet& present(RunEvent& interval)
    {
        // The record is stored before its payload is read, so the returned reference belongs to a
        // record that the fixture holds. It is good until that record is freed, also when later
        // presentations make the list grow.
        records.push_back(interval.ComputeStimulus(&trial));
        const auto* payload = payloadOf<RDKDotSetInfo>(records.back());
        return payload->sets[0];
    }

    void TearDown() override
    {
        // Each record still listed is freed once here. A test that frees one itself has to take it
        // off the list too, or it would be freed twice.
        for (GenericEvent& record : records)
            freeGenEvent(record);
    }

    // Declared first, so it is built before the run and the trial and destroyed after them.
    test::RunDisplay display;
    LogCapture log;
    // A new run for each case: the run log counts a repeated message instead of writing it again.
    void freshRun() { run = std::make_unique<Experiment>(); }

    std::unique_ptr<Experiment> run = std::make_unique<Experiment>();
    stimulusTrial trial;
    std::vector<GenericEvent> records;
};

TEST_F(RDKIntervalTest, DensityOfTheHoleAndCoherenceGiveTheDotsAndTheirRoles)
{
    struct Case {
        const char* hole;
        const char* coherence;
        std::uint32_t dots;
        float coherenceValue;
        bool clampWarning;
    };
    // The hole raises the count so that the density over the whole aperture stays that of the row:
    // 4² / (4² - 2²) of 50 is 66.67, rounded to 67. The same ratio holds for a disk, where pi
    // cancels out. Coherence is held to 0 to 100, with a warning only when it had to be changed.
    const Case cases[] = {
        {"2", "50", 67, 50.0f, false},  // 50 x 16 / 12
        {"0.", "50", 50, 50.0f, false},
        {"0.", "150", 50, 100.0f, true},
        {"0.", "-5", 50, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hole " << c.hole << " coherence " << c.coherence);
        freshRun();
        // Without this the warning of the 150 case would still be in the log and would satisfy the
        // -5 case.
        log.clear();
        auto interval = make(rdkRow({{"ZoneSize", "4"}, {"ZoneHoleSize", c.hole}, {"CoherenceLevel", c.coherence}}));
        ASSERT_TRUE(interval);
        const RDKDotsSet& set = present(*interval);
        EXPECT_EQ(set.dotsList.size(), c.dots);
        EXPECT_EQ(set.nbdots, c.dots);
        EXPECT_FLOAT_EQ(set.motion.coherenceValue, c.coherenceValue);
        EXPECT_EQ(log.contains("an invalid coherence level has been detected"), c.clampWarning);
    }
}

TEST_F(RDKIntervalTest, FirstDotsOfTheListAreTheSignalDots)
{
    // The hole gives 67 dots, and half of them is 33.5, cut to 33 signal dots. With direction 0
    // these move along x only, and in a square a dot that leaves comes back on the other side with
    // its y unchanged.
    auto interval = make(rdkRow({{"ZoneSize", "4"}, {"ZoneHoleSize", "2"}, {"DotSpeed", "6"}, {"ZoneShape", "Square"}}));
    ASSERT_TRUE(interval);
    // A copy, because the update moves the dots in place and the presented set is const.
    RDKDotsSet set = present(*interval);
    std::vector<DOTElement> before = set.dotsList;
    updateRDKDotSets(&set, 1, 1.0f / 60.0f, 0);
    int signal = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const float dx = set.dotsList[i].x - before[i].x;
        const float dy = set.dotsList[i].y - before[i].y;
        const bool alongSignal = std::fabs(dx - before[i].step) < 1e-3f && std::fabs(dy) < 1e-3f;
        // A wrapped dot jumps back by the aperture size, so its dx is not its step; it is
        // recognised by being hidden on that frame with y kept.
        const bool wrapped = set.dotsList[i].hidden && std::fabs(dy) < 1e-3f;
        if (i < 33) {
            EXPECT_TRUE(alongSignal || wrapped) << i;
        }
        signal += alongSignal ? 1 : 0;
    }
    // The places are random, so some signal dots may wrap on this very frame; the bound leaves
    // room for three of the 33. Noise dots that happen to move along the signal can only raise the
    // count.
    EXPECT_GE(signal, 30);
}

TEST_F(RDKIntervalTest, PlacesAreWholePixelsInsideTheApertureAndHiddenInTheHole)
{
    auto interval = make(rdkRow({{"ZoneShape", "Square"}, {"ZoneSize", "4"}, {"ZoneHoleSize", "2"}}));
    ASSERT_TRUE(interval);
    const RDKDotsSet& set = present(*interval);
    const int H = set.motion.halfZone;
    const int h = set.motion.halfHole;
    ASSERT_GT(H, h);
    for (const DOTElement& dot : set.dotsList) {
        // Places run from -H up to but not including H, so a dot can lie on the low edge and never
        // on the high one.
        EXPECT_GE(dot.x, float(-H));
        EXPECT_LT(dot.x, float(H));
        EXPECT_EQ(dot.x, std::floor(dot.x));
        const bool inHole = std::fabs(dot.x) <= float(h) && std::fabs(dot.y) <= float(h);
        // Both borders count as outside the visible ring: a dot at exactly h from the centre on
        // its larger axis is hidden, and so is one at exactly -H.
        EXPECT_EQ(bool(dot.hidden), inHole || std::fabs(dot.x) >= float(H) || std::fabs(dot.y) >= float(H));
    }
}

TEST_F(RDKIntervalTest, LifetimesAreFramesAndSynchronousDotsStartTogether)
{
    struct Case {
        const char* lifetime;
        const char* mode;
        int frames;
    };
    // Seconds become frames at 60 a second: 0.5 gives 30. Unlimited is -1, whether written as the
    // word in any case or as the sign, and 0 stays 0, a dot that is never drawn.
    const Case cases[] = {
        {"InFiNiTy", "On-Off Sync", -1},
        {"∞", "On-Off Sync", -1},
        {"0.5", "On-Off Sync", 30},
        {"0.5", "On-Off Async", 30},
        {"0", "On-Off Sync", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifetime);
        auto interval = make(rdkRow({{"Lifetime", c.lifetime}, {"LifetimeMode", c.mode}}));
        ASSERT_TRUE(interval);
        const RDKDotsSet& set = present(*interval);
        EXPECT_EQ(set.motion.lifetimeFrames, c.frames);
        bool allHidden = true;
        for (const DOTElement& dot : set.dotsList) {
            // Synchronous dots all start at the last age, 30 - 1 = 29, so they are renewed
            // together on the first update. Asynchronous ones start anywhere from 0 to 29.
            if (c.frames > 0 && QLatin1String(c.mode) == QLatin1String("On-Off Sync")) {
                EXPECT_EQ(dot.lifetime, 29u);
            }
            if (c.frames > 0) {
                EXPECT_LT(dot.lifetime, 30u);
            }
            allHidden = allHidden && dot.hidden;
        }
        // These rows have no hole, so only a lifetime of 0 may hide the whole set; the other cases
        // need at least one dot shown.
        EXPECT_EQ(allHidden, c.frames == 0);
    }
}

TEST_F(RDKIntervalTest, SetErrorsAreReportedAndLeaveTheSetSound)
{
    struct Case {
        Dictionary r;
        const char* message;
        std::size_t dots;  // SIZE_MAX: not checked
    };
    // A hole of 6 in a size of 5 is dropped and the 50 dots are kept as without a hole. A size of
    // 0 equals its hole of 0, so it gives the same message, but there is no area to fill.
    const Case cases[] = {
        {rdkRow({{"ZoneSize", "5"}, {"ZoneHoleSize", "6"}}), "the hole size is larger than or equal to the overall size!",
         50},
        // No aperture: no dots, never a division by its size.
        {rdkRow({{"ZoneSize", "0"}}), "the hole size is larger than or equal to the overall size!", 0},
        {rdkRow({{"DotsNumber", "-3"}}), "one of the sets has an invalid number of elements (<0)!", 0},
        {rdkRow({{"PositionXR", "L=2"}}), "Stereo format 'L=2' specified for X Position while experiment rendering mode "
                                       "not set to 'Stereo'",
         SIZE_MAX},
        {rdkRow({{"PositionXR", "0:2(1)"}}), "time-varying expression for the position of RDK area is not supported yet!",
         SIZE_MAX},
        {rdkRow({{"PositionYTheta", "0:2(1)"}}), "time-varying expression for the position of RDK area is not supported yet!",
         SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Neighbouring cases expect the same text. Within one run the second would only be
        // counted, not written, and the cleared log would not contain it.
        freshRun();
        log.clear();
        auto interval = make(c.r);
        // These errors do not refuse the event: an interval is still made and presented, and the
        // log is read only after both steps.
        ASSERT_TRUE(interval);
        const RDKDotsSet& set = present(*interval);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.message))) << log.lines().join('\n').toStdString();
        if (c.dots != SIZE_MAX) {
            EXPECT_EQ(set.dotsList.size(), c.dots);
        }
        // Holds for every case: the invalid hole of 6 is set to 0 and the other rows had none.
        EXPECT_FLOAT_EQ(set.motion.zoneHoleSizeValue, 0.0f);
    }
}

TEST_F(RDKIntervalTest, UnsupportedAndUnnamedChildrenAreSkipped)
{
    // One child of each kind: a type that cannot be used, a shape with a row, and a shape whose
    // name no row has. Only the second becomes a set.
    EventList children;
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Text, QStringLiteral("Words")));
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, QStringLiteral("Dot")));
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, QStringLiteral("Renamed")));
    auto interval = make(rdkRow({}), std::move(children));
    ASSERT_TRUE(interval);
    EXPECT_EQ(static_cast<RDKInterval&>(*interval).getNbSets(), 1u);
    EXPECT_TRUE(log.contains("Warning in RDK Event 'Dots': stimulus event of type"));
    EXPECT_TRUE(log.contains("Warning in RDK Event 'Dots': stimulus event named 'Renamed' cannot be found"));

    EventList onlyText;
    // The name matches the row but the type does not, so no set is left and createEvent returns
    // null.
    onlyText.push_back(std::make_unique<test::StandInEvent>(EventType::Text, QStringLiteral("Dot")));
    EXPECT_FALSE(make(rdkRow({}), std::move(onlyText)));
    EXPECT_TRUE(log.contains("Error in RDK Event 'Dots': no valid stimulus!"));
}

TEST_F(RDKIntervalTest, RowWordsBecomeCodes)
{
    // Speed holds an element variable and is therefore marked as specific to each dot, while
    // "Inward" is a word with a fixed code, -1, and leaves no direction expression behind.
    auto interval = make(rdkRow({{"MotionType", "Radial"}, {"CoherentDirection", "Inward"}, {"ZoneShape", "Square"},
                              {"PositionCoordinates", "Polar"}, {"PositionXR", "2"}, {"PositionYTheta", "90"},
                              {"DotSpeed", "{x}+1"}, {"LifetimeMode", "Sometimes"}}));
    ASSERT_TRUE(interval);
    const RDKSetParameters& b = static_cast<RDKInterval&>(*interval).getSetList().front();
    EXPECT_EQ(b.motiontype, DotMotionType::Radial);
    EXPECT_EQ(b.zoneshape, DotZoneShape::Square);
    EXPECT_EQ(b.zonecoordinates, 2);
    EXPECT_FLOAT_EQ(b.direction.value.FLOAT, -1.0f);
    EXPECT_FALSE(b.DIRECTION);
    EXPECT_TRUE(b.dotSpecificSpeed);
    EXPECT_EQ(b.lifetimemode, 0);
    EXPECT_TRUE(log.contains("UNKNOWN LIFETIME MODE: Sometimes"));

    const RDKDotsSet& set = present(*interval);
    EXPECT_TRUE(set.motion.inward);
    EXPECT_NEAR(set.x, 0.0f, 0.01f);  // two degrees straight up
    EXPECT_GT(set.y, 0.0f);
    // Inward motion is a negative step along the outward direction. The speed text, with {x} read
    // as 0, gives 1, so the sign comes from "Inward" and not from the text.
    for (const DOTElement& dot : set.dotsList)
        EXPECT_LT(dot.step, 0.0f);
}

// Each presentation's payload owns its sets: a second presentation (the other interval of a
// two-interval trial) leaves the first one's dots as they were.
TEST_F(RDKIntervalTest, EachPresentationOwnsItsSets)
{
    auto interval = make(rdkRow({}));
    ASSERT_TRUE(interval);
    const RDKDotsSet& first = present(*interval);
    // Kept by value, so the dots can be compared with what they were before the second
    // presentation.
    const std::vector<DOTElement> firstDots = first.dotsList;
    const RDKDotsSet& second = present(*interval);
    EXPECT_NE(&first, &second);
    ASSERT_EQ(first.dotsList.size(), firstDots.size());
    for (std::size_t i = 0; i < firstDots.size(); ++i)
        EXPECT_EQ(first.dotsList[i].x, firstDots[i].x);

    // The copy is made before the original is freed, which shows that the payload lives as long as
    // one record holds it. The freed record is erased so that TearDown skips it, and the copy,
    // which was never listed, is freed by hand.
    GenericEvent copy = duplicateGenEvent(records.front());
    freeGenEvent(records.front());
    records.erase(records.begin());
    const auto* kept = payloadOf<RDKDotSetInfo>(copy);
    EXPECT_EQ(kept->sets[0].dotsList.size(), firstDots.size());  // still held by the copy
    freeGenEvent(copy);
}

TEST_F(RDKIntervalTest, PerFrameSamplesCoverATrialDurationLongerThanAtSetUp)
{
    // The orientation varies in time without a run variable; the duration is set by each trial.
    run->setVariableWithFloatValue(QStringLiteral("[dur]"), 0.1f);
    Dictionary p{{"Duration", "[dur]"}, {"TextureOrientation", "[TIME]*60"}, {"ElementList", Array{rdkRow({})}}};
    EventList children;
    children.push_back(std::make_unique<test::StandInEvent>(EventType::Shape, QStringLiteral("Dot")));
    auto creation = test::groupRecord(p, "Multi-Elements", "Dots", std::move(children), run.get());
    auto interval = RDKInterval::createEvent(creation);
    ASSERT_TRUE(interval);
    // The duration is set before each presentation, so one interval has to work out its frame
    // count and samples anew every time.
    const auto presented = [&](float duration) {
        run->setVariableWithFloatValue(QStringLiteral("[dur]"), duration);
        records.push_back(interval->ComputeStimulus(&trial));
        return payloadOf<RDKDotSetInfo>(records.back());
    };
    const RDKDotSetInfo* shortOne = presented(0.1f);
    const RDKDotSetInfo* longOne = presented(0.3f);
    // With a single frame there would be no time course to compare.
    ASSERT_GT(shortOne->nbframes, 1u);
    // At 60 frames a second 0.1 s is 6 frames and 0.3 s is 18.
    EXPECT_EQ(longOne->nbframes, 3 * shortOne->nbframes);
    // Every frame of the longer presentation has its own sample, on the same time course.
    ASSERT_EQ(longOne->orientation.size(), longOne->nbframes);
    for (std::size_t i = 0; i < shortOne->orientation.size(); ++i)
        EXPECT_FLOAT_EQ(longOne->orientation[i], shortOne->orientation[i]);
    EXPECT_GT(longOne->orientation.back(), shortOne->orientation.back());
    // Going back to the short duration must shrink the samples again, not keep the 18 of the
    // longer trial.
    const RDKDotSetInfo* shortAgain = presented(0.1f);
    EXPECT_EQ(shortAgain->orientation.size(), shortOne->orientation.size());
    // A trial of no frames leaves the orientation varying for the next one.
    EXPECT_TRUE(presented(0.0f)->orientation.empty());
    // An empty sample list must not be taken for a constant orientation, so the trial after it has
    // to give the full course once more.
    const RDKDotSetInfo* afterEmpty = presented(0.1f);
    ASSERT_EQ(afterEmpty->orientation.size(), shortOne->orientation.size());
    EXPECT_FLOAT_EQ(afterEmpty->orientation.back(), shortOne->orientation.back());
}


// A per-dot speed or direction text is read with the element variables known (at 0): the set gets
// its values and the run goes on.
TEST_F(RDKIntervalTest, PerDotTextsKnowTheElementVariables)
{
    // With each element variable at 0 the speed text comes to 2 and the direction text to 30.
    auto interval = make(rdkRow({{"DotSpeed", "{i}+{r}+2"}, {"CoherentDirection", "{x}+{theta}+30"}}));
    ASSERT_TRUE(interval);
    EXPECT_FALSE(run->IsError());
    const RDKDotsSet& set = present(*interval);
    EXPECT_FALSE(run->IsError());
    ASSERT_FALSE(set.dotsList.empty());
    // Speed is given in degrees per second but a dot's step is in pixels per frame, hence the
    // division by the 60 frames of a second.
    const float twoDegreesPerSecond = DegToPix(2.0f, thePsychDisplay) / 60.0f;
    for (const DOTElement& dot : set.dotsList) {
        EXPECT_NEAR(dot.step, twoDegreesPerSecond, 1e-4f);
        EXPECT_FLOAT_EQ(dot.signalDirection, 30.0f);
    }
}

}  // namespace
}  // namespace tp
