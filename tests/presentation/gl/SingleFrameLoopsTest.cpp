/*
 * Runs the loops that show dots, single textures and texture sequences against a fixed 60 Hz frame
 * clock and scripted services, so no screen or response device is needed. Each loop takes its
 * duration from timing, swaps through the clock, draws and polls through the services, and returns
 * a TimingResult. The tests compare that result with the counts kept by the clock and the
 * services. Response times are the exception to scripted time, as they are read against the
 * monotonic clock.
 */
#include "support/presentation/FrameLoopFakes.h"
#include "support/presentation/GLDrawingFixture.h"

#include "model/files/Log.h"
#include "presentation/loop/SingleFrameLoops.h"
#include "support/presentation/PresentationStateFields.h"

#include <array>

namespace tp::test {
namespace {

class SingleFrameLoopsTest : public GLDrawingTest {
protected:
    void SetUp() override
    {
        GLDrawingTest::SetUp();
        GetSecsSinceStartTime();
        // A second at 60 frames a second makes 60 frames, the count the tests start from.
        timing.frameDuration = 1.0 / 60.0;
        timing.tempDuration = 1.0;
        // Only the address matters: it makes the device pointer non-null. There is no InputOutput
        // behind it, so it must not be dereferenced.
        input.inputHID = reinterpret_cast<InputOutput*>(&deviceToken);
    }

