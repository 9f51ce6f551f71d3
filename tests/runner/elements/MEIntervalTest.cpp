// The base of the multi-element intervals without a window: parameters stored as constants or as
// the index of their text, their evaluation per trial and frame by frame, and the one record of a
// presentation placed on the trial's timeline.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/elements/MEInterval.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A multi-element interval whose record is the base's alone, with a frame count to set.
class Elements final : public MEInterval {
public:
    // Hands the record on to the private constructor, where it is a named parameter: the base is
    // built from it and its properties can still be read afterwards.
    Elements(const Dictionary& properties, RunContext* run, unsigned sets = 5)
        : Elements(test::groupRecord(properties, "Multi-Elements", "Dots", {}, run), sets)
    {
    }
    void NSLog() const override {}
    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        GenericEvent record = openRecord(trial);
        record.eventype = EventType::RandomDotSet;
        finishRecord(record, trial);
        return record;
    }
    // Sets the frame count by hand for the test that samples values without presenting anything
    // first.
    void setFrames(unsigned frames) { nbframes = frames; }

private:
    Elements(EventCreation creation, unsigned sets) : MEInterval(EventType::RandomDotSet, creation)
    {
        setTimeInfo(creation.properties, 1.0f);
        // Both counts are set to the number of sets, so a test can tell that getNbEvents doesn't
        // simply return one of them.
        nbsets = nbevents = sets;
    }
};

class MEIntervalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.setVariableWithFloatValue("[a]", 0.5f);
        trial.setFrameDuration(1.0f / 60.0f);
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
    // Declared after run because it takes its address; it is also destroyed before run.
    Elements dots{Dictionary{{"Duration", "1"}}, &run};
};

TEST_F(MEIntervalTest, ConstantsAreStoredInTheValueAndTextsByTheirIndex)
{
    // type is the kind of constant asked for, tag the result: a negative tag repeats that kind, a
    // tag from 0 up is the index of the text in getVariablesList. The default passed is 7 for
    // every row, so a 7 in the value shows that the default was kept.
    struct Case {
        const char* text;
        int type;
        int tag;
        float value;  // UINT for type -1, FLOAT otherwise
        bool timeVarying;
    };
    const Case cases[] = {
        {"5", TaggedValueTag::UnsignedConstant, -1, 5.0f, false},
        {"0.25", TaggedValueTag::FloatConstant, -2, 0.25f, false},
        {"0.25", TaggedValueTag::ElementConstant, -3, 0.25f, false},
        // Its value with every element variable at 0 is its default.
        {"2*x+1", TaggedValueTag::ElementConstant, 0, 1.0f, false},
        // A value that changes from trial to trial keeps the default it was given.
        {"[a]*2", TaggedValueTag::FloatConstant, 1, 7.0f, false},
        {"1:5(2)", TaggedValueTag::FloatConstant, 2, 7.0f, true},
    };
    for (const Case& c : cases) {
        TaggedValue v;
        // The return value says whether the text varies in time, not whether it was stored:
        // "[a]*2" is stored and still gives false.
        EXPECT_EQ(dots.storeValue(&v, c.text, c.type, 7.0f), c.timeVarying) << c.text;
        EXPECT_EQ(v.TAG, c.tag) << c.text;
        if (c.type == TaggedValueTag::UnsignedConstant)
            EXPECT_EQ(v.value.UINT, std::uint32_t(c.value)) << c.text;
        else
            EXPECT_FLOAT_EQ(v.value.FLOAT, c.value) << c.text;
    }
    // Constants leave no entry, so the three texts stand at 0, 1 and 2, matching their tags.
    EXPECT_EQ(dots.getVariablesList(), (QStringList{"2*x+1", "[a]*2", "1:5(2)"}));

    // The same text for another set points at the same entry.
    TaggedValue again;
    dots.storeValue(&again, "[a]*2", TaggedValueTag::FloatConstant, 0.0f);
    EXPECT_EQ(again.TAG, 1);
    EXPECT_EQ(dots.getVariablesList().size(), 3);
    // This list holds the names of the variables used, while getVariablesList holds the whole
    // texts.
    EXPECT_TRUE(dots.getVarsList().contains("[a]"));
}

