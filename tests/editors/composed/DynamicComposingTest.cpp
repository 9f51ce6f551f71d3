// The dynamic table of the composed-stimuli editor at 60 Hz: frame counts from the children's
// "DynDuration", the mode rules that keep frequency, counts and duration together, and the preview
// animation, ticked directly.

#include "editors/composed/EventsDataSource.h"
#include "model/files/Log.h"
#include "support/AllocationCount.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace tp {
namespace {

using Sender = EventsDataSource::DynamicSender;

// A grating whose "DynDuration" is the given text, in seconds or as a variable's name in brackets.
Dictionary lasting(const char* dynDuration)
{
    return test::gratingProperties({{"DynDuration", dynDuration}});
}

class DynamicComposing : public ::testing::Test {
protected:
    // The mode is set before the fill so that counts, frequency and duration are worked out under
    // it.
    void fill(const QString& mode, std::initializer_list<Dictionary> children, float rate = 60.0f)
    {
        editor.dynamicControls.mode = mode;
        editor.FillTableWithDynamicEvents(test::namedChildren(children), rate);
    }
    // The frame count of each row, in table order.
    std::vector<int> frames() const
    {
        std::vector<int> counts;
        for (const auto& row : editor.dynamicRows())
            counts.push_back(row.nbFrameName);
        return counts;
    }
    // The rows shown by n ticks, a row's index negated when its inverse picture is shown.
    std::vector<int> ticks(int n)
    {
        // Row 0 has no negative of its own, so inverse pictures are coded as -row - 10: row 0
        // gives -10 and row 1 gives -11.
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            editor.dynamicAnimation(true);
            const int row = editor.animationIndex();
            const auto& r = editor.dynamicRows()[std::size_t(row)];
            // The view hands out a pointer to the picture stored in the row, not a copy, so
            // addresses are compared.
            EXPECT_EQ(editor.dynamicViewImage(), editor.animationReversal() > 0 ? &r.previewImage : &r.inversePreviewImage);
            shown.push_back(editor.animationReversal() > 0 ? row : -row - 10);
        }
        return shown;
    }

    test::FixtureCalibration calibration;
    test::RecordingDesignerServices designer;
    EventsDataSource editor{designer};
};

TEST_F(DynamicComposing, FrameCountsFollowTheChildrensDurations)
{
    LogCapture log;
    // At 60 Hz, 0.05 s is 3 frames. A variable's duration is unknown here and gives 0, and a child
    // without "DynDuration" gets 1 frame.
    fill("Temporal Frequency", {lasting("0.05"), lasting("[Speed]"), test::gratingProperties()});
    EXPECT_EQ(frames(), (std::vector<int>{3, 0, 1}));
    const auto& rows = editor.dynamicRows();
    EXPECT_TRUE(rows[0].enableStepper);
    EXPECT_FALSE(rows[1].enableStepper);
    EXPECT_FALSE(editor.isCellEditable(ComposedTable::Dynamic, "NbFrameName", 1));
    EXPECT_TRUE(editor.isCellEditable(ComposedTable::Dynamic, "NbFrameName", 0));
    // One row of unknown length makes the frequency of the whole cycle unreliable; the fill at the
    // end of this test, with a plain number alone, takes the notice away.
    EXPECT_TRUE(editor.dynamicControls.frequencyUnreliableShown);
    EXPECT_FALSE(rows[0].previewImage.isNull());
    EXPECT_FALSE(rows[0].inversePreviewImage.isNull());
    EXPECT_NE(rows[0].previewImage, rows[0].inversePreviewImage);
    const std::vector<double> back = editor.UpdateEventsWithDynamicTable();
    EXPECT_NEAR(back[0], 0.05, 1e-6);
    // The variable row reads back as -1 and not as 0 seconds, so a caller can tell it from a real
    // duration.
    EXPECT_EQ(back[1], -1.0);
    EXPECT_NEAR(editor.objectValue(ComposedTable::Dynamic, "DurationName", 0).toDouble(), 0.05, 1e-6);

    editor.setObjectValue(ComposedTable::Dynamic, 7, "NbFrameName", 1);
    EXPECT_EQ(frames()[1], 0) << "a variable's count cannot be edited";
    editor.setObjectValue(ComposedTable::Dynamic, 4, "NbFrameName", 0);
    EXPECT_EQ(frames()[0], 4);

    fill("Temporal Frequency", {lasting("0.05")});
    EXPECT_FALSE(editor.dynamicControls.frequencyUnreliableShown);
}