    LogCapture log;
    FixedRateFrameClock clock{60.0};
    // Takes the clock, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    ScriptedServices services{clock, nullptr};
    TimingInfo timing;
    FixationInfo fixation;
    WaitGenericInputEvent input;
    std::array<float, 4> background{0.0f, 0.0f, 0.0f, 1.0f};
    int deviceToken = 0;
    int setsToken[4] = {};
};

TEST_F(SingleFrameLoopsTest, DotLoopShowsTheDurationInFramesAndDrawsEverySet)
{
    RDKDotSetInfo dots;
    // Again only a non-null address. With count at 2, the 60 frames give 60 x 2 = 120 set draws.
    dots.sets = reinterpret_cast<RDKDotsSet*>(setsToken);
    dots.count = 2;
    const TimingResult result = WaitRDKStimuliRT(timing, dots, fixation, input, background.data(), clock, services);
    EXPECT_EQ(result.nbframes, 60);
    EXPECT_EQ(services.dotSetDraws, 120);
    // No poll was made, so this is the value that stands for no response.
    EXPECT_EQ(result.RT, -2.0);
    EXPECT_EQ(services.polls, 0);
}

TEST_F(SingleFrameLoopsTest, DotLoopWithNoFrameSetsNoOnset)
{
    // 0.005 s is 0.3 of a frame and comes to no frame at all, so the onset keeps its value of -1.
    timing.tempDuration = 0.005;
    const TimingResult result =
        WaitRDKStimuliRT(timing, RDKDotSetInfo{}, fixation, input, background.data(), clock, services);
    EXPECT_EQ(result.nbframes, 0);
    EXPECT_EQ(result.onset, -1.0);
}

TEST_F(SingleFrameLoopsTest, TextureLoopResponseTimeCountsFromTheFirstSwap)
{
    input.RT = true;
    // The response is given at the 21st poll. With one poll a frame that is frame 21, whose swap
    // has index 20.
    services.responseFrame = 21;
    // Read before the loop starts, so the time from here to the offset cannot be shorter than the
    // loop itself.
    const double before = GetSecsSinceStartTime();
    const TimingResult result =
        WaitTextureStimuliRT(timing, TextureStimulusInfo{}, fixation, input, background.data(), clock, services);
    // The loop ends by the monotonic clock, which a loaded machine reads late: fewer than its 60
    // frames only once that clock says the second has run out.
    EXPECT_LE(result.nbframes, 60);
    if (result.nbframes < 60) {
        // The loop may end up to half a frame early, so the limit is 1 - 0.5 / 60, about 0.992 s.
        EXPECT_GT(result.offset - before, 1.0 - 0.5 / 60.0) << result.nbframes << " frames";
    }
    // The onset is read from the monotonic clock once the first frame is on screen; the response came
    // 20 refreshes later.
    const double shown = GetSecsSinceStartTimeForDate(clock.timeStamps()[0]);
    const double answered = GetSecsSinceStartTimeForDate(clock.timeStamps()[20]);
    EXPECT_GE(result.onset, shown);
    EXPECT_NEAR(result.RT, answered - result.onset, 1e-9);
    EXPECT_EQ(services.polls, 21);
    // A poll may last half a frame, about 8.3 ms, which leaves the rest of the frame for drawing
    // before the next swap.
    EXPECT_NEAR(services.pollDurations.front(), 0.5 / 60.0, 1e-9);
}

TEST_F(SingleFrameLoopsTest, TextureLoopShortStimulusStillShowsOneFrame)
{
    timing.tempDuration = 0.005;
    const TimingResult result =
        WaitTextureStimuliRT(timing, TextureStimulusInfo{}, fixation, input, background.data(), clock, services);
    // The same 0.005 s gives no frame in the dot loop; the texture loop shows at least one.
    EXPECT_EQ(result.nbframes, 1);
}

TEST_F(SingleFrameLoopsTest, SequencesOfUnequalLengthAreNotShown)
{
    TextureSequence ten, eleven;
    ten.nbFrames = 10;
    eleven.nbFrames = 11;
    TextureSequence* list[] = {&ten, &eleven};
    const TimingResult result =
        WaitDynamicTextureRT(timing, SequenceInfo{list, 2}, fixation, input, background.data(), clock, services);
    // -1 marks a refused call, unlike the -2 of a loop that ran without a response. The lengths
    // are compared before anything is shown, so there is no swap either.
    EXPECT_EQ(result.RT, -1.0);
    EXPECT_EQ(clock.swapCount(), 0);
    EXPECT_TRUE(log.lines().contains(QStringLiteral(
        "Error in WaitDynamicTextureRT: sequences do not have the same frame number and cannot be displayed in sync!")));
}

TEST_F(SingleFrameLoopsTest, SequenceLoopStopsOnEscapeAndShowsBlankFrames)
{
    TextureSequence blank;
    blank.nbFrames = 30;
    // An index of -1 means that no texture is shown in that frame; such frames still count as
    // shown.
    blank.frameIndex.assign(30, -1);
    TextureSequence* list[] = {&blank};
    // The sequence has 30 frames, so a count of 5 can come only from the escape.
    services.escapeFrom = 5;
    const TimingResult result =
        WaitDynamicTextureRT(timing, SequenceInfo{list, 1}, fixation, input, background.data(), clock, services);
    EXPECT_EQ(result.RT, -2.0);
    EXPECT_EQ(result.nbframes, 5);
}

TEST_F(SingleFrameLoopsTest, SkippedFramesReportReadsTheRunStatistics)
{
    // The statistics are shared by the whole run, so they are started afresh for the count to be
    // 3. The second value is the limit for a late frame: of the intervals of 1, 1 and 2 frames,
    // only the last exceeds 1.5.
    initComputerTimer(FrameStatistics, 1.5 / 60.0);
    for (const double interval : {1.0 / 60.0, 1.0 / 60.0, 2.0 / 60.0})
        updateComputerTimerWithInterval(FrameStatistics, interval);
    int frames = 0, late = 0;
    float minimum = 0, maximum = 0, mean = 0, sd = 0;
    skippedFramesReport(&frames, &late, &minimum, &maximum, &mean, &sd);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(late, 1);
    EXPECT_NEAR(minimum, 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(maximum, 2.0 / 60.0, 1e-6);
    // (1 + 1 + 2) / 3 frames of 1/60 s each is 4 / 180, about 22.2 ms.
    EXPECT_NEAR(mean, 4.0 / 180.0, 1e-6);
}

}  // namespace
}  // namespace tp::test
