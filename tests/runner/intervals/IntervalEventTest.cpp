// The base of composed intervals: duration and onset reading, the variables of an interval and its
// children, the termination device, the single-record start on a trial's timeline and the closing
// of a presentation's report entry.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/IntervalEvent.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/StandInContrastStimulus.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// An interval whose record is the base's alone.
class PlainInterval final : public IntervalEvent {
public:
    // Wraps the properties in a creation record of kind "Composed Stimuli" named "Mix", the names
    // that the log messages and report entries below are checked against, then delegates to the
    // private constructor. By default the interval is a static composition that may last 2 s.
    PlainInterval(const Dictionary& properties, RunContext* run, EventList children = {},
                  long type = EventType::StaticComposition, float maxDuration = 2.0f)
        : PlainInterval(test::groupRecord(properties, "Composed Stimuli", "Mix", std::move(children), run), type,
                        maxDuration)
    {
    }
    void NSLog() const override {}
    // Builds the record in the base's order: opened for the trial, given its type, then finished.
    // Start() reaches the trial's list through this record, and tests that call it directly get a
    // record that is not in the list.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        GenericEvent record = openRecord(trial);
        record.eventype = EventType::StaticComposition;
        finishRecord(record, trial);
        return record;
    }

private:
    PlainInterval(EventCreation creation, long type, float maxDuration) : IntervalEvent(type, creation)
    {
        // A record the base refused, such as one naming a missing termination device, gets no time
        // reading. The object still exists, so callers have to ask initialised() before using it.
        if (initialised())
            setTimeInfo(creation.properties, maxDuration);
    }
};

class IntervalEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the "[D]" duration case a value to evaluate to.
        run.setVariableWithFloatValue("[D]", 0.5f);
        // At 60 frames per second a duration of 0.5 s spans 30 frames, which the frame numbers
        // below rely on.
        trial.setFrameDuration(1.0f / 60.0f);
    }

    // Members are built in this order and destroyed in reverse, so the display and the log capture
    // exist before the run and outlast it.
    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
};

TEST_F(IntervalEventTest, TheDurationIsAParameterOrTheLongestAllowedWhenAbsent)
{
    struct Case {
        const char* duration;  // null: no "Duration"
        long type;
        float seconds;
        // Whether the duration is settled at construction. It is false for a variable, which stays
        // unsettled even after a record has been computed.
        bool isSet;
        const char* warning;
    };
    const Case cases[] = {
        {nullptr, EventType::StaticComposition, 2.0f, true,
         "No duration defined for event 'Mix', has been set to 2.000000 by default!"},
        {"undefined", EventType::DynamicComposition, 3.0f, true,
         "No duration defined for event 'Mix', has been set to 3.000000 by default!"},
        // An association takes its child's duration without a word.
        {nullptr, EventType::AssociationComposition, 4.0f, true, nullptr},
        {"0.75", EventType::StaticComposition, 0.75f, true, nullptr},
        // Evaluated for each presentation.
        {"[D]", EventType::StaticComposition, 0.5f, false, nullptr},
        {"1:5(2)", EventType::StaticComposition, 1.0f, true,
         "Duration for event 'Mix' cannot be a time-varying parameter, has been set to 1.000000 secs!"},
    };
    for (const Case& c : cases) {
        Dictionary properties;
        if (c.duration)
            properties.setValue("Duration", c.duration);
        // Each case must see its own lines alone, or an earlier case's warning would break the
        // check that nothing was logged.
        log.clear();
        // The text "undefined" counts as absent, like a missing key. For absent durations the
        // maximum passed in is the expected result; for given ones it stays at 2 s, so the 1 s
        // expected from "1:5(2)" cannot come from the maximum.
        const bool given = c.duration && QLatin1String(c.duration) != QLatin1String("undefined");
        PlainInterval interval(properties, &run, {}, c.type, given ? 2.0f : c.seconds);
        GenericEvent record = interval.ComputeStimulus(&trial);
        EXPECT_FLOAT_EQ(record.duration, c.seconds) << c.duration;
        freeGenEvent(record);
        EXPECT_EQ(interval.durationIsSet(), c.isSet) << c.duration;
        // A time-varying duration is replaced by a fixed one, so it must not stay among the
        // parameters that change from frame to frame.
        EXPECT_FALSE(interval.getTimeVaryingParameters().contains("Duration")) << c.duration;
        if (c.warning)
            EXPECT_TRUE(log.contains(c.warning)) << c.duration;
        else
            EXPECT_FALSE(log.contains("Warning")) << c.duration;
    }
}

TEST_F(IntervalEventTest, AnOnsetCountsOnlyWithItsMode)
{
    struct Case {
        Dictionary properties;
        long type;
        float seconds;
        const char* reference;
    };
    // A missing mode gives type 0 and drops both the onset and the reference. Mode 0 becomes type
    // 1, mode 1 becomes type 2, and mode 3 gives type 1 again but with a reference event.
    const Case cases[] = {
        {Dictionary{{"Onset", "0.3"}, {"SOAEvent", "Cue"}}, 0, 0.0f, ""},
        {Dictionary{{"Onset", "0.3"}, {"OnsetMode", "1"}, {"SOAEvent", "Cue"}}, 2, 0.3f, "Cue"},
        {Dictionary{{"Onset", "0.3"}, {"OnsetMode", "0"}}, 1, 0.3f, ""},
        {Dictionary{{"Onset", "0.2"}, {"OnsetMode", "3"}, {"SOAEvent", "Cue"}}, 1, 0.2f, "Cue"},
    };
    for (const Case& c : cases) {
        Dictionary properties = c.properties;
        // A valid duration keeps the default-duration path out of these cases.
        properties.setValue("Duration", "1");
        PlainInterval interval(properties, &run);
        EXPECT_EQ(interval.getOnsetType(), c.type) << describe(c.properties).toStdString();
        EXPECT_FLOAT_EQ(interval.getStimOnset(), c.seconds) << describe(c.properties).toStdString();
        EXPECT_EQ(interval.getSoaIsiEvent(), c.reference) << describe(c.properties).toStdString();
    }
}