TEST_F(DynamicComposing, TheModeSetsTheFrequencyFromTheCounts)
{
    editor.dynamicControls.frequencyText = "1";
    // Each row has 0.0333 * 60 = 1.998, so 2 frames. The cycle of 6 frames lasts 0.1 s, and the
    // resulting 10 Hz replaces the "1" typed before.
    fill("Temporal Frequency", {lasting("0.0333"), lasting("0.0333"), lasting("0.0333")});
    EXPECT_EQ(frames(), (std::vector<int>{2, 2, 2}));
    EXPECT_DOUBLE_EQ(editor.dynamicControls.frequencyText.toDouble(), 10.0);
    EXPECT_TRUE(editor.dynamicControls.frequencyStepperEnabled);

    // A reversal needs two passes, one with each sign, for a full cycle: 12 frames, so 5 Hz.
    editor.dynamicControls.mode = "Contrast Reversal";
    editor.updateTemporalFrequency(Sender::FlickerMode);
    EXPECT_DOUBLE_EQ(editor.dynamicControls.frequencyText.toDouble(), 5.0);

    // Fused forces one frame on each row, which makes 3 frames and 20 Hz, and locks both the
    // counts and the frequency field.
    editor.dynamicControls.mode = "Fused";
    editor.updateTemporalFrequency(Sender::FlickerMode);
    EXPECT_EQ(frames(), (std::vector<int>{1, 1, 1}));
    EXPECT_DOUBLE_EQ(editor.dynamicControls.frequencyText.toDouble(), 20.0);
    EXPECT_FALSE(editor.dynamicControls.frequencyEnabled);
    EXPECT_FALSE(editor.isCellEditable(ComposedTable::Dynamic, "NbFrameName", 0));

    editor.dynamicControls.mode = "None";
    editor.updateTemporalFrequency(Sender::FlickerMode);
    EXPECT_FALSE(editor.dynamicControls.frequencyShown);
    // The counts of one frame left by Fused stay, so None shows 3 / 60 = 0.05 s.
    EXPECT_DOUBLE_EQ(editor.dynamicControls.durationText.toDouble(), 0.05);
}

