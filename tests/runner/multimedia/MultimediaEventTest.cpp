// The base of the multimedia lists: presentation modes and the order entries are picked in, RSVP
// settings, frame ranges on a trial's time line, and entry positions evaluated per trial and
// sampled per frame.

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/multimedia/MultimediaEvent_p.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/RunDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace tp {
namespace {

// A list whose entries are their indices: each presentation notes the entries it picked.
class ListEvent final : public MultimediaEvent {
public:
    // The name "List" given to the record is the one the tests look for in the messages.
    ListEvent(const Dictionary& properties, RunContext* run)
        : ListEvent(test::leafRecord(properties, "Multimedia", "List", run))
    {
    }
    // Entries are read only if the base accepted the properties, so the error of a refused mode is
    // not followed by others about the entries. A constructor cannot answer null, so a failure is
    // left in initialised().
    explicit ListEvent(EventCreation creation) : MultimediaEvent(EventType::Text, creation)
    {
        if (initialised() && !readEntries(creation.properties.arrayValue("Entries"), QStringLiteral("Text")))
            setInitialised(false);
    }

    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        // The report must hold a value before the picks, which add the selection to it, and before
        // it is dereferenced for the record. Starting from an empty one also drops what the
        // previous presentation reported.
        currentreport = Dictionary();
        UpdateParameters(trial);
        picked.clear();
        // The number of picks is set by the base: one in the ordinary modes, the number of images
        // for an RSVP, and the whole list when all entries are shown. Each pick is announced over
        // the one before, so the last stays visible.
        for (unsigned k = 0; k < nbevents; ++k) {
            picked.push_back(selectEntry(k));
            announceSelection(picked.back());
        }
        GenericEvent record;
        record.eventype = EventType::Text;
        record.timing = PayloadTiming::Fixed;
        // Read after UpdateParameters, because a duration given by a run variable is known only
        // then.
        record.duration = StimDuration;
        record.report = *currentreport;
        return record;
    }
    void NSLog() const override {}

    // The entries picked by the next presentations, one list per presentation.
    std::vector<std::vector<int>> present(int presentations)
    {
        std::vector<std::vector<int>> all;
        for (int i = 0; i < presentations; ++i) {
            ComputeStimulus(nullptr);
            all.push_back(picked);
        }
        return all;
    }

    std::vector<int> picked;
};

Array entries(int count, const Dictionary& entry = Dictionary{{"PositionXR", "0"}, {"PositionYTheta", "0"}})
{
    Array list;
    for (int i = 0; i < count; ++i)
        list.append(entry.deepMutableCopy());
    return list;
}

// Joins the picks in the order they were made, so that a cycle can be compared without regard to
// where one presentation ends.
std::vector<int> flattened(const std::vector<std::vector<int>>& presentations)
{
    std::vector<int> all;
    for (const auto& picked : presentations)
        all.insert(all.end(), picked.begin(), picked.end());
    return all;
}

// Takes its argument by value because it sorts it. An order of n picks passes when it holds 0 to
// n-1 once each: {2,0,1} does, {0,0,2} does not.
bool isPermutation(std::vector<int> order)
{
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != int(i))
            return false;
    return true;
}

class MultimediaEventTest : public ::testing::Test {
protected:
    // A fixed seed makes the sequence of random() the same in each run of a test, so a check on
    // shuffled orders does not pass one day and fail the next.
    void SetUp() override { srandom(7); }

    // Always answers an event, even a refused one; tests for refusals ask initialised(). A null
    // mode leaves the property out, which is how the default mode is reached.
    std::unique_ptr<ListEvent> make(const char* mode, int count,
                                    Dictionary properties = Dictionary{{"Duration", "0.5"}})
    {
        if (mode)
            properties.setValue("PresentationMode", mode);
        properties.setValue("Entries", entries(count));
        return std::make_unique<ListEvent>(properties, &run);
    }
    // ASSERT_EQ returns only from this helper. If the settings are refused the failure is
    // recorded, but the calling test continues.
    void setRendering(const char* mode)
    {
        Dictionary settings = test::experimentSettings();
        settings.setValue("DisplayRendering", mode);
        ASSERT_EQ(run.setDisplaySettings(test::experimentNode(settings)), 0);
    }
    static float pixels(float degrees) { return DegToPix(degrees, thePsychDisplay); }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
};