TEST_F(MEIntervalTest, ATextWithoutAFormatLeavesTheValueAsItWas)
{
    TaggedValue v;
    // Starts from a recognisable state, so that a partial write by the failing call would show.
    v.TAG = TaggedValueTag::FloatConstant;
    v.value.FLOAT = 3.0f;
    EXPECT_FALSE(dots.storeValue(&v, "((", TaggedValueTag::FloatConstant, 1.0f));
    EXPECT_EQ(v.TAG, TaggedValueTag::FloatConstant);
    EXPECT_FLOAT_EQ(v.value.FLOAT, 3.0f);
    EXPECT_TRUE(log.contains("Error in MEInterval storeValue: (( has an unsupported tag (0)!"));
    EXPECT_TRUE(dots.getVariablesList().isEmpty());
}

TEST_F(MEIntervalTest, TextsAreEvaluatedForEachTrialAndConstantsReadAsStored)
{
    TaggedValue scaled, count, level;
    dots.storeValue(&scaled, "[a]*2", TaggedValueTag::FloatConstant, 0.0f);
    dots.storeValue(&count, "12", TaggedValueTag::UnsignedConstant, 0.0f);
    dots.storeValue(&level, "0.75", TaggedValueTag::FloatConstant, 0.0f);
    // [a] is 0.5 from SetUp, so the result is 1; after the change to 2 the same stored value gives
    // 4.
    EXPECT_FLOAT_EQ(dots.getValue(&scaled, &trial), 1.0f);
    run.setVariableWithFloatValue("[a]", 2.0f);
    EXPECT_FLOAT_EQ(dots.getValue(&scaled, &trial), 4.0f) << "the kept format reads the variable anew";
    EXPECT_FLOAT_EQ(dots.getValue(&count, &trial), 12.0f);
    EXPECT_FLOAT_EQ(dots.getValue(&level, &trial), 0.75f);

    TaggedValue broken;
    // -7 is neither one of the constant tags nor an index. The result is 0 with an error in the
    // log, and the event's node is marked as well.
    broken.TAG = -7;
    EXPECT_FLOAT_EQ(dots.getValue(&broken, &trial), 0.0f);
    EXPECT_TRUE(log.contains("Error in MEInterval getValue: -7 is not a valid Parameter type!"));
    EXPECT_EQ(simpleNodeData(dots.getEventNode())->isValid(), -3) << "the run's first error was the interval's";
}

TEST_F(MEIntervalTest, PerFrameValuesAreSampledOnlyFromTexts)
{
    TaggedValue ramp;
    ASSERT_TRUE(dots.storeValue(&ramp, "[TIME]*60", TaggedValueTag::FloatConstant, 0.0f));
    dots.setFrames(4);
    std::vector<float> frames;
    dots.getValue(&ramp, &trial, frames);
    ASSERT_EQ(frames.size(), 4u);
    // [TIME]*60 grows by 60 / 60 = 1 from frame to frame. Checking the difference leaves the time
    // of the first frame open.
    EXPECT_NEAR(frames[3] - frames[2], 1.0f, 1e-3f) << "one frame apart";

    for (int tag : {-1, -2, -3}) {
        TaggedValue constant;
        constant.TAG = tag;
        constant.value.FLOAT = 9.0f;
        // The overload that fills an array refuses constants: it returns 0, logs an error and
        // leaves the array alone. A caller has to look at the tag first and read constants with
        // the other overload.
        std::vector<float> untouched{42.0f};
        EXPECT_FLOAT_EQ(dots.getValue(&constant, &trial, untouched), 0.0f) << tag;
        EXPECT_EQ(untouched, std::vector<float>{42.0f}) << tag;
        EXPECT_TRUE(log.contains(
            QStringLiteral("Error in MEInterval getValue:toTimeVaryingArray: %1 is not a valid Parameter type!")
                .arg(tag)))
            << tag;
    }
}

TEST_F(MEIntervalTest, OnePresentationIsOneRecordPlacedAtTheRunningOnset)
{
    EXPECT_EQ(dots.getNbEvents(&trial), 1) << "five sets, one record";
    trial.ResetGenEventsList(1);
    trial.setOnset(0.5f);
    const std::optional<Dictionary> entry = dots.Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 1u);
    const GenericEvent& placed = trial.getGenEventsList()[0];
    EXPECT_FLOAT_EQ(placed.onset, 0.5f);
    // An onset of 0.5 s is frame 30. One second lasts 60 frames, so the last is 30 + 60 - 1 = 89,
    // as lastframe is inclusive, and the running onset moves on to 0.5 + 1 = 1.5 s for the next
    // event.
    EXPECT_EQ(placed.firstframe, 30u);
    EXPECT_EQ(placed.lastframe, 89u);
    EXPECT_FLOAT_EQ(trial.getOnset(), 1.5f);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->contains("Prefly"));
}

}  // namespace
}  // namespace tp