TEST_F(DynamicComposing, ATypedFrequencyGivesEachRowItsShareOfTheCycle)
{
    fill("Temporal Frequency", {lasting("0.0333"), lasting("0.0333"), lasting("0.0333")});
    // A cycle at 15 Hz has 4 frames; shared by three rows that is 1.33, rounded to 1. The field is
    // then rewritten with what those counts really give, 60 / 3 = 20 Hz.
    editor.dynamicControls.frequencyText = "15";
    editor.updateTemporalFrequency(Sender::Frequency);
    EXPECT_EQ(frames(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(editor.dynamicControls.frequencyText, "20.00");

    // Here the share comes out even: 60 / 2.5 = 24 frames, 8 for each row, so the typed value
    // stays.
    editor.dynamicControls.frequencyText = "2.5";
    editor.updateTemporalFrequency(Sender::Frequency);
    EXPECT_EQ(frames(), (std::vector<int>{8, 8, 8}));
    EXPECT_EQ(editor.dynamicControls.frequencyText, "2.50");

    // Stepping the frequency up shortens the rows: 2 steps take each count from 8 to 6, and the
    // cycle from 24 to 18 frames.
    editor.dynamicControls.frequencyStepper = 2;
    editor.updateTemporalFrequency(Sender::FrequencyStepper);
    EXPECT_EQ(frames(), (std::vector<int>{6, 6, 6}));
}

TEST_F(DynamicComposing, AFrequencyThatGivesNoCycleChangesNoCount)
{
    fill("Contrast Reversal", {lasting("0.0333"), lasting("0.0333")});
    // Zero and negative values give no cycle, "[F]" is no number, and 100000 Hz asks for far less
    // than one frame. The counts must survive each of them, which is also why one fill serves the
    // whole loop.
    for (const char* typed : {"0", "-4", "[F]", "100000"}) {
        editor.dynamicControls.frequencyText = QString::fromLatin1(typed);
        editor.updateTemporalFrequency(Sender::Frequency);
        EXPECT_EQ(frames(), (std::vector<int>{2, 2})) << typed;
        EXPECT_FALSE(editor.dynamicControls.frequencyStepperEnabled) << typed;
    }
}

TEST_F(DynamicComposing, ATypedDurationInNoneKeepsTheRowsProportions)
{
    fill("None", {lasting("0.16666"), lasting("0.33333")});
    EXPECT_EQ(frames(), (std::vector<int>{10, 20}));
    // One second is 60 frames. The result fits the first row taking half of them, 30, and the
    // second keeping its ratio of 2 to the first, 60. The sum of 90 frames is 1.5 s, not the
    // second typed, so the field changes and the adjustment notice appears.
    editor.dynamicControls.durationText = "1";
    editor.updateTemporalFrequency(Sender::Duration);
    EXPECT_EQ(frames(), (std::vector<int>{30, 60}));
    EXPECT_DOUBLE_EQ(editor.dynamicControls.durationText.toDouble(), 1.5);
    EXPECT_TRUE(editor.dynamicControls.adjustDurationShown);
    editor.updateTemporalFrequency(Sender::AdjustDuration);
    EXPECT_FALSE(editor.dynamicControls.adjustDurationShown);

    // A step of the duration adds one frame to each row, so the ratio of 1 to 2 is no longer
    // exact.
    editor.dynamicControls.durationStepper = 1;
    editor.updateTemporalFrequency(Sender::DurationStepper);
    EXPECT_EQ(frames(), (std::vector<int>{31, 61}));
}

TEST_F(DynamicComposing, RowsOfNoFramesHaveNoProportionsToKeep)
{
    // A duration of 0.001 s is 0.06 frames and rounds to 0. With both counts at 0 there is no
    // ratio to scale by, so a typed duration leaves them alone and the stepper is disabled.
    fill("None", {lasting("0"), lasting("0.001")});
    ASSERT_EQ(frames(), (std::vector<int>{0, 0}));
    editor.dynamicControls.durationText = "1";
    editor.updateTemporalFrequency(Sender::Duration);
    EXPECT_EQ(frames(), (std::vector<int>{0, 0}));
    EXPECT_FALSE(editor.dynamicControls.durationStepperEnabled);
}

TEST_F(DynamicComposing, ARateOfZeroReadsAsSixtyHertz)
{
    // A display that reports no rate would otherwise lead to a division by zero; with 60 Hz
    // assumed, 0.05 s is 3 frames again.
    fill("Temporal Frequency", {lasting("0.05")}, 0.0f);
    EXPECT_FLOAT_EQ(editor.getFrameDuration(), 1.0f / 60.0f);
    EXPECT_EQ(frames(), std::vector<int>{3});
}

TEST_F(DynamicComposing, TheAnimationShowsEachRowForItsFramesAndReversesEveryOtherPass)
{
    fill("Temporal Frequency", {lasting("0.0333"), lasting("0.0333")});
    // Two frames for each row, then the first row again; this mode never shows the inverse here.
    EXPECT_EQ(ticks(5), (std::vector<int>{0, 0, 1, 1, 0}));

    editor.dynamicControls.mode = "Contrast Reversal";
    // Passing false resets the animation, so the next tick begins a new pass at row 0. Without it
    // the ticks would go on from the middle of the previous run.
    editor.dynamicAnimation(false);
    // After a reset the first pass shows the inverse pictures, the second the normal ones, and the
    // ninth tick is back at the inverse of row 0.
    EXPECT_EQ(ticks(9), (std::vector<int>{-10, -10, -11, -11, 0, 0, 1, 1, -10}));

    // The rows still count 2 frames each, because just the mode text was changed; the animation
    // itself moves on at each tick in this mode.
    editor.dynamicControls.mode = "Fused";
    editor.dynamicAnimation(false);
    EXPECT_EQ(ticks(3), (std::vector<int>{0, 1, 0}));
}

TEST_F(DynamicComposing, ATickAllocatesNothing)
{
    fill("Contrast Reversal", {lasting("0.0333"), lasting("0.0333"), lasting("0.0333")});
    // The first tick runs before counting begins, so that anything set up once at the start is
    // left out.
    editor.dynamicAnimation(true);
    test::AllocationCount::start();
    // A full reversal takes 12 ticks, so 100 ticks pass through row changes and sign changes
    // several times.
    for (int i = 0; i < 100; ++i)
        editor.dynamicAnimation(true);
    // Counting ends before the check, whose own allocations would otherwise be able to enter the
    // count.
    test::AllocationCount::stop();
    EXPECT_EQ(test::AllocationCount::count(), 0);
}

TEST_F(DynamicComposing, TheCheckBoxRunsAOneFrameTimerThatClosingStops)
{
    fill("Temporal Frequency", {lasting("0.0333"), lasting("0.0333")});
    EXPECT_EQ(editor.dynamicViewImage(), &editor.dynamicRows()[1].previewImage) << "the last row when none is animated";
    // The check box's state is set first, since the preview call reads it to decide whether to
    // start or stop.
    editor.dynamicControls.composition = true;
    editor.previewDynamicComposing();
    ASSERT_TRUE(editor.isAnimating());
    // A frame at 60 Hz lasts 16.67 ms, which the timer's whole milliseconds round to 17.
    EXPECT_EQ(editor.animationTimer()->interval(), 17);
    EXPECT_TRUE(editor.animationTimer()->isActive());
    // Stopping also clears the check box, so the controls do not claim an animation that has
    // ended.
    editor.stopDynamicAnimation();
    EXPECT_FALSE(editor.isAnimating());
    EXPECT_FALSE(editor.dynamicControls.composition);
}

TEST_F(DynamicComposing, AStaticChildIsPreviewedAsItsComposition)
{
    auto composedChild = test::childNode("Plaid", Dictionary{{"ComposeName", "Static"}, {"DynDuration", "0.05"}},
                                         "Composed Stimuli");
    // The composition has two gratings as its own children; the row takes its picture from them,
    // since the node itself has no grating properties.
    composedChild->insertChild(test::childNode("G1", test::gratingProperties()), 0);
    composedChild->insertChild(test::childNode("G2", test::gratingProperties({{"CarrierOrientation", "90"}})), 1);
    editor.FillTableWithDynamicEvents({composedChild}, 60.0f);
    const auto& row = editor.dynamicRows()[0];
    EXPECT_EQ(row.eventsInfo.size(), 2u);
    EXPECT_EQ(row.previewImage.size(), QSize(128, 128));
    // A new scale remakes the picture from the stored events, but the picture stays 128 pixels
    // wide and high.
    editor.scaleUpdateDynamicComposing(-0.3f);
    EXPECT_EQ(editor.dynamicRows()[0].previewImage.size(), QSize(128, 128));
}

}  // namespace
}  // namespace tp