TEST_F(MultimediaEventTest, PresentationModesByName)
{
    struct Case {
        const char* text;
        long mode;
    };
    // A missing mode and an unknown one such as "Shuffled" both fall back to 1, the random
    // selection. "Predefined Sequence" and "Random Sequence" are further names for modes 2 and 3.
    const Case cases[] = {
        {nullptr, 1}, {"Random Selection", 1},    {"Random", 1},           {"Random & reshuffle", 5},
        {"Random w/o repeat", 3}, {"Sequential", 2}, {"Reverse Sequential", 6}, {"All Simultaneous", 4},
        {"Predefined Sequence", 2}, {"Random Sequence", 3}, {"Shuffled", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.text, 2)->getPresentationMode(), c.mode) << (c.text ? c.text : "(none)");
}

// The counts go past the end of the list on purpose, to show the wrap: five picks from three
// entries give 0, 1, 2, 0, 1, and the reverse order returns to 2 after 0.
TEST_F(MultimediaEventTest, OrderedModesCycleThroughTheList)
{
    EXPECT_EQ(flattened(make("Sequential", 3)->present(5)), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(flattened(make("Reverse Sequential", 3)->present(4)), (std::vector<int>{2, 1, 0, 2}));
    EXPECT_EQ(flattened(make("Predefined Sequence", 2)->present(3)), (std::vector<int>{0, 1, 0}));
}

TEST_F(MultimediaEventTest, ShuffledModesRepeatOrRedrawTheirOrderEachCycle)
{
    // Twelve picks from four entries are three cycles. The order is shuffled once, so the second
    // and third cycles must equal the first.
    const std::vector<int> kept = flattened(make("Random w/o repeat", 4)->present(12));
    const std::vector<int> first(kept.begin(), kept.begin() + 4);
    EXPECT_TRUE(isPermutation(first));
    for (int cycle = 1; cycle < 3; ++cycle)
        EXPECT_EQ(std::vector<int>(kept.begin() + 4 * cycle, kept.begin() + 4 * cycle + 4), first) << cycle;

    // Twenty-four picks are six cycles. Each must hold all four entries, but two cycles may be
    // equal by chance, so the test asks only for more than one distinct order.
    const std::vector<int> redrawn = flattened(make("Random & reshuffle", 4)->present(24));
    std::set<std::vector<int>> orders;
    for (int cycle = 0; cycle < 6; ++cycle) {
        const std::vector<int> order(redrawn.begin() + 4 * cycle, redrawn.begin() + 4 * cycle + 4);
        EXPECT_TRUE(isPermutation(order)) << cycle;
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u) << "a new order is drawn for every cycle";

    // Plain random picks are independent and may repeat, so nothing more than their range can be
    // checked.
    for (int entry : flattened(make("Random", 3)->present(30)))
        EXPECT_TRUE(entry >= 0 && entry < 3);
}

TEST_F(MultimediaEventTest, ThePickedEntryIsAnnouncedUnlessAllAreShown)
{
    auto sequential = make("Sequential", 3);
    sequential->present(2);
    // The second sequential pick is entry 1. It is written both to the run, where other events can
    // read it, and to the event's report.
    EXPECT_EQ(run.getSelection(), Value(1));
    ASSERT_TRUE(sequential->getCurrentReport());
    EXPECT_EQ(sequential->getCurrentReport()->value("Selection"), Value(1));

    auto all = make("All Simultaneous", 4);
    EXPECT_EQ(all->getNbEvents(nullptr), 4);
    // A known value is put in first: with all entries shown no single one is the selection, so the
    // run must still hold it afterwards.
    run.setSelectionWith("before");
    EXPECT_EQ(all->present(1).front(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(run.getSelection(), Value("before"));
    EXPECT_FALSE(all->getCurrentReport()->contains("Selection"));
}

TEST_F(MultimediaEventTest, AnRSVPPresentationShowsItsImagesOneDurationEach)
{
    // The duration counts per image: 5 images of 0.2 s make an event of 1 s. With only three
    // entries the stream wraps, and its fifth image is entry 1.
    auto rsvp = make("Sequential", 3, Dictionary{{"Duration", "0.2"}, {"RSVPMode", "YES"}, {"NbRSVPImages", "5"}});
    EXPECT_FLOAT_EQ(rsvp->getStimDuration(), 1.0f);
    EXPECT_EQ(rsvp->getNbEvents(nullptr), 5);
    EXPECT_EQ(rsvp->present(1).front(), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(run.getSelection(), Value(1)) << "the last record's entry";
}

TEST_F(MultimediaEventTest, RSVPImageCountsBeyondASignedByteAreHeld)
{
    struct Case {
        const char* count;
        int held;
        const char* warning;
    };
    // The count is held between 0 and 127 and only a changed value is logged, with the number
    // asked for in brackets. 127 is the largest value kept as it is.
    const Case cases[] = {
        {"127", 127, nullptr},
        {"128", 127, "Number of RSVP images (128) for event 'List' is out of range, has been set to 127!"},
        {"300", 127, "Number of RSVP images (300) for event 'List' is out of range, has been set to 127!"},
        {"-3", 0, "Number of RSVP images (-3) for event 'List' is out of range, has been set to 0!"},
    };
    for (const Case& c : cases) {
        log.clear();
        auto rsvp =
            make("Sequential", 2, Dictionary{{"Duration", "0.1"}, {"RSVPMode", "YES"}, {"NbRSVPImages", c.count}});
        EXPECT_EQ(rsvp->getNbEvents(nullptr), c.held) << c.count;
        EXPECT_EQ(log.contains("Number of RSVP images"), c.warning != nullptr) << c.count;
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << c.count;
        }
    }
}

// One mode shows images one after the other, the other shows all at once. The refusal comes from
// the base before the entries are read, and it also puts the run in error.
TEST_F(MultimediaEventTest, RSVPCannotShowEveryEntryAtOnce)
{
    auto refused =
        make("All Simultaneous", 3, Dictionary{{"Duration", "0.1"}, {"RSVPMode", "YES"}, {"NbRSVPImages", "3"}});
    EXPECT_FALSE(refused->initialised());
    EXPECT_EQ(refused->getFatalError(), 1);
    EXPECT_TRUE(run.IsError());
    EXPECT_TRUE(log.contains("Error in event 'List': RSVP mode cannot present all entries simultaneously!"));
}

// The mode itself is fine, so here it is reading the entries that fails. The word "Text" in the
// message is the one ListEvent passes to readEntries.
TEST_F(MultimediaEventTest, AnEmptyListIsRefusedWithItsMediaWord)
{
    auto empty = make("Sequential", 0);
    EXPECT_FALSE(empty->initialised());
    EXPECT_EQ(empty->getFatalError(), 0x301);
    EXPECT_TRUE(log.contains("No entry defined for Text Multimedia"));
}

TEST_F(MultimediaEventTest, StartedEventsFollowEachOtherOnTheTrialsTimeLine)
{
    stimulusTrial trial;
    // Room for both events is made once, before the first Start. Resetting between the two would
    // lose the first record.
    trial.ResetGenEventsList(2);
    trial.setOnset(0.0f);
    auto first = make("Sequential", 1, Dictionary{{"Duration", "0.5"}});
    auto second = make("Sequential", 1, Dictionary{{"Duration", "0.25"}});
    const std::optional<Dictionary> report = first->Start(&trial);
    // Start moves the trial's onset on by the event's length, so the order of the calls is the
    // order in time. At 60 frames per second 0.5 s fills frames 0 to 29 and 0.25 s the 15 frames
    // from 30 to 44, and the onset ends at 0.75 s.
    second->Start(&trial);

    ASSERT_EQ(trial.getGenEventsListNumber(), 2u);
    EXPECT_EQ(trial.getGenEventAtIndex(0)->firstframe, 0u);
    EXPECT_EQ(trial.getGenEventAtIndex(0)->lastframe, 29u);
    EXPECT_EQ(trial.getGenEventAtIndex(1)->firstframe, 30u);
    EXPECT_EQ(trial.getGenEventAtIndex(1)->lastframe, 44u);
    EXPECT_FLOAT_EQ(trial.getGenEventAtIndex(1)->onset, 0.5f);
    EXPECT_TRUE(trial.getGenEventAtIndex(1)->enabled);
    EXPECT_FLOAT_EQ(trial.getOnset(), 0.75f);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->contains("StartTime"));
    EXPECT_TRUE(report->contains("Prefly"));
    EXPECT_EQ(report->value("Selection"), Value(0));
}

TEST_F(MultimediaEventTest, ADurationInARunVariableResizesTheSamplesEachTrial)
{
    // The variable has a value before the event is built, yet the event starts with a duration of
    // 1 s: a duration held in a variable is not read at creation.
    run.setVariableWithFloatValue("[Dur]", 0.5f);
    Dictionary properties{{"Duration", "[Dur]"}, {"PresentationMode", "Sequential"}};
    // Only x changes over time, so x needs one sample per frame while y stays a single value.
    properties.setValue("Entries", entries(1, Dictionary{{"PositionXR", "0:2(1)"}, {"PositionYTheta", "1"}}));
    ListEvent event(properties, &run);
    EXPECT_FALSE(event.durationIsSet());
    EXPECT_FALSE(event.canBePrecomputed());
    EXPECT_FLOAT_EQ(event.getStimDuration(), 1.0f);

    stimulusTrial trial;
    for (const float duration : {0.5f, 0.25f}) {
        // The variable must be set before Start, which evaluates it. The second, shorter trial
        // checks that the samples shrink from 30 to 15 and that no old ones are left at the end.
        run.setVariableWithFloatValue("[Dur]", duration);
        trial.ResetGenEventsList(1);
        trial.setOnset(0.0f);
        event.Start(&trial);
        const auto frames = unsigned(std::lround(duration * 60.0f));
        const MultimediaSamples& samples = event.getSamples(0);
        EXPECT_EQ(samples.nbframes, frames) << duration;
        EXPECT_EQ(samples.x.size(), frames) << duration;
        EXPECT_TRUE(samples.y.empty()) << "a constant position is not sampled";
        EXPECT_FLOAT_EQ(event.getYPosition(0), pixels(1.0f));
        EXPECT_EQ(trial.getGenEventAtIndex(0)->lastframe, frames - 1) << duration;
    }
}

TEST_F(MultimediaEventTest, EntryPositionsInTheirStereoForms)
{
    struct Case {
        const char* rendering;
        const char* x;
        long stereoMode;
        float xDegrees;
        float disparityArcMinutes;
        const char* error;
    };
    // The mode is 1 for the left eye, 2 for the right, 3 for both and 0 for a plain position. A
    // disparity sets mode 3 and may stand alone, with x at 0, or follow a position as in "2;D=10".
    // In 2D a stereo form logs an error but its value is still used, while an unreadable text
    // leaves x at 0.
    const Case cases[] = {
        {"Stereo", "L=2", 1, 2.0f, 0.0f, nullptr},
        {"Stereo", "D=30", 3, 0.0f, 30.0f, nullptr},
        {"Stereo", "2;D=10", 3, 2.0f, 10.0f, nullptr},
        {"Stereo", "L=1;R=2", 3, 0.0f, 0.0f, nullptr},
        {"2D", "-1.5", 0, -1.5f, 0.0f, nullptr},
        // The entry goes on with what it read.
        {"2D", "R=2", 2, 2.0f, 0.0f, "Stereo format 'R=2' specified for X Position"},
        {"2D", "x=2", 0, 0.0f, 0.0f, "Error in event 'List': X Position format 'x=2' is invalid"},
    };
    for (const Case& c : cases) {
        setRendering(c.rendering);
        // Cleared after the display settings are made, so that only the event's own messages count
        // for the check on "Error".
        log.clear();
        Dictionary properties{{"Duration", "0.5"}};
        properties.setValue("Entries", entries(1, Dictionary{{"PositionXR", c.x}, {"PositionYTheta", "0.5"}}));
        ListEvent event(properties, &run);
        event.UpdateParameters(nullptr);
        const QString what = QStringLiteral("%1 %2").arg(c.rendering, c.x);
        EXPECT_EQ(event.getStereoMode(0), c.stereoMode) << qPrintable(what);
        EXPECT_FLOAT_EQ(event.getXPosition(0), pixels(c.xDegrees)) << qPrintable(what);
        EXPECT_FLOAT_EQ(event.getYPosition(0), pixels(0.5f)) << qPrintable(what);
        // Disparity is written in minutes of arc, sixty to a degree: 30 becomes 0.5 degree before
        // the conversion to pixels.
        EXPECT_FLOAT_EQ(event.getDisparity(0), pixels(c.disparityArcMinutes / 60.0f)) << qPrintable(what);
        EXPECT_EQ(log.contains("Error"), c.error != nullptr) << qPrintable(what);
        if (c.error) {
            EXPECT_TRUE(log.contains(c.error)) << qPrintable(what);
        }
    }
}

// Radius and angle are combined into x and y per frame, so both need samples even though only the
// angle changes.
TEST_F(MultimediaEventTest, APolarEntryTurningOverTimeStaysOnItsCircle)
{
    Dictionary properties{{"Duration", "0.5"}};
    properties.setValue(
        "Entries", entries(1, Dictionary{{"PositionXR", "2"}, {"PositionYTheta", "0:360(720)"},
                                         {"PositionCoordinates", "Polar"}}));
    ListEvent event(properties, &run);
    event.UpdateParameters(nullptr);
    const MultimediaSamples& samples = event.getSamples(0);
    ASSERT_EQ(samples.x.size(), 30u);
    ASSERT_EQ(samples.y.size(), 30u);
    float xMin = samples.x[0], xMax = samples.x[0];
    for (unsigned f = 0; f < 30; ++f) {
        // The distance from the centre must stay at 2 degrees in pixels; a small tolerance covers
        // the rounding in sine and cosine.
        EXPECT_NEAR(std::hypot(samples.x[f], samples.y[f]), pixels(2.0f), 1e-3f) << f;
        xMin = std::min(xMin, samples.x[f]);
        xMax = std::max(xMax, samples.x[f]);
    }
    // A still entry would span 0, and a quarter turn from angle 0 exactly one radius. A wider span
    // shows that the entry went further round.
    EXPECT_GT(xMax - xMin, pixels(2.0f)) << "the entry goes round";

    // A constant polar position becomes one place.
    Dictionary fixed{{"Duration", "0.5"}};
    // The sign of the radius has no effect: -3 at 90 degrees is placed 3 degrees along positive y.
    // The x value is a cosine that is nearly 0 but not exactly, hence the tolerance.
    fixed.setValue("Entries", entries(1, Dictionary{{"PositionXR", "-3"},
                                                    {"PositionYTheta", "90"},
                                                    {"PositionCoordinates", "Polar"}}));
    ListEvent still(fixed, &run);
    still.UpdateParameters(nullptr);
    EXPECT_NEAR(still.getXPosition(0), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(still.getYPosition(0), pixels(3.0f));
}

TEST_F(MultimediaEventTest, TimeVaryingOpacityIsSampledInPercent)
{
    Dictionary properties{{"Duration", "0.5"}, {"Alpha", "0:100(100)"}};
    properties.setValue("Entries", entries(2));
    // UpdateParameters is not called: with a constant duration the number of frames, 30, is known
    // at creation and the samples are made there.
    ListEvent event(properties, &run);
    // The opacity belongs to the event, yet each entry gets its own samples. The positions are
    // constant, so x stays empty.
    for (int entry = 0; entry < 2; ++entry) {
        const MultimediaSamples& samples = event.getSamples(entry);
        EXPECT_EQ(samples.nbframes, 30u);
        ASSERT_EQ(samples.alpha.size(), 30u);
        EXPECT_FLOAT_EQ(samples.alpha[0], 0.0f);
        EXPECT_GT(samples.alpha[29], samples.alpha[1]);
        EXPECT_TRUE(samples.x.empty());
    }
    EXPECT_TRUE(log.contains("tvt[1].alpha"));
    EXPECT_FALSE(event.getTimeVaryingParameters().contains("Alpha")) << "samples of a known duration are final";
}

}  // namespace
}  // namespace tp