TEST_F(IntervalEventTest, ATerminationDeviceTheRunLacksRefusesTheInterval)
{
    PlainInterval interval(Dictionary{{"Duration", "1"}, {"TerminationDevice", "Gamepad"}}, &run);
    // The constructor does not throw or return null: the refusal shows in this flag, the error
    // code and the log.
    EXPECT_FALSE(interval.initialised());
    EXPECT_EQ(interval.getFatalError(), 0x801);
    EXPECT_TRUE(log.contains("Error in event 'Mix': No 'Gamepad' input device has been set up in this experiment!"));
}

TEST_F(IntervalEventTest, TheVariablesOfTheChildrenFollowTheIntervalsOwnWithoutRepeats)
{
    EventList children;
    const auto picture = test::StandInPicture::uniform(2, 2, 1.0f);
    children.push_back(
        test::StandInContrastStimulus::create(Dictionary{{"Duration", "1"}, {"Alpha", "[a]"}}, &run, "G1", picture));
    children.push_back(test::StandInContrastStimulus::create(
        Dictionary{{"TextureOrientation", "[b]"}, {"Alpha", "[$c]"}}, &run, "G2", picture));
    PlainInterval interval(Dictionary{{"Duration", "1"}}, &run, std::move(children));
    // The first child uses "[a]" too. The interval's own entry comes first, the child's repeat is
    // dropped, and the second child adds "[b]" and "[$c]", the latter listed without its dollar
    // sign.
    interval.addToVarList("[a]");
    EXPECT_EQ(interval.getVarsList(), (QStringList{"[a]", "[b]", "[c]"}));
}

TEST_F(IntervalEventTest, StartedRecordsFollowEachOtherOnTheTrialsTimeline)
{
    PlainInterval first(Dictionary{{"Duration", "0.5"}}, &run);
    PlainInterval second(Dictionary{{"Duration", "0.25"}}, &run);
    PlainInterval empty(Dictionary{{"Duration", "0"}}, &run);
    trial.ResetGenEventsList(3);
    trial.setOnset(0.0f);
    // Start places the record at the trial's running onset and then moves that onset on by the
    // duration: 0 to 0.5 s here, then to 0.75 s after the second interval.
    const std::optional<Dictionary> entry = first.Start(&trial);
    second.Start(&trial);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->contains("StartTime"));
    EXPECT_TRUE(entry->contains("Prefly"));
    ASSERT_EQ(trial.getGenEventsListNumber(), 2u);
    const GenericEvent& a = trial.getGenEventsList()[0];
    const GenericEvent& b = trial.getGenEventsList()[1];
    EXPECT_EQ(a.onset, 0.0f);
    EXPECT_EQ(a.firstframe, 0u);
    // The last frame is inclusive: 0.5 s is 30 frames, 0 to 29. The next record begins at frame 30
    // and its 0.25 s adds 15 frames, ending at 44.
    EXPECT_EQ(a.lastframe, 29u);
    EXPECT_EQ(b.onset, 0.5f);
    EXPECT_EQ(b.firstframe, 30u);
    EXPECT_EQ(b.lastframe, 44u);
    EXPECT_FLOAT_EQ(trial.getOnset(), 0.75f);

    // A record of no duration at onset 0 holds frame 0 alone.
    const GenericEvent record = empty.ComputeStimulus(&trial);
    // The trial's onset stands at 0.75 s by now, yet the record begins at frame 0, because
    // computing a record does not place it on the timeline; Start does that.
    EXPECT_EQ(record.firstframe, 0u);
    EXPECT_EQ(record.lastframe, 0u);
    EXPECT_EQ(record.inputevent.terminate, -1) << "keeps the trial's response settings";
}

TEST_F(IntervalEventTest, EndClosesThePresentationsEntry)
{
    PlainInterval interval(Dictionary{{"Duration", "1"}}, &run);
    trial.ResetGenEventsList(1);
    // Opens the report entry that End completes, so it has to come first.
    interval.Start(&trial);
    TimingResult result;
    result.onset = 1.0;
    result.offset = 1.5;
    result.RT = 0.3;
    interval.End(result);
    ASSERT_EQ(interval.getReport().count(), 1);
    const Dictionary entry = interval.getReport().at(0).toDictionary();
    // The reported duration is measured, offset minus onset (1.5 - 1.0), and not the 1 s the
    // interval was set to.
    EXPECT_DOUBLE_EQ(entry.doubleValue("Duration"), 0.5);
    EXPECT_DOUBLE_EQ(entry.doubleValue("Onset"), 1.0);
    EXPECT_DOUBLE_EQ(entry.doubleValue("Offset"), 1.5);
    EXPECT_DOUBLE_EQ(entry.doubleValue("stimulusRT"), 0.3);
    EXPECT_EQ(entry.stringValue("Kind"), "Composed Stimuli");
    EXPECT_EQ(entry.stringValue("Name"), "Mix");
    for (const char* key : {"StartTime", "Prefly", "EndTime"})
        EXPECT_TRUE(entry.contains(key)) << key;
    // End moves the entry into the report and leaves no current one, which is why the second End
    // below adds nothing.
    EXPECT_FALSE(interval.getCurrentReport());
    // Without a presentation under way there is nothing to close.
    interval.End(result);
    EXPECT_EQ(interval.getReport().count(), 1);
}

}  // namespace
}  // namespace tp
